// The Learn window's logic on fake controls: the proposal appended as unsaved rows, bad input in the
// report, and Cancel, while reading and while learning, ending the work within a second with the
// tables as they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "editor/MemoryToolWindows.h"
#include "tests/editor/FakeMail.h"

namespace tarvisk::editor::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using Rows = std::vector<std::vector<std::string>>;

// The click starts the work and returns while it is still running; TickToEnd then carries it to
// its end. The test looks at the window in turn while it runs, when the proposal is ready but the
// tables are untouched, after Add, and after a second Add.
TEST(LearnWindow, AppendsTheProposalAsUnsavedRowsOnce) {
    MemoryWindow w;
    w.gridAsunto.Fill({{"Contains", "cruise", "N", "15"}});
    FakeMail mail = SortedMail(40);
    MemoryLearnWindow l(w, mail);
    l.spam.text = "spam.mbox";
    l.ham.text = "ham\r\n";
    l.share.text = "0.2";
    l.form.btnLearnRunClick();
    EXPECT_FALSE(l.run.enabled);
    TickToEnd(l.form);
    ASSERT_THAT(l.status.text, StartsWith("Done; ")) << l.report.text;
    EXPECT_THAT(l.report.text, StartsWith("Learning from 40 spam and 40 ham messages\r\n"
                                          "Current rules in the tables: 1 subject, 0 sender\r\n\r\n"));
    EXPECT_THAT(l.report.text, HasSubstr("Proposed rules: "));
    // Beside it the chart that --learn --plot draws: the trade, the held-out spam and ham.
    ASSERT_EQ(l.chart.chart.panels.size(), 3u);
    EXPECT_EQ(l.chart.chart.title, "Learning from 40 spam and 40 ham messages in 10 folds");
    EXPECT_THAT(l.chart.chart.panels[0].notes, ElementsAre(StartsWith("chosen: --max-ham-rate 0.2%: ")));
    EXPECT_EQ(l.chart.chart.panels[2].title, "held-out ham (40 messages)");
    EXPECT_EQ(w.gridAsunto.Rows(), (Rows{{"Contains", "cruise", "N", "15"}})) << "nothing changes before Add";
    ASSERT_TRUE(l.add.enabled);

    l.form.btnLearnAddClick();
    // Before Add the two tables have 2 rows together: the cruise rule and the empty row of the
    // unfilled Sender table. A first sender rule may take that empty row without raising the
    // count, so more than 2 proves that rows were added.
    EXPECT_GT(w.gridAsunto.Rows().size() + w.gridSender.Rows().size(), 2u);
    EXPECT_EQ(w.gridAsunto.Rows()[0], (std::vector<std::string>{"Contains", "cruise", "N", "15"}));
    EXPECT_THAT(l.status.text, HasSubstr("Added to the Subject table: row"));
    EXPECT_THAT(l.status.text, HasSubstr("They are not saved until Save."));
    const Rows after = w.gridAsunto.Rows();
    EXPECT_FALSE(l.add.enabled);
    // The handler is called directly, which a disabled button does not prevent, so the handler
    // itself must refuse to add the same proposal twice.
    l.form.btnLearnAddClick();
    EXPECT_EQ(w.gridAsunto.Rows(), after) << "a second press adds nothing";
    EXPECT_THAT(l.application.errors, IsEmpty());
}

// The cases share one window and run in turn, so they also show that a refused run does not block
// the next one. The first four are refused for their input; the last has valid fields but finds no
// usable ham.
TEST(LearnWindow, TellsWhatIsMissingInsteadOfLearning) {
    MemoryWindow w;
    FakeMail mail = SortedMail(4);
    // An input that exists but holds no mail, beside "gone", which does not exist: the report must
    // give each its own reason.
    mail.inputs["notes.mbox"] = {{FakeMail::kNotMail, "", 0}};
    MemoryLearnWindow l(w, mail);
    const struct {
        const char* spam;
        const char* ham;
        const char* share;
        const char* report;
    } cases[] = {
        {"", "ham", "0.2", "Name the mail to learn from"},
        {"spam.mbox", " ", "0.2", "Name the mail to learn from"},
        {"spam.mbox", "ham", "1,5", "a percentage from 0 to 100, not \"1,5\""},
        {"spam.mbox", "ham", "101", "a percentage from 0 to 100"},
        {"spam.mbox", "gone\r\nnotes.mbox", "0.2",
         "skipped gone: No such file or directory\r\nskipped notes.mbox #2: no mail header in it\r\n"
         "nothing to learn from: 4 spam and 0 ham messages read; rules are learned from both\r\n"},
    };
    for (const auto& c : cases) {
        l.spam.text = c.spam;
        l.ham.text = c.ham;
        l.share.text = c.share;
        l.form.btnLearnRunClick();
        // The last case has to read its mail before it can fail, so its report is complete only
        // after the ticks.
        TickToEnd(l.form);
        EXPECT_THAT(l.report.text, HasSubstr(c.report)) << c.spam << " / " << c.ham << " / " << c.share;
        EXPECT_FALSE(l.add.enabled);
    }
    // Still the single empty row of a table that was never filled.
    EXPECT_EQ(w.gridAsunto.Rows().size(), 1u);
    EXPECT_THAT(l.application.errors, IsEmpty());
}

// The first pass cancels while mail is read, from an input that does not end; the second cancels
// while the folds are fitted. The same window serves both, so the second pass also shows that a
// run can start after a cancelled one.
TEST(LearnWindow, CancelEndsReadingOrLearningWithinASecond) {
    MemoryWindow w;
    w.gridAsunto.Fill({{"Contains", "cruise", "N", "15"}});
    // The second pass needs enough mail for the fitting to be still under way when Cancel is
    // pressed; a small set could finish first and fail the Running check below.
    FakeMail mail = SortedMail(15000);
    MemoryLearnWindow l(w, mail);
    l.share.text = "0.2";
    for (const char* stage : {"reading spam", "fitting the folds"}) {
        l.spam.text = std::string(FakeMail::kEndless) + "\r\n";
        if (std::string(stage) == "fitting the folds") {
            l.spam.text = "spam.mbox";
        }
        l.ham.text = "ham";
        // Put there so that the check after the click can tell a cleared report from one that was
        // empty all along.
        l.report.text = "the last report";
        l.form.btnLearnRunClick();
        EXPECT_EQ(l.report.text, "") << "a run clears the last one's report as it starts";
        TickUntil(l.form, [&] { return l.status.text.starts_with(stage); });
        // Makes sure that the stage was reached with work left to cancel; otherwise the time
        // measured below would prove nothing.
        ASSERT_TRUE(l.form.Running()) << stage << ": " << l.status.text;
        l.form.btnLearnCancelClick();
        // Cancel is a request: the form still has to be ticked until the work has ended, and that
        // is the time measured.
        EXPECT_LT(TickToEnd(l.form), std::chrono::seconds(1)) << stage;
        EXPECT_EQ(l.status.text, "Cancelled; the tables are as they were.") << stage;
        EXPECT_EQ(l.report.text, "");
        EXPECT_TRUE(l.run.enabled);
        EXPECT_FALSE(l.add.enabled);
    }
    EXPECT_EQ(w.gridAsunto.Rows(), (Rows{{"Contains", "cruise", "N", "15"}}));
}

// A window closed while its work runs ends the work before its report goes.
TEST(LearnWindow, ClosingTheWindowEndsItsWork) {
    MemoryWindow w;
    FakeMail mail;
    // Taken before the inner block, so that the time covers the window's destruction at the
    // closing brace.
    const auto start = std::chrono::steady_clock::now();
    {
        // The window lives in the inner block, while the tables and the mail it refers to are
        // declared outside and outlive it.
        MemoryLearnWindow l(w, mail);
        l.spam.text = FakeMail::kEndless;
        l.ham.text = FakeMail::kEndless;
        l.share.text = "0.2";
        l.form.btnLearnRunClick();
        l.form.Tick();
        // The window must be destroyed with work in progress. Both inputs are endless, so the work
        // cannot have ended by itself.
        ASSERT_TRUE(l.form.Running());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
}  // namespace tarvisk::editor::testing
