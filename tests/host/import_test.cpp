// tarvisk-host --import: the rule files it writes from other mail tools' files, after the rules of
// --rules DIR, and its summary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "rules/RuleFormat.h"
#include "tests/support/ClientFolder.h"
#include "tests/support/RuleFiles.h"

namespace tarvisk {
namespace {

using testing::ClientFolder;
using ::testing::HasSubstr;
using testing::ProgramRun;

const std::string kImportFixtures = TARVISK_TOOLBOX_FIXTURES;

TEST(ImportMode, WritesTheExistingRulesThenTheImportedOnes) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    // Only subject.rls is put in this folder, so the run must also cope with a --rules folder that
    // has no sender.rls and still end with status 0.
    std::filesystem::create_directory(client.PathOf("current"));
    const std::string existing = FormatSubjectLine(1, "old", false, "5");
    testing::WriteWholeFile(client.PathOf("current/subject.rls"), testing::RuleFile({existing}));
    // Two files follow the one --import; the next option ends the list.
    const ProgramRun run =
        client.Run("--import " + kImportFixtures + "/user_prefs " + kImportFixtures + "/spam.sieve --rules " +
                   client.PathOf("current") + " --out " + client.PathOf("out"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("user_prefs (SpamAssassin user_prefs): 9 rules converted, 5 not converted\n"));
    EXPECT_THAT(run.out, HasSubstr("spam.sieve (Sieve script): 9 rules converted, 4 not converted\n"));
    // 8 - 7 = 1, the line written to current/subject.rls above: an existing rule counts in the
    // total but not as imported.
    EXPECT_THAT(run.out, HasSubstr("(8 rules, 7 imported)"));
    const std::string subject = testing::ReadWholeFile(client.PathOf("out/subject.rls"));
    // rfind from position 0 can match only at the very start, so a result of 0 means that the
    // output begins with the whole existing file.
    EXPECT_EQ(subject.rfind(testing::RuleFile({existing}), 0), 0u) << "the existing rule first";
    EXPECT_THAT(subject, HasSubstr(FormatSubjectLine(1, "viagra", false, "70") + "\r\n"));
    EXPECT_THAT(testing::ReadWholeFile(client.PathOf("out/sender.rls")),
                HasSubstr(FormatSenderLine(4, "boss", 4, "work.example", false, "-100") + "\r\n"));
    EXPECT_FALSE(client.HasLog());
}

TEST(ImportMode, UnreadableOrUnknownFilesAreReportedAndTheRestWritten) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    testing::WriteWholeFile(client.PathOf("notes.txt"), "nothing to import");
    // The two bad paths come before the good file, so the converted count below shows that a fault
    // in one input does not end the run. --out= with an equals sign is taken like --out with a
    // space.
    const ProgramRun run = client.Run("--import " + client.PathOf("missing") + " " + client.PathOf("notes.txt") + " " +
                                      kImportFixtures + "/msgFilterRules.dat --out=" + client.PathOf("out"));
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("missing"));
    EXPECT_THAT(run.err, HasSubstr("notes.txt: not Thunderbird filters"));
    EXPECT_THAT(run.out, HasSubstr("8 rules converted, 8 not converted"));
    EXPECT_TRUE(std::filesystem::exists(client.PathOf("out/sender.rls")));

    // Status 2 is for a command line that is refused, 1 as above for inputs that failed.
    EXPECT_EQ(client.Run("--import " + client.PathOf("notes.txt")).status, 2) << "--out is needed";
    EXPECT_EQ(client.Run("--out " + client.PathOf("out")).status, 2) << "--out goes with --learn or --import";
}

}  // namespace
}  // namespace tarvisk
