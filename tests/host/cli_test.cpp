// tarvisk-host as a user runs it: copied with the plug-in into a client folder that holds the rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "generated/TarviskVersion.h"
#include "rules/RuleFormat.h"
#include "tests/support/ClientFolder.h"

namespace tarvisk {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ProgramRun;

// Runs the host program with a given command line and checks its exit status, standard output and
// error output. The constructor writes a subject and a sender rule file into a client folder, and
// the tests run the host from there through Host or client_.Run. Expected scores are sums of those
// rules' points: 30 for offre, 7 for the accented text and 20 for a domain that ends in .fr.
// Status 0 means a run without loss, 1 a run that lost an input or a score or could not load the
// plug-in, and 2 a command line that is refused.
const std::string kFixtures = TARVISK_MAIL_FIXTURES;

class HostCli : public ::testing::Test {
  protected:
    HostCli() {
        // The rule holds its accented letter as the single byte E8, while the command line in
        // ScoresOneMessageFromTheCommandLine gives it as the two UTF-8 bytes C3 A8. Its 7 points
        // are won only if the text is converted before it is compared.
        client_.Write("subject.rls", std::string(RulesFileHeader) + "\r\n" +
                                         FormatSubjectLine(1, "offre", false, "30") + "\r\n" +
                                         FormatSubjectLine(1, "\xE8s", true, "7") + "\r\n");
        client_.Write("sender.rls",
                      std::string(RulesFileHeader) + "\r\n" + FormatSenderLine(0, "", 9, ".fr", false, "20") + "\r\n");
    }

    ProgramRun Host(const std::string& arguments) const { return client_.Run(arguments); }

    // Built before the constructor's body, which writes into it. GoogleTest makes a new fixture
    // object for each test, so a test may remove or add files here without changing what the next
    // one sees.
    testing::ClientFolder client_{TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH};
};

TEST_F(HostCli, ScoresMessagesFromFilesAndPrintsATable) {
    // Two messages and one bad part come from the mbox and one message from the .eml file, which
    // gives the 3 scored and 1 skipped below.
    const ProgramRun run = Host("--threshold 40 " + kFixtures + "/encoded.eml " + kFixtures + "/three.mbox");
    EXPECT_EQ(run.status, 1) << "a part of three.mbox is no message";
    EXPECT_THAT(run.out, HasSubstr("Quorvantis Anti-Spam plug-in " TARVISK_PLUGIN_VERSION_TEXT));
    // offre gives 30 and .fr gives 20, so this message has 50 and gets the star of a score at or
    // above 40. The literal is cut after \xA9 because a hex escape takes in every hex digit that
    // follows, and the next letter is an e.
    EXPECT_THAT(run.out, HasSubstr("*     50  Ren\xC3\xA9"
                                   "e L\xC3\xB6we <renee@example.fr>"));
    EXPECT_THAT(run.out, HasSubstr("       0  Doe, John <john@doe.com>"));
    EXPECT_THAT(run.out, HasSubstr("       7  plain@example.com"));
    EXPECT_THAT(run.out, HasSubstr("3 messages scored, 1 skipped (1 not a mail message); 1 at or above 40\n"));
    EXPECT_THAT(run.err, HasSubstr("skipped " + kFixtures + "/three.mbox #2 (byte 89, line 7): no mail header in it"));
    // A scored sender leaves two lines, the address and then its user and domain around a dot, in
    // the order of the inputs. The skipped part of the mbox leaves none.
    EXPECT_EQ(client_.Read("Tarvisk.log"),
              "renee@example.fr\r\nrenee . example.fr\r\njohn@doe.com\r\njohn . doe.com\r\n"
              "plain@example.com\r\nplain . example.com\r\n");
}

TEST_F(HostCli, ScoresOneMessageFromTheCommandLine) {
    const ProgramRun run = Host(
        "--subject 'Une offre tr\xC3\xA8s sp\xC3\xA9"
        "ciale' --sender 'Ana <ana@b.fr>'");
    EXPECT_EQ(run.status, 0) << run.err;
    // All three rules match: 30 for offre, 7 for the accented text and 20 for .fr make 57. Ana's
    // display name is printed but has no part in the sum.
    EXPECT_THAT(run.out, HasSubstr("    57  Ana <ana@b.fr>"));
    EXPECT_THAT(run.out, HasSubstr("1 message scored\n"));
}

TEST_F(HostCli, PassesThePluginsWarningsOn) {
    // The constructor has already written the file, so it has to go before the host starts. The
    // subject alone would earn 30, yet the score expected below is 0, because one unreadable rule
    // file costs the message its whole score.
    std::filesystem::remove(client_.PathOf("sender.rls"));
    const ProgramRun run = Host("--subject offre --sender a@b");
    EXPECT_EQ(run.status, 1) << "a message lost its score";
    EXPECT_THAT(run.out, HasSubstr("     0  a@b"));
    // The warning is the plug-in's own Spanish text; the host puts in front of it the number of
    // messages that met it.
    EXPECT_THAT(run.err,
                HasSubstr("warning (1 message): Fichero sender.rls no encontrado en " + client_.Folder() + "\n"));
}

TEST_F(HostCli, FailsClearlyOnBadInput) {
    // A plug-in that cannot be used ends with status 1, since the command line itself was in
    // order; a command line that makes no sense ends with 2. A new case has to choose between the
    // two.
    struct Case {
        const char* name;
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {"library without the exports", "--plugin " + std::string(NOT_A_PLUGIN_PATH) + " --subject x", 1,
         "has no export TBP_GetSpamScore"},
        {"library that is not there", "--plugin " + client_.PathOf("none.TBP") + " --subject x", 1,
         "cannot load the plug-in"},
        {"nothing to score", "", 2, "nothing to score"},
        {"bad threshold", "--threshold ten --subject x", 2, "--threshold needs a whole number"},
        {"unknown option", "--frobnicate x.mbox", 2, "unknown option --frobnicate"},
        {"unknown short option", "-x x.mbox", 2, "unknown option -x"},
        {"missing value", "--subject x --threshold", 2, "--threshold needs a value"},
        {"value for an option that takes none", "--csv=yes --stats x", 2, "--csv takes no value"},
        {"value for a mode", "--stats=1 x", 2, "--stats takes no value"},
        {"value for --help", "--help=all", 2, "--help takes no value"},
        {"rules for plain scoring", "--rules . --subject x", 2,
         "--rules goes with --explain, --stats, --check, --learn or --import"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Host(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        // No summary line on standard output shows that the run stopped before it scored the
        // subjects that some of these command lines carry.
        EXPECT_THAT(run.out, Not(HasSubstr("scored")));
    }
}

TEST_F(HostCli, BehavesLikeACommandLineTool) {
    const ProgramRun help = Host("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, HasSubstr("usage: tarvisk-host [OPTIONS] INPUT..."));
    EXPECT_THAT(help.out, HasSubstr("--rules DIR"));
    EXPECT_EQ(help.err, "");
    // Within a terminal's 80 columns, each option's help two blanks at the least after its name,
    // every option of --learn in its usage, every kind of input named.
    for (const std::string& line : help.Lines()) {
        EXPECT_LE(line.size(), 80u) << line;
        // The search for two blanks starts at index 2, past the indentation, which would otherwise
        // match at once. In "  --max-ham-rate PCT  the share" it finds the gap after PCT.
        if (line.starts_with("  --") || line.starts_with("  -h")) {
            EXPECT_NE(line.find("  ", 2), std::string::npos) << line;
        }
    }
    EXPECT_THAT(help.out, HasSubstr("  --max-ham-rate PCT  the share"));
    // Cuts out the usage of --learn alone, so that an option named only under another mode does
    // not count. This relies on the help showing --learn before --import.
    const size_t learn = help.out.find("tarvisk-host --learn");
    const std::string learnUsage = help.out.substr(learn, help.out.find("tarvisk-host --import") - learn);
    for (const char* option :
         {"[--rules DIR]", "[--threshold N]", "[--max-rules N]", "[--max-ham-rate PCT]", "[--folds FILE]"}) {
        EXPECT_THAT(learnUsage, HasSubstr(option));
    }
    // The blank after "folder" may be a line break, as the help is wrapped to the terminal's
    // width.
    EXPECT_THAT(help.out, ContainsRegex("a folder[ \n]of .eml files, a named pipe, or -"));
    EXPECT_EQ(Host("-h --frobnicate").out, help.out) << "help wins over what follows";

    const ProgramRun version = Host("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tarvisk-host " TARVISK_PLUGIN_VERSION_TEXT "\n");

    // Scores 30 for the subject and 20 for the .fr sender, so each way of passing it in below must
    // show the same 50 with a star at threshold 40.
    const std::string message = "From: a@b.fr\nSubject: offre\n\nbody\n";
    // The name has a blank in it, which is why the cases put the path in single quotes for the
    // shell.
    client_.Write("-odd name.eml", message);
    struct Case {
        const char* what;
        std::string arguments;
        std::string before = "";  // a command that pipes into the host
    } same[] = {
        {"--opt=value", "--threshold=40 --subject=offre --sender=a@b.fr"},
        {"-- before an input that starts with a dash", "--threshold 40 -- '" + client_.PathOf("-odd name.eml") + "'"},
        {"- for standard input", "--threshold 40 - < '" + client_.PathOf("-odd name.eml") + "'"},
        {"- for a pipe", "--threshold 40 -", "cat '" + client_.PathOf("-odd name.eml") + "' |"},
    };
    for (const Case& c : same) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = client_.Run(c.arguments, c.before);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_THAT(run.out, HasSubstr("*     50  a@b.fr"));
        EXPECT_THAT(run.out, HasSubstr("1 message scored; 1 at or above 40\n"));
    }

    const ProgramRun mbox = client_.Run("-", "cat " + kFixtures + "/three.mbox |");
    EXPECT_THAT(mbox.out, HasSubstr("2 messages scored, 1 skipped (1 not a mail message)\n"));
    EXPECT_THAT(mbox.err, HasSubstr("skipped standard input #2 (byte 89, line 7): no mail header in it"));
}

TEST_F(HostCli, RefusesModesThatDoNotGoTogether) {
    // Each pair is refused as a usage error, although most of these command lines also hold a
    // subject that could be scored. An empty value, as in --plot=, counts as no file name.
    struct Case {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--explain --stats --subject x", "go one at a time"},
        {"--csv --subject x", "--csv goes with --stats"},
        {"--plot c.svg --subject x", "--plot goes with --learn or --stats"},
        {"--stats --plot= --subject x", "--plot needs a file name"},
        {"--check --subject x", "--check reads the rule files only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = Host(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_THAT(run.out, Not(HasSubstr("scored")));
    }
}

TEST_F(HostCli, ScoresEveryGoodInputOfAMixedListAndCountsTheRest) {
    // Bad inputs stand between good ones, so the last file is scored only if the host goes on
    // after a failure. /dev/zero never ends, so it has to be refused by its kind and not by
    // reading it. The three skips are the missing file, the device and the bad part of three.mbox.
    const ProgramRun run =
        Host(kFixtures + "/encoded.eml " + kFixtures + "/no-such.mbox /dev/zero " + kFixtures + "/three.mbox");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.out, HasSubstr("3 messages scored, 3 skipped (1 not a mail message, 1 not mail, 1 missing)\n"));
    EXPECT_THAT(run.err, HasSubstr("skipped " + kFixtures + "/no-such.mbox: no such file or folder\n"));
    EXPECT_THAT(run.err, HasSubstr("skipped /dev/zero: a device or socket, not mail\n"));
}

// A folder that cannot be read is one input skipped, named as itself: not taken for a Maildir whose
// new/ and cur/ cannot be looked at. Root reads any folder, so as root the host runs without the
// capabilities that let it.
TEST_F(HostCli, AnUnreadableFolderIsSkippedOnceAsItself) {
    std::filesystem::create_directory(client_.PathOf("saved"));
    // A good message inside, which would be scored if the folder could be read after all.
    client_.Write("saved/a.eml", "Subject: x\n\n");
    std::filesystem::permissions(client_.PathOf("saved"), std::filesystem::perms::none);
    // The bounding set limits the capabilities that root gains when it starts a program, so the
    // host started by setpriv meets the folder's permissions like any user. For other users the
    // prefix stays empty.
    const std::string withoutRoot = ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search" : "";
    const ProgramRun run = client_.Run(client_.PathOf("saved"), withoutRoot);
    // Given back before the skip below can leave the test, so that the folder is not left locked
    // when the fixture goes away.
    std::filesystem::permissions(client_.PathOf("saved"), std::filesystem::perms::owner_all);
    // The name turns up in the error output when the shell does not find setpriv or when setpriv
    // itself fails; in both cases the host did not run as intended and its results say nothing.
    if (run.err.find("setpriv") != std::string::npos) {
        GTEST_SKIP() << "no setpriv here: " << run.err;
    }
    EXPECT_EQ(run.status, 1);
    // Compared as a whole, so a second report about the same folder would fail the test.
    EXPECT_EQ(run.err, "tarvisk-host: skipped " + client_.PathOf("saved") + ": cannot be read: Permission denied\n");
    EXPECT_THAT(run.out, HasSubstr("0 messages scored, 1 skipped (1 unreadable)\n"));
}

}  // namespace
}  // namespace tarvisk
