// The Learn and Statistics windows on real mail, read by the editor's mail reader, against
// tarvisk-host --learn and --stats --rules on the same mail and the rules the tables save: the same
// report, and after Add proposed rules and Save the same rule files as --learn writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "editor/MemoryToolWindows.h"
#include "mail/MailFiles.h"
#include "tests/editor/CommandLineText.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/RunCommand.h"

namespace tarvisk::editor::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

const std::string kMail = std::string(TARVISK_MAIL_FIXTURES) + "/learn/";
const std::string kNotMail = std::string(TARVISK_MAIL_FIXTURES) + "/not-mail.eml";

// The lines that the command line wrote on its standard error, without its name in front.
std::string CommandLineErrors() {
    // Reads what the latest Host call left, since each call overwrites stderr.txt.
    return WithoutProgramName(tarvisk::testing::ReadWholeFile("stderr.txt"));
}

// Standard error goes to its own file, so that the report in the result's out is not mixed with
// error lines.
tarvisk::testing::CommandRun Host(const std::string& arguments) {
    return tarvisk::testing::RunCommand(std::string(TARVISK_HOST_PATH) + " " + arguments + " 2>stderr.txt");
}

class AgreeWithTheCommandLine : public EditorTest {
  protected:
    void SetUp() override {
        // The base fixture is set up first, because the lines below use its form and tables.
        EditorTest::SetUp();
        w_.gridAsunto.Fill({{"Contains", "cruise", "N", "15"}, {"IsBlank", "", "N", "30"}});
        w_.gridSender.Fill({{"No Condition", "", "EndsWith", ".example", "N", "-20"}});
        form_.btnSaveClick();
        // If this save failed, the host would read other rules than the tables hold, and each
        // comparison below would mislead.
        ASSERT_THAT(w_.application.errors, IsEmpty());
    }

    mail::MailFiles mail_;
};

TEST_F(AgreeWithTheCommandLine, Learn) {
    const tarvisk::testing::CommandRun cli = Host("--learn --rules . --spam " + kMail + "spam.mbox --ham " + kMail +
                                                  "ham.mbox --max-ham-rate 0.5 --out cli");
    ASSERT_EQ(cli.status, 0) << cli.out;

    MemoryLearnWindow learn(w_, mail_);
    learn.spam.text = kMail + "spam.mbox";
    learn.ham.text = kMail + "ham.mbox";
    learn.share.text = "0.5";
    learn.form.btnLearnRunClick();
    TickToEnd(learn.form);
    ASSERT_TRUE(learn.add.enabled) << learn.status.text << learn.report.text;

    // The report from its first line after the current rules' to the last proposed rule.
    const std::string body = "\n\n";
    const std::string cliBody =
        cli.out.substr(cli.out.find(body) + 2, cli.out.rfind("\nWrote ") - cli.out.find(body) - 2);
    const std::string windowText = CommandLineText(learn.report.text);
    EXPECT_EQ(windowText.substr(windowText.find(body) + 2), cliBody);
    EXPECT_THAT(windowText, HasSubstr("Current rules in the tables: 2 subject, 1 sender\n"));

    learn.form.btnLearnAddClick();
    form_.btnSaveClick();
    EXPECT_EQ(ReadFile("subject.rls"), ReadFile("cli/subject.rls"));
    EXPECT_EQ(ReadFile("sender.rls"), ReadFile("cli/sender.rls"));
    EXPECT_THAT(learn.application.errors, IsEmpty());
}

TEST_F(AgreeWithTheCommandLine, LearnFromBadInput) {
    const tarvisk::testing::CommandRun cli =
        Host("--learn --rules . --spam " + kMail + "spam.mbox --ham missing-folder " + kNotMail + " --out cli");
    EXPECT_EQ(cli.status, 1);
    MemoryLearnWindow learn(w_, mail_);
    learn.spam.text = kMail + "spam.mbox";
    learn.ham.text = "missing-folder\r\n" + kNotMail;
    learn.share.text = "0.2";
    learn.form.btnLearnRunClick();
    TickToEnd(learn.form);
    EXPECT_EQ(CommandLineText(learn.report.text), CommandLineErrors());
    EXPECT_THAT(learn.report.text, HasSubstr("no mail header in it"));
    EXPECT_FALSE(learn.add.enabled);
}

TEST_F(AgreeWithTheCommandLine, Statistics) {
    const std::string inputs = kMail + "spam.mbox " + kMail + "ham.mbox missing.mbox " + kNotMail;
    const tarvisk::testing::CommandRun cli = Host("--stats --threshold 50 --rules . " + inputs);
    MemoryStatsWindow stats(w_, mail_);
    stats.inputs.text = kMail + "spam.mbox\r\n" + kMail + "ham.mbox\r\nmissing.mbox\r\n" + kNotMail;
    stats.threshold.text = "50";
    stats.form.btnStatsRunClick();
    TickToEnd(stats.form);
    std::string windowText;
    for (const std::string& line : stats.list.items) {
        windowText += CommandLineText(line) + "\n";
    }
    EXPECT_EQ(windowText, cli.out.substr(cli.out.find('\n') + 1));
    EXPECT_THAT(windowText, HasSubstr("skipped (1 not a mail message, 1 missing)"));
    EXPECT_EQ(CommandLineText(stats.status.text), CommandLineErrors());
}

}  // namespace
}  // namespace tarvisk::editor::testing
