// The Learn and Statistics windows on real mail, read by the editor's mail reader, against
// tarvisk-host --learn and --stats --rules on the same mail and the rules the tables save: the same
// report, and after Add proposed rules and Save the same rule files as --learn writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "editor/uLearn.h"
#include "editor/uStats.h"
#include "mail/MailFiles.h"
#include "tests/editor/CommandLineText.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/FakeMail.h"
#include "tests/support/RunCommand.h"

namespace tarvisk::editor::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

const std::string kMail = std::string(TARVISK_MAIL_FIXTURES) + "/learn/";
const std::string kNotMail = std::string(TARVISK_MAIL_FIXTURES) + "/not-mail.eml";

// The lines that the command line wrote on its standard error, without its name in front.
std::string CommandLineErrors() {
    return WithoutProgramName(tarvisk::testing::ReadWholeFile("stderr.txt"));
}

tarvisk::testing::CommandRun Host(const std::string& arguments) {
    return tarvisk::testing::RunCommand(std::string(TARVISK_HOST_PATH) + " " + arguments + " 2>stderr.txt");
}

class AgreeWithTheCommandLine : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        w_.gridAsunto.Fill({{"Contains", "cruise", "N", "15"}, {"IsBlank", "", "N", "30"}});
        w_.gridSender.Fill({{"No Condition", "", "EndsWith", ".example", "N", "-20"}});
        form_.btnSaveClick();
        ASSERT_THAT(w_.application.errors, IsEmpty());
    }

    mail::MailFiles mail_;
    FakeApplication application_;
    FakeEdit report_, status_, share_, spam_, ham_, inputs_, threshold_;
    FakeProgress progress_;
    FakeButton run_, cancel_, add_;
    FakeListBox list_;
    FakeRowSelector rows_;
};

TEST_F(AgreeWithTheCommandLine, Learn) {
    const tarvisk::testing::CommandRun cli = Host("--learn --rules . --spam " + kMail + "spam.mbox --ham " + kMail +
                                                  "ham.mbox --max-ham-rate 0.5 --out cli");
    ASSERT_EQ(cli.status, 0) << cli.out;

    TfrmLearn learn({application_, spam_, ham_, share_, report_, status_, progress_, run_, cancel_, add_, w_.gridAsunto,
                     w_.gridSender},
                    mail_);
    spam_.text = kMail + "spam.mbox";
    ham_.text = kMail + "ham.mbox";
    share_.text = "0.5";
    learn.btnLearnRunClick();
    TickToEnd(learn);
    ASSERT_TRUE(add_.enabled) << status_.text << report_.text;

    // The report from its first line after the current rules' to the last proposed rule.
    const std::string body = "\n\n";
    const std::string cliBody =
        cli.out.substr(cli.out.find(body) + 2, cli.out.rfind("\nWrote ") - cli.out.find(body) - 2);
    const std::string windowText = CommandLineText(report_.text);
    EXPECT_EQ(windowText.substr(windowText.find(body) + 2), cliBody);
    EXPECT_THAT(windowText, HasSubstr("Current rules in the tables: 2 subject, 1 sender\n"));

    learn.btnLearnAddClick();
    form_.btnSaveClick();
    EXPECT_EQ(ReadFile("subject.rls"), ReadFile("cli/subject.rls"));
    EXPECT_EQ(ReadFile("sender.rls"), ReadFile("cli/sender.rls"));
    EXPECT_THAT(application_.errors, IsEmpty());
}

TEST_F(AgreeWithTheCommandLine, LearnFromBadInput) {
    const tarvisk::testing::CommandRun cli =
        Host("--learn --rules . --spam " + kMail + "spam.mbox --ham missing-folder " + kNotMail + " --out cli");
    EXPECT_EQ(cli.status, 1);
    TfrmLearn learn({application_, spam_, ham_, share_, report_, status_, progress_, run_, cancel_, add_, w_.gridAsunto,
                     w_.gridSender},
                    mail_);
    spam_.text = kMail + "spam.mbox";
    ham_.text = "missing-folder\r\n" + kNotMail;
    share_.text = "0.2";
    learn.btnLearnRunClick();
    TickToEnd(learn);
    EXPECT_EQ(CommandLineText(report_.text), CommandLineErrors());
    EXPECT_THAT(report_.text, HasSubstr("no mail header in it"));
    EXPECT_FALSE(add_.enabled);
}

TEST_F(AgreeWithTheCommandLine, Statistics) {
    const std::string inputs = kMail + "spam.mbox " + kMail + "ham.mbox missing.mbox " + kNotMail;
    const tarvisk::testing::CommandRun cli = Host("--stats --threshold 50 --rules . " + inputs);
    TfrmStats stats({application_, rows_, inputs_, threshold_, list_, status_, progress_, run_, cancel_}, w_.gridAsunto,
                    w_.gridSender, mail_);
    inputs_.text = kMail + "spam.mbox\r\n" + kMail + "ham.mbox\r\nmissing.mbox\r\n" + kNotMail;
    threshold_.text = "50";
    stats.btnStatsRunClick();
    TickToEnd(stats);
    std::string windowText;
    for (const std::string& line : list_.items) {
        windowText += CommandLineText(line) + "\n";
    }
    EXPECT_EQ(windowText, cli.out.substr(cli.out.find('\n') + 1));
    EXPECT_THAT(windowText, HasSubstr("skipped (1 not a mail message, 1 missing)"));
    EXPECT_EQ(CommandLineText(status_.text), CommandLineErrors());
}

}  // namespace
}  // namespace tarvisk::editor::testing
