// tarvisk-host as a user runs it: copied with the plug-in into a client folder that holds the rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "rules/RuleFormat.h"
#include "tests/support/ClientFolder.h"

namespace tarvisk {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::ProgramRun;

const std::string kFixtures = TARVISK_HOST_FIXTURES;

class HostCli : public ::testing::Test {
  protected:
    HostCli() {
        client_.Write("subject.rls", std::string(RulesFileHeader) + "\r\n" +
                                         FormatSubjectLine(1, "offre", false, "30") + "\r\n" +
                                         FormatSubjectLine(1, "\xE8s", true, "7") + "\r\n");
        client_.Write("sender.rls",
                      std::string(RulesFileHeader) + "\r\n" + FormatSenderLine(0, "", 9, ".fr", false, "20") + "\r\n");
    }

    ProgramRun Host(const std::string& arguments) const { return client_.Run(arguments); }

    testing::ClientFolder client_{TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH};
};

TEST_F(HostCli, ScoresMessagesFromFilesAndPrintsATable) {
    const ProgramRun run = Host("--threshold 40 " + kFixtures + "/encoded.eml " + kFixtures + "/three.mbox");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Quorvantis Anti-Spam plug-in 0.02.00"));
    EXPECT_THAT(run.out, HasSubstr("*     50  Ren\xC3\xA9"
                                   "e L\xC3\xB6we <renee@example.fr>"));
    EXPECT_THAT(run.out, HasSubstr("       0  Doe, John <john@doe.com>"));
    EXPECT_THAT(run.out, HasSubstr("       7  plain@example.com"));
    EXPECT_THAT(run.out, HasSubstr("3 messages scored, 1 skipped; 1 at or above 40\n"));
    EXPECT_THAT(run.err, HasSubstr("skipped " + kFixtures + "/three.mbox #2"));
    EXPECT_EQ(client_.Read("Tarvisk.log"),
              "renee@example.fr\r\nrenee . example.fr\r\njohn@doe.com\r\njohn . doe.com\r\n"
              "plain@example.com\r\nplain . example.com\r\n");
}

TEST_F(HostCli, ScoresOneMessageFromTheCommandLine) {
    const ProgramRun run = Host(
        "--subject 'Une offre tr\xC3\xA8s sp\xC3\xA9"
        "ciale' --sender 'Ana <ana@b.fr>'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("    57  Ana <ana@b.fr>"));
    EXPECT_THAT(run.out, HasSubstr("1 message scored\n"));
}

TEST_F(HostCli, PassesThePluginsWarningsOn) {
    std::filesystem::remove(client_.PathOf("sender.rls"));
    const ProgramRun run = Host("--subject offre --sender a@b");
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, HasSubstr("     0  a@b"));
    EXPECT_THAT(run.err, HasSubstr("warning: Fichero sender.rls no encontrado en " + client_.Folder()));
}

TEST_F(HostCli, FailsClearlyOnBadInput) {
    struct Case {
        const char* name;
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {"missing input", kFixtures + "/no-such.mbox", 1, "no such file or folder"},
        {"library without the exports", "--plugin " + std::string(NOT_A_PLUGIN_PATH) + " --subject x", 1,
         "has no export TBP_GetSpamScore"},
        {"library that is not there", "--plugin " + client_.PathOf("none.TBP") + " --subject x", 1,
         "cannot load the plug-in"},
        {"nothing to score", "", 2, "nothing to score"},
        {"bad threshold", "--threshold ten --subject x", 2, "--threshold needs a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Host(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_THAT(run.out, Not(HasSubstr("scored")));
    }
}

}  // namespace
}  // namespace tarvisk
