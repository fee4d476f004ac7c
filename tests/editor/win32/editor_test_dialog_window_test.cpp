// The Test button and dialog under Wine: the button's place beside Save, a rule added to the table
// but not saved, tried in the dialog and marked in the table, the dialog's place beside the tables,
// its result box, and its keyboard after Block.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/win32/MainWindow.h"
#include "editor/win32/TestDialog.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/win32/MainWindowTest.h"
#include "tests/editor/win32/WindowDriver.h"

namespace tarvisk::editor::win32::testing {
namespace {

using editor::testing::Fields;
using editor::testing::RuleFile;

class TestDialogWindowTest : public MainWindowTest {
  protected:
    RECT Place(int id) const {
        RECT r;
        ::GetWindowRect(Control(W(), id), &r);
        return r;
    }
    // The rows of a grid that show the mark colour, as data row numbers, read from what the grid
    // painted: a pixel near the right end of each row's pattern cell, where no text reaches.
    std::vector<int> Marked(int gridId) const {
        HWND grid = Control(W(), gridId);
        ::RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
        HDC dc = ::GetDC(grid);
        std::vector<int> rows;
        const auto count = static_cast<int>(::SendMessageA(grid, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            RECT cell{};
            cell.top = 1;  // the pattern column
            cell.left = LVIR_BOUNDS;
            ::SendMessageA(grid, LVM_GETSUBITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&cell));
            if (::GetPixel(dc, cell.right - 4, (cell.top + cell.bottom) / 2) == Grid::kMarkColour) {
                rows.push_back(i + 1);
            }
        }
        ::ReleaseDC(grid, dc);
        return rows;
    }
    HWND Dialog() const { return ::FindWindowA(kTestWindowClass, nullptr); }
};

bool Overlap(const RECT& a, const RECT& b) {
    RECT both;
    return ::IntersectRect(&both, &a, &b) != FALSE;
}

TEST_F(TestDialogWindowTest, TestButtonStandsBesideSaveAtEverySize) {
    Open();
    EXPECT_EQ(Text(W(), kIdBtnTest), "&Test");
    for (SIZE size : {SIZE{622, 412}, SIZE{900, 500}}) {
        SCOPED_TRACE(size.cx);
        ::SetWindowPos(W(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        Pump();
        const RECT test = Place(kIdBtnTest);
        const RECT save = Place(kIdBtnSave);
        EXPECT_EQ(test.top, save.top);
        EXPECT_EQ(save.left - test.right, 13) << "the gap between Save and Close";
        for (int other : {kIdBtnAdd, kIdBtnDel, kIdBtnModify, kIdBtnClose, kIdPestanyas}) {
            EXPECT_FALSE(Overlap(test, Place(other))) << other;
        }
        RECT client;
        ::GetClientRect(W(), &client);
        ::MapWindowPoints(W(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        EXPECT_GE(test.left, client.left);
        EXPECT_LE(test.bottom, client.bottom);
    }
}

TEST_F(TestDialogWindowTest, ScoresTheUnsavedTablesAndMarksTheRows) {
    const std::string subject = RuleFile({Fields({"1", "offer", "0", "30"}), Fields({"6", "", "0", "5"})});
    const std::string sender = RuleFile({Fields({"0", "", "9", ".biz", "0", "", "8"})});
    WriteFile("subject.rls", subject);
    WriteFile("sender.rls", sender);
    Open();
    // A third subject rule, added but not saved.
    Choose(W(), kIdCmbAsunto, 1);
    Type(W(), kIdTxtAsunto, "cheap");
    Type(W(), kIdSpeAsunto, "40");
    Click(W(), kIdBtnAdd);
    ASSERT_EQ(GridRows(W(), kIdGridAsunto).size(), 3u);

    Click(W(), kIdBtnTest);
    HWND dialog = ::FindWindowA(kTestWindowClass, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), W());
    EXPECT_EQ(WindowText(dialog), "Test");
    EXPECT_EQ(Text(dialog, kIdTxtTestResult),
              "Score: 5\r\nSubject: 5, row 2 (line 3)\r\nSender: 0, no row added points\r\n")
        << "the empty texts score on IsBlank";

    Type(dialog, kIdTxtTestSubject, "Cheap offer");
    Type(dialog, kIdTxtTestSender, "Shop <x@shop.biz>");
    Click(dialog, kIdBtnTestScore);
    EXPECT_EQ(Text(dialog, kIdTxtTestResult),
              "Score: 78\r\nSubject: 70, row 1 (line 2), row 3 (line 4)\r\nSender: 8, row 1 (line 2)\r\n");
    EXPECT_EQ(Marked(kIdGridAsunto), (std::vector<int>{1, 3})) << "the current row 1 among them";
    ShowPage(W(), kSenderPage);
    EXPECT_EQ(Marked(kIdGridSender), (std::vector<int>{1}));
    ShowPage(W(), kSubjectPage);
    EXPECT_EQ(CurrentRow(W(), kIdGridAsunto), 1) << "the current row stays";
    EXPECT_EQ(ReadFile("subject.rls"), subject) << "nothing is saved";
    EXPECT_EQ(ReadFile("sender.rls"), sender);

    // Tab walks the dialog's controls, Enter scores, Escape hides the dialog, and its texts are kept
    // for the next time.
    ::SetFocus(Control(dialog, kIdTxtTestSubject));
    MSG tab{::GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(window_->PreTranslateMessage(tab));
    Pump();
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), kIdTxtTestSender);
    Type(dialog, kIdTxtTestSender, "x@shop.com");
    MSG enter{::GetFocus(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(window_->PreTranslateMessage(enter));
    Pump();
    EXPECT_EQ(Text(dialog, kIdTxtTestResult),
              "Score: 70\r\nSubject: 70, row 1 (line 2), row 3 (line 4)\r\nSender: 0, no row added points\r\n");
    Type(dialog, kIdTxtTestSender, "Shop <x@shop.biz>");
    MSG escape{::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(window_->PreTranslateMessage(escape));
    Pump();
    EXPECT_FALSE(::IsWindowVisible(dialog));
    EXPECT_TRUE(Marked(kIdGridAsunto).empty()) << "the marks go with the dialog";
    Click(W(), kIdBtnTest);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(Text(dialog, kIdTxtTestSubject), "Cheap offer");
    EXPECT_EQ(Text(dialog, kIdTxtTestResult),
              "Score: 78\r\nSubject: 70, row 1 (line 2), row 3 (line 4)\r\nSender: 8, row 1 (line 2)\r\n");
    EXPECT_EQ(Marked(kIdGridAsunto), (std::vector<int>{1, 3}));
    // A row added to the table: the marks no longer name the rows that scored.
    Click(W(), kIdBtnAdd);
    EXPECT_TRUE(Marked(kIdGridAsunto).empty());
}

TEST_F(TestDialogWindowTest, BlockSenderFillsTheSenderTabAndAddAppendsTheRule) {
    Open();
    Click(W(), kIdBtnTest);
    HWND dialog = ::FindWindowA(kTestWindowClass, nullptr);
    ASSERT_NE(dialog, nullptr);
    Type(dialog, kIdTxtTestSender, "Bob <bob@spam.example>");
    Click(dialog, kIdBtnBlockSender);
    EXPECT_EQ(::SendMessageA(Control(W(), kIdPestanyas), TCM_GETCURSEL, 0, 0), kSenderPage);
    EXPECT_EQ(::SendMessageA(Control(W(), kIdCmbSenderUser), CB_GETCURSEL, 0, 0), kSenderEquals);
    EXPECT_EQ(Text(W(), kIdTxtSenderUser), "bob");
    EXPECT_EQ(::SendMessageA(Control(W(), kIdCmbSenderDomain), CB_GETCURSEL, 0, 0), kSenderEquals);
    EXPECT_EQ(Text(W(), kIdTxtSenderDomain), "spam.example");
    EXPECT_EQ(Text(W(), kIdSpeSender), "100");
    EXPECT_EQ(GridRows(W(), kIdGridSender).size(), 1u) << "nothing is added before Add";
    Click(W(), kIdBtnAdd);
    EXPECT_EQ(GridRows(W(), kIdGridSender).back(),
              (std::vector<std::string>{"Equals", "bob", "Equals", "spam.example", "N", "100"}));

    Click(dialog, kIdBtnAllowSender);
    EXPECT_EQ(Text(W(), kIdSpeSender), "-100");
    Click(dialog, kIdBtnBlockDomain);
    EXPECT_EQ(::SendMessageA(Control(W(), kIdCmbSenderUser), CB_GETCURSEL, 0, 0), kSenderNoCondition);
    EXPECT_EQ(Text(W(), kIdTxtSenderUser), "");
}

// The dialog opens beside the main window, not over the rows it marks, wherever the main window
// stands on the screen.
TEST_F(TestDialogWindowTest, OpensBesideTheTablesWithinTheScreen) {
    Open();
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    for (POINT at : {POINT{192, 114}, POINT{0, 0}, POINT{screen.right - 622, screen.bottom - 412}}) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        ::SetWindowPos(W(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Pump();
        Click(W(), kIdBtnTest);
        ASSERT_NE(Dialog(), nullptr);
        RECT dialog;
        ::GetWindowRect(Dialog(), &dialog);
        for (int grid : {kIdGridAsunto, kIdGridSender}) {
            RECT table;
            ::GetWindowRect(Control(W(), grid), &table);
            RECT both;
            EXPECT_FALSE(::IntersectRect(&both, &dialog, &table)) << grid;
        }
        RECT inside;
        ::IntersectRect(&inside, &dialog, &screen);
        EXPECT_TRUE(::EqualRect(&inside, &dialog)) << "on the screen";
        Click(Dialog(), kIdBtnTestClose);
    }
}

// The usual result, four rows that added points in each table and one stop at 100, shows whole
// without scrolling.
TEST_F(TestDialogWindowTest, TheResultBoxShowsTheUsualResultWhole) {
    std::vector<std::string> subject;
    for (const char* word : {"alpha", "bravo", "delta", "gamma"}) {
        subject.push_back(Fields({"2", word, "0", "20"}));
    }
    std::vector<std::string> sender;
    for (const char* part : {"s", "p", "a", "m", "zzz"}) {
        sender.push_back(Fields({"0", "", "1", part, "0", "", "25"}));
    }
    WriteFile("subject.rls", RuleFile(subject));
    WriteFile("sender.rls", RuleFile(sender));
    Open();
    Click(W(), kIdBtnTest);
    Type(Dialog(), kIdTxtTestSubject, "alpha bravo delta gamma");
    Type(Dialog(), kIdTxtTestSender, "x@spam.example");
    Click(Dialog(), kIdBtnTestScore);
    HWND box = Control(Dialog(), kIdTxtTestResult);
    ASSERT_EQ(
        WindowText(box),
        "Score: 180\r\nSubject: 80, row 1 (line 2), row 2 (line 3), row 3 (line 4), row 4 (line 5)\r\nSender: 100, "
        "row 1 (line 2), row 2 (line 3), row 3 (line 4), row 4 (line 5); stopped at 100 after row 4 (line 5)\r\n");
    RECT text;
    ::SendMessageA(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    // The text ends with a line end, after which the box counts one more, empty line.
    const auto lines = static_cast<int>(::SendMessageA(box, EM_GETLINECOUNT, 0, 0)) - 1;
    const auto top = [box](int line) {
        const auto index = static_cast<WPARAM>(::SendMessageA(box, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
        return static_cast<int>(HIWORD(::SendMessageA(box, EM_POSFROMCHAR, index, 0)));
    };
    const int lineHeight = top(1) - top(0);
    EXPECT_EQ(::SendMessageA(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_LE(top(lines - 1) + lineHeight, text.bottom) << lines << " lines of " << lineHeight << " pixels";
}

// Block on a sender without an address says so in an error box; once it is answered, the dialog
// has the keyboard again, so Escape hides it, as it does after a Block that went through.
TEST_F(TestDialogWindowTest, EscapeHidesTheDialogAfterBlockAndAfterItsErrorBox) {
    Open();
    Click(W(), kIdBtnTest);
    HWND dialog = ::FindWindowA(kTestWindowClass, nullptr);
    ASSERT_NE(dialog, nullptr);
    for (const char* sender : {"nobody", "Bob <bob@spam.example>"}) {
        SCOPED_TRACE(sender);
        Click(W(), kIdBtnTest);
        Type(dialog, kIdTxtTestSender, sender);
        {
            BoxAnswerer boxes;
            Click(dialog, kIdBtnBlockSender);
            EXPECT_EQ(boxes.Boxes().size(), *sender == 'n' ? 1u : 0u);
        }
        Pump();
        EXPECT_EQ(::GetActiveWindow(), dialog);
        MSG escape{::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
        window_->PreTranslateMessage(escape);
        Pump();
        EXPECT_FALSE(::IsWindowVisible(dialog));
    }
}

}  // namespace
}  // namespace tarvisk::editor::win32::testing
