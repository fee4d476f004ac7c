// The host's watch on the plug-in's rule files: a message scored 0 is scored again only while the
// files may have changed, and every fault is told when it comes, also after the files were sound.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/RuleWatch.h"
#include "tests/support/RuleFiles.h"
#include "tests/support/TempFolder.h"

namespace tarvisk::host {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

TEST(RuleWatch, TellsEachFaultOfTheRuleFilesWhenItComes) {
    testing::TempFolder folder;
    folder.Write("subject.rls", testing::RuleFile({}));
    folder.Write("sender.rls", testing::RuleFile({}));
    RuleWatch watch(folder.Folder());
    mail::MailMessage message;
    message.subject = "hello";
    message.sender = "a@b.example";
    EXPECT_EQ(watch.FaultFor(message), "");
    EXPECT_EQ(watch.FaultFor(message), "");

    fs::remove(folder.PathOf("sender.rls"));
    EXPECT_THAT(watch.FaultFor(message), HasSubstr("cannot open " + folder.PathOf("sender.rls")));
    fs::create_directory(folder.PathOf("sender.rls"));
    EXPECT_THAT(watch.FaultFor(message), HasSubstr("cannot read " + folder.PathOf("sender.rls") + ": Is a directory"));
    fs::remove(folder.PathOf("sender.rls"));
    folder.Write("sender.rls", testing::RuleFile({}));
    EXPECT_EQ(watch.FaultFor(message), "");

    // A link to a file that opens as a regular file and fails every read.
    fs::remove(folder.PathOf("subject.rls"));
    fs::create_symlink("/proc/self/mem", folder.PathOf("subject.rls"));
    EXPECT_THAT(watch.FaultFor(message), HasSubstr("cannot read " + folder.PathOf("subject.rls")));
}

// A message whose log grew got past subject.rls in the plug-in's call, so only sender.rls is looked at
// for it; a message that did not is looked at whole.
TEST(RuleWatch, LooksOnlyAtTheSenderFileForAMessageThatGotPastTheSubjectFile) {
    testing::TempFolder folder;
    folder.Write("subject.rls", testing::RuleFile({}));
    folder.Write("sender.rls", testing::RuleFile({}));
    RuleWatch watch(folder.Folder());
    mail::MailMessage message;
    message.sender = "a@b.example";
    EXPECT_EQ(watch.FaultFor(message, true), "");
    EXPECT_EQ(watch.FaultFor(message, true), "");

    fs::remove(folder.PathOf("sender.rls"));
    EXPECT_THAT(watch.FaultFor(message, true), HasSubstr("cannot open " + folder.PathOf("sender.rls")));
    folder.Write("sender.rls", testing::RuleFile({}));
    EXPECT_EQ(watch.FaultFor(message, true), "");

    fs::remove(folder.PathOf("subject.rls"));
    EXPECT_EQ(watch.FaultFor(message, true), "");
    EXPECT_THAT(watch.FaultFor(message, false), HasSubstr("cannot open " + folder.PathOf("subject.rls")));
}

}  // namespace
}  // namespace tarvisk::host
