// The main window and its tool windows (Test, Check, Import, Learn, Statistics) at other sizes than
// their first, and their keyboard: every control follows its window's size, a tool window opens
// beside the tables, the buttons that stand for Save and Close and the other tool windows, its
// status lines show whole, and the focus stays on one of its controls through a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "editor/win32/CheckDialog.h"
#include "editor/win32/ImportDialog.h"
#include "editor/win32/LearnDialog.h"
#include "editor/win32/StatsDialog.h"
#include "editor/win32/TestDialog.h"
#include "tests/editor/win32/MainWindowTest.h"

namespace tarvisk::editor::win32::testing {
namespace {

RECT ScreenRect(HWND window) {
    RECT r;
    ::GetWindowRect(window, &r);
    return r;
}

bool Overlap(const RECT& a, const RECT& b) {
    RECT both;
    return ::IntersectRect(&both, &a, &b) != FALSE;
}

RECT ClientOnScreen(HWND window) {
    RECT client;
    ::GetClientRect(window, &client);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

// Whether the focus is on an enabled control of window, where Escape, Enter and Tab reach it.
bool FocusIn(HWND window) {
    HWND focus = ::GetFocus();
    return focus != nullptr && ::IsChild(window, focus) && ::IsWindowEnabled(focus) && ::IsWindowVisible(focus);
}

// The height that text needs at the width of the control's client area, wrapped as the control
// wraps it, in the control's font.
int HeightNeeded(HWND control) {
    RECT client;
    ::GetClientRect(control, &client);
    const std::string text = WindowText(control);
    HDC dc = ::GetDC(control);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, client.right, 0};
    ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return needed.bottom;
}

// A tool window as the tests open it: the main window's button, the window's class, the control that
// shows its result, its Close button, and the chart above the result (0 for none).
struct Tool {
    const char* name;
    int button;
    const char* windowClass;
    int result;
    int close;
    int chart;
};
constexpr Tool kTools[] = {
    {"Test", kIdBtnTest, kTestWindowClass, kIdTxtTestResult, kIdBtnTestClose, 0},
    {"Check", kIdBtnCheck, kCheckWindowClass, kIdLstFindings, kIdBtnCheckClose, 0},
    {"Import", kIdBtnImport, kImportWindowClass, kIdTxtImportResult, kIdBtnImportClose, 0},
    {"Learn", kIdBtnLearn, kLearnWindowClass, kIdTxtLearnReport, kIdBtnLearnClose, kIdChtLearn},
    {"Statistics", kIdBtnStats, kStatsWindowClass, kIdLstStats, kIdBtnStatsClose, kIdChtStats},
};

using ToolWindowsTest = MainWindowTest;

// Enlarged, the main window keeps every button below the tables, where it is drawn and takes the
// click; none of them hides behind the page control.
TEST_F(ToolWindowsTest, EveryButtonOfTheMainWindowStaysInSightAtEverySize) {
    Open();
    for (SIZE size : {SIZE{622, 412}, SIZE{1000, 700}}) {
        SCOPED_TRACE(size.cx);
        ::SetWindowPos(W(), nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER);
        Pump();
        const RECT pages = ScreenRect(Control(W(), kIdPestanyas));
        const RECT client = ClientOnScreen(W());
        for (int id : std::initializer_list<int>{kIdBtnAdd, kIdBtnDel, kIdBtnModify, kIdBtnLearn, kIdBtnStats,
                                                 kIdBtnImport, kIdBtnCheck, kIdBtnTest, kIdBtnSave, kIdBtnClose}) {
            SCOPED_TRACE(id);
            const RECT button = ScreenRect(Control(W(), id));
            EXPECT_FALSE(Overlap(button, pages));
            RECT inside;
            ::IntersectRect(&inside, &button, &client);
            EXPECT_TRUE(::EqualRect(&inside, &button)) << "within the window";
            const POINT middle{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
            EXPECT_EQ(::WindowFromPoint(middle), Control(W(), id));
        }
    }
}

// A tool window enlarged by the user gives the room to its result (shared with the chart above it
// where there is one), and keeps Close at its corner. Each starts at its least size, so that the
// grown one fits the screen.
TEST_F(ToolWindowsTest, EachToolWindowGrowsItsResultWithIt) {
    Open();
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        Click(W(), tool.button);
        HWND window = ::FindWindowA(tool.windowClass, nullptr);
        ASSERT_NE(window, nullptr);
        ::SetWindowPos(window, nullptr, 0, 0, 1, 1, SWP_NOZORDER);
        Pump();
        const RECT result = ScreenRect(Control(window, tool.result));
        const RECT close = ScreenRect(Control(window, tool.close));
        const RECT chart = tool.chart != 0 ? ScreenRect(Control(window, tool.chart)) : RECT{};
        const RECT before = ScreenRect(window);
        ::SetWindowPos(window, nullptr, 0, 0, before.right - before.left + 200, before.bottom - before.top + 100,
                       SWP_NOMOVE | SWP_NOZORDER);
        Pump();
        const RECT grown = ScreenRect(Control(window, tool.result));
        EXPECT_EQ(grown.right - grown.left, result.right - result.left + 200);
        EXPECT_EQ(grown.bottom - grown.top, result.bottom - result.top + (tool.chart != 0 ? 50 : 100));
        if (tool.chart != 0) {
            const RECT grownChart = ScreenRect(Control(window, tool.chart));
            EXPECT_EQ(grownChart.right - grownChart.left, chart.right - chart.left + 200);
            EXPECT_EQ(grownChart.bottom - grownChart.top, chart.bottom - chart.top + 50);
        }
        const RECT moved = ScreenRect(Control(window, tool.close));
        EXPECT_EQ(moved.left, close.left + 200);
        EXPECT_EQ(moved.top, close.top + 100);
        Click(window, tool.close);
        EXPECT_FALSE(::IsWindowVisible(window));
    }
}

// Opens the tool windows in turn with the main window at the screen's top left corner: each keeps
// clear of the tables, of Save and Close, and of the tool windows opened before it.
void ExpectEachBesideTheOthers(HWND main, std::initializer_list<int> buttons) {
    ::SetWindowPos(main, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Pump();
    std::vector<RECT> keepClear;
    for (int id : {kIdGridAsunto, kIdBtnSave, kIdBtnClose}) {
        keepClear.push_back(ScreenRect(Control(main, id)));
    }
    for (int button : buttons) {
        const Tool& tool =
            *std::find_if(std::begin(kTools), std::end(kTools), [button](const Tool& t) { return t.button == button; });
        SCOPED_TRACE(tool.name);
        Click(main, tool.button);
        const RECT placed = ScreenRect(::FindWindowA(tool.windowClass, nullptr));
        for (const RECT& r : keepClear) {
            EXPECT_FALSE(Overlap(placed, r)) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
        }
        keepClear.push_back(placed);
    }
}

// On the smallest screen the tests run on (1024 x 768), two of them side by side.
TEST_F(ToolWindowsTest, ToolWindowsOpenBesideTheTablesAndEachOther) {
    Open();
    ExpectEachBesideTheOthers(W(), {kIdBtnTest, kIdBtnCheck});
}

// Learn and Statistics, the largest with their charts, and Import need more room than that screen
// leaves beside the others.
TEST_F(ToolWindowsTest, LearnImportAndStatisticsOpenBesideTheTablesWhereTheScreenHasRoom) {
    Open();
    if (::GetSystemMetrics(SM_CXSCREEN) < 1280 || ::GetSystemMetrics(SM_CYSCREEN) < 1024) {
        GTEST_SKIP() << "a screen smaller than 1280 x 1024";
    }
    ExpectEachBesideTheOthers(W(), {kIdBtnLearn, kIdBtnImport, kIdBtnStats});
}

// Learn and Statistics keep the keyboard on a control through a run (Cancel while it runs), after
// it and after Add proposed rules, so that Escape still closes them; their status lines show whole,
// a line end as a new line. Escape closes every tool window.
TEST_F(ToolWindowsTest, TheKeyboardStaysInEveryToolWindowAndEscapeClosesIt) {
    mail_ = editor::testing::SortedMail(60, "C:\\Mail\\junk.mbox", "C:\\Mail\\Saved");
    Open();
    Click(W(), kIdBtnLearn);
    HWND learn = ::FindWindowA(kLearnWindowClass, nullptr);
    Type(learn, kIdTxtLearnSpam, "C:\\Mail\\junk.mbox");
    Type(learn, kIdTxtLearnHam, "C:\\Mail\\Saved");
    Click(learn, kIdBtnLearnRun);
    EXPECT_TRUE(FocusIn(learn)) << "while learning";
    WaitForWork(learn, kIdBtnLearnRun);
    EXPECT_TRUE(FocusIn(learn)) << "once learnt";
    ASSERT_TRUE(::IsWindowEnabled(Control(learn, kIdBtnLearnAdd))) << Text(learn, kIdTxtLearnStatus);
    Click(learn, kIdBtnLearnAdd);
    EXPECT_TRUE(FocusIn(learn)) << "after Add proposed rules";
    HWND status = Control(learn, kIdTxtLearnStatus);
    RECT statusClient;
    ::GetClientRect(status, &statusClient);
    EXPECT_LE(HeightNeeded(status), statusClient.bottom) << Text(learn, kIdTxtLearnStatus);

    Click(W(), kIdBtnStats);
    HWND stats = ::FindWindowA(kStatsWindowClass, nullptr);
    Type(stats, kIdTxtStatsInputs, "C:\\Mail\\junk.mbox\r\ngone.mbox\r\nlost.mbox");
    Click(stats, kIdBtnStatsRun);
    EXPECT_TRUE(FocusIn(stats)) << "while scoring";
    WaitForWork(stats, kIdBtnStatsRun);
    EXPECT_TRUE(FocusIn(stats)) << "once scored";
    EXPECT_EQ(::SendMessageA(Control(stats, kIdTxtStatsStatus), EM_GETLINECOUNT, 0, 0), 3)
        << "one line for each input skipped, and the empty one after: " << Text(stats, kIdTxtStatsStatus);

    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        Click(W(), tool.button);
        HWND window = ::FindWindowA(tool.windowClass, nullptr);
        ASSERT_TRUE(::IsWindowVisible(window));
        ASSERT_TRUE(FocusIn(window));
        MSG escape{::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
        EXPECT_TRUE(window_->PreTranslateMessage(escape));
        Pump();
        EXPECT_FALSE(::IsWindowVisible(window));
    }
}

}  // namespace
}  // namespace tarvisk::editor::win32::testing
