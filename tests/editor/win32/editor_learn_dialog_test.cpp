// The Learn and Statistics windows under Wine: the buttons beside Import, the work run off the
// window's thread while the window keeps answering, Cancel, the proposal added to the main window's
// tables, and a chosen line selecting its row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/win32/LearnDialog.h"
#include "editor/win32/StatsDialog.h"
#include "tests/editor/FakeMail.h"
#include "tests/editor/win32/MainWindowTest.h"
#include "tests/editor/win32/WindowDriver.h"

namespace tarvisk::editor::win32::testing {
namespace {

using editor::testing::FakeMail;
using editor::testing::Fields;
using editor::testing::RuleFile;

class LearnWindowsTest : public MainWindowTest {};

TEST_F(LearnWindowsTest, LearnsOffTheWindowsThreadAndAddsTheProposal) {
    WriteFile("subject.rls", RuleFile({Fields({"1", "cruise", "0", "15"})}));
    mail_ = editor::testing::SortedMail(40);
    Open();
    Click(W(), kIdBtnLearn);
    HWND learn = ::FindWindowA(kLearnWindowClass, nullptr);
    ASSERT_NE(learn, nullptr);
    EXPECT_TRUE(::IsWindowVisible(learn));
    EXPECT_EQ(::GetWindow(learn, GW_OWNER), W());
    EXPECT_EQ(Text(learn, kIdTxtLearnHamShare), "0.2");
    EXPECT_FALSE(::IsWindowEnabled(Control(learn, kIdBtnLearnAdd)));

    // Cancel while the mail is still being read: the window answers and the work ends soon.
    Type(learn, kIdTxtLearnSpam, FakeMail::kEndless);
    Type(learn, kIdTxtLearnHam, "ham");
    Click(learn, kIdBtnLearnRun);
    EXPECT_FALSE(::IsWindowEnabled(Control(learn, kIdBtnLearnRun)));
    DWORD_PTR answer = 0;
    EXPECT_NE(::SendMessageTimeoutA(learn, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer), 0) << "the window answers";
    Click(learn, kIdBtnLearnCancel);
    const DWORD cancelled = ::GetTickCount();
    WaitForWork(learn, kIdBtnLearnRun);
    EXPECT_LT(::GetTickCount() - cancelled, 1000u);
    EXPECT_EQ(Text(learn, kIdTxtLearnStatus), "Cancelled; the tables are as they were.");

    Type(learn, kIdTxtLearnSpam, "spam.mbox");
    Click(learn, kIdBtnLearnRun);
    WaitForWork(learn, kIdBtnLearnRun);
    EXPECT_NE(Text(learn, kIdTxtLearnReport).find("Proposed rules: "), std::string::npos);
    ASSERT_TRUE(::IsWindowEnabled(Control(learn, kIdBtnLearnAdd))) << Text(learn, kIdTxtLearnStatus);
    const size_t before = GridRows(W(), kIdGridAsunto).size() + GridRows(W(), kIdGridSender).size();
    Click(learn, kIdBtnLearnAdd);
    EXPECT_GT(GridRows(W(), kIdGridAsunto).size() + GridRows(W(), kIdGridSender).size(), before);
    EXPECT_EQ(GridRows(W(), kIdGridAsunto)[0][1], "cruise");
    EXPECT_NE(Text(learn, kIdTxtLearnStatus).find("They are not saved until Save."), std::string::npos);
    EXPECT_EQ(ReadFile("subject.rls"), RuleFile({Fields({"1", "cruise", "0", "15"})})) << "nothing is written";
}

TEST_F(LearnWindowsTest, StatisticsListTheRowsAndAChosenLineSelectsItsRow) {
    WriteFile("subject.rls", RuleFile({Fields({"1", "offer", "0", "20"}), Fields({"6", "", "0", "30"})}));
    mail_.inputs["junk.mbox"] = {{"an offer", "a@b.top", 0}, {"offer two", "c@d.top", 0}};
    Open();
    Click(W(), kIdBtnStats);
    HWND stats = ::FindWindowA(kStatsWindowClass, nullptr);
    ASSERT_NE(stats, nullptr);
    Type(stats, kIdTxtStatsInputs, "junk.mbox");
    Click(stats, kIdBtnStatsRun);
    WaitForWork(stats, kIdBtnStatsRun);
    HWND list = Control(stats, kIdLstStats);
    ASSERT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 4);
    ChooseItem(list, 2);
    EXPECT_EQ(CurrentRow(W(), kIdGridAsunto), 1) << "the rule that added points to both, after the one that never did";
    EXPECT_EQ(Text(W(), kIdTxtAsunto), "offer");
}

}  // namespace
}  // namespace tarvisk::editor::win32::testing
