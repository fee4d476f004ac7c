// The Statistics window's logic on fake controls and fake mail: per row the messages it added points
// to and how many reached the threshold, in the order the command line gives, scored on the tables
// as they stood when Run was pressed; choosing a line selects its row; Cancel ends the work.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "editor/MemoryToolWindows.h"
#include "tests/editor/FakeMail.h"

namespace tarvisk::editor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

TEST(StatsWindow, CountsEachRowAsTheCommandLineDoesAndSelectsTheChosenRow) {
    MemoryWindow w;
    w.gridAsunto.Fill(
        {{"ContainsWord", "free", "N", "20"}, {"IsBlank", "", "N", "30"}, {"Contains", "win", "N", "90"}});
    w.gridSender.Fill({{"No Condition", "", "EndsWith", ".xyz", "N", "40"},
                       {"No Condition", "", "Equals", "example.org", "N", "-30"}});
    FakeMail mail;
    MemoryStatsWindow s(w, mail);
    mail.inputs["junk.mbox"] = {
        {"Free win", "p@deals.xyz", 0}, {FakeMail::kNotMail, "", 0}, {"win big", "x@shop.xyz", 0}};
    mail.inputs["inbox"] = {{"free stuff", "Ana <ana@example.org>", 0}, {"hello", "bob@example.org", 0}};
    s.inputs.text = " junk.mbox\r\n\r\ninbox\r\ngone.mbox\r\n";
    s.threshold.text = "100";
    s.form.btnStatsRunClick();
    EXPECT_FALSE(s.run.enabled);
    EXPECT_TRUE(s.cancel.enabled);
    w.gridAsunto.SetCell(3, 1, "99");  // an edit while the work runs counts from the next run on
    TickToEnd(s.form);

    ASSERT_EQ(s.list.items.size(), 7u);
    EXPECT_EQ(s.list.items[0], " added   >=100  below  points  rule");
    EXPECT_THAT(s.list.items[1], StartsWith("     0       0      0      30  subject.rls line 3"))
        << "a row that never added points comes first";
    EXPECT_THAT(s.list.items[2], StartsWith("     2       1      1      20  subject.rls line 2"))
        << "then the rows that pushed a message the way its total did not go";
    EXPECT_THAT(s.list.items[3], StartsWith("     2       2      0      90  subject.rls line 4"));
    EXPECT_THAT(s.list.items[4], StartsWith("     1       1      0      40  sender.rls line 2"))
        << "the sender is not scored once the subject reached 100";
    EXPECT_THAT(s.list.items[5], StartsWith("     2       0      2     -30  sender.rls line 3"));
    EXPECT_EQ(s.list.items[6],
              "4 messages scored, 2 skipped (1 not a mail message, 1 missing), 2 at or above 100; 1 of 5 rules "
              "never added points");
    EXPECT_THAT(s.status.text, HasSubstr("skipped junk.mbox #2: no mail header in it\r\n"));
    EXPECT_THAT(s.status.text, HasSubstr("skipped gone.mbox: No such file or directory\r\n"));
    EXPECT_TRUE(s.run.enabled);
    EXPECT_FALSE(s.cancel.enabled);
    EXPECT_EQ(s.progress.done, s.progress.total);

    // The chart that --stats --plot draws: a histogram per input, those that could not be read
    // included, and the rules that hit most.
    const reports::Chart& chart = s.chart.chart;
    EXPECT_EQ(chart.title, "Statistics: 4 messages scored, 2 skipped (1 not a mail message, 1 missing)");
    ASSERT_EQ(chart.panels.size(), 4u);
    EXPECT_EQ(chart.panels[0].title, "junk.mbox (2 messages)");
    EXPECT_THAT(chart.panels[0].notes, ElementsAre("2 of 2 messages at or above 100 (100%)"));
    EXPECT_EQ(chart.panels[1].title, "inbox (2 messages)");
    EXPECT_EQ(chart.panels[2].title, "gone.mbox (0 messages)");
    EXPECT_EQ(chart.panels[3].y.ticks.size(), 4u) << "the rules that added points";

    for (int32_t index : {0, 2, 4, 6}) {
        s.list.index = index;
        s.form.lstStatsClick();
    }
    EXPECT_THAT(s.rows.selected, ElementsAre(std::pair{RuleFile::Subject, 1}, std::pair{RuleFile::Sender, 1}));
    EXPECT_THAT(s.application.errors, IsEmpty());
}

// A run clears the last run's table as it starts, so that a Cancel leaves none on screen.
TEST(StatsWindow, CancelEndsTheWorkWithinASecondAndNoReportStays) {
    MemoryWindow w;
    w.gridAsunto.Fill({{"Contains", "again", "N", "5"}});
    FakeMail mail;
    MemoryStatsWindow s(w, mail);
    s.list.items = {"the last report"};
    s.inputs.text = FakeMail::kEndless;
    s.form.btnStatsRunClick();
    EXPECT_THAT(s.list.items, IsEmpty());
    for (int i = 0; i < 20 && s.form.Tick(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(s.form.Running());
    EXPECT_THAT(s.status.text, HasSubstr("messages scored..."));
    s.form.btnStatsCancelClick();
    EXPECT_LT(TickToEnd(s.form), std::chrono::seconds(1));
    EXPECT_FALSE(s.form.Running());
    EXPECT_EQ(s.status.text, "Cancelled; nothing was counted.");
    EXPECT_THAT(s.list.items, IsEmpty());
    EXPECT_TRUE(s.run.enabled);
}

TEST(StatsWindow, NoInputOrNoThresholdStartsNothing) {
    MemoryWindow w;
    FakeMail mail;
    MemoryStatsWindow s(w, mail);
    const struct {
        const char* inputs;
        const char* threshold;
        const char* status;
    } cases[] = {
        {" \r\n", "100", "Name the mail to score"},
        {"inbox", "", "The threshold is a whole number, not \"\"."},
        {"inbox", "5O", "The threshold is a whole number, not \"5O\"."},
        {"inbox", "3000000000", "The threshold is a whole number"},
    };
    for (const auto& c : cases) {
        s.inputs.text = c.inputs;
        s.threshold.text = c.threshold;
        s.form.btnStatsRunClick();
        EXPECT_FALSE(s.form.Running()) << c.threshold;
        EXPECT_THAT(s.status.text, HasSubstr(c.status));
    }
}

}  // namespace
}  // namespace tarvisk::editor::testing
