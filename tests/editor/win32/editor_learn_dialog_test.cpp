// The Learn and Statistics windows under Wine: the buttons beside Import, the work run off the
// window's thread while the window keeps answering, Cancel, the proposal added to the main window's
// tables, and a chosen line selecting its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "editor/win32/ChartPicture.h"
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

// The chart control's pixels as it paints them, into a bitmap of its size (WM_PRINTCLIENT), and the
// scene it lays out at that size.
struct ChartPixels {
    explicit ChartPixels(HWND chart)
        : scene(reinterpret_cast<ChartPicture*>(::GetWindowLongPtrA(chart, GWLP_USERDATA))->Scene()) {
        HDC screen = ::GetDC(chart);
        memory = ::CreateCompatibleDC(screen);
        bitmap = ::CreateCompatibleBitmap(screen, scene.width, scene.height);
        ::ReleaseDC(chart, screen);
        old = ::SelectObject(memory, bitmap);
        ::SendMessageA(chart, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    }
    ~ChartPixels() {
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
    }
    COLORREF At(double x, double y) const { return ::GetPixel(memory, static_cast<int>(x), static_cast<int>(y)); }

    reports::Scene scene;
    HDC memory;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// The chart of the Statistics window is the one that --stats --plot writes, painted: every bar of
// the scene in its colour and pattern where the scene puts it, and the chart grows with the window.
TEST_F(LearnWindowsTest, StatisticsPaintTheScoresOfEachInputAndGrowWithTheWindow) {
    WriteFile("subject.rls", RuleFile({Fields({"1", "offer", "0", "20"}), Fields({"6", "", "0", "30"})}));
    mail_.inputs["junk.mbox"] = {{"an offer", "a@b.top", 0}, {"offer two", "c@d.top", 0}};
    mail_.inputs["inbox"] = {{"lunch", "ana@example.org", 0}};
    Open();
    Click(W(), kIdBtnStats);
    HWND stats = ::FindWindowA(kStatsWindowClass, nullptr);
    Type(stats, kIdTxtStatsInputs, "junk.mbox\r\ninbox");
    Click(stats, kIdBtnStatsRun);
    WaitForWork(stats, kIdBtnStatsRun);
    HWND chart = Control(stats, kIdChtStats);
    ASSERT_NE(chart, nullptr);
    {
        const ChartPixels pixels(chart);
        std::vector<std::string> painted;
        for (const reports::SceneMark& mark : pixels.scene.marks) {
            const auto* box = std::get_if<reports::SceneBox>(&mark);
            if (box == nullptr || box->text.empty() || box->width < 4 || box->height < 4) {
                continue;
            }
            // A solid bar is its colour inside; a hatched one has its colour on the lines across it.
            const uint32_t rgb = box->look.rgb;
            const COLORREF colour = RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
            const double middle = box->y + box->height / 2;
            bool found = pixels.At(box->x + box->width / 2, middle) == colour;
            for (double x = box->x + 2;
                 !found && box->look.pattern != reports::Pattern::Solid && x < box->x + box->width - 2; ++x) {
                found = pixels.At(x, middle) == colour;
            }
            EXPECT_TRUE(found) << box->text;
            painted.push_back(box->text);
        }
        EXPECT_NE(std::find(painted.begin(), painted.end(), "20 to 24 points: 2 messages"), painted.end());
        EXPECT_NE(std::find(painted.begin(), painted.end(), "0 to 4 points: 1 message"), painted.end());
        EXPECT_EQ(pixels.At(2, 2), RGB(255, 255, 255));
    }
    RECT before;
    ::GetClientRect(chart, &before);
    RECT window;
    ::GetWindowRect(stats, &window);
    ::SetWindowPos(stats, nullptr, 0, 0, window.right - window.left + 200, window.bottom - window.top + 100,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    RECT after;
    ::GetClientRect(chart, &after);
    EXPECT_EQ(after.right - before.right, 200);
    EXPECT_EQ(after.bottom - before.bottom, 50) << "the chart and the list share what the window grows";
}

}  // namespace
}  // namespace tarvisk::editor::win32::testing
