// The Check window under Wine: the button beside Test, the findings of the unsaved tables and of the
// load, and a chosen finding selecting its row in the main window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/win32/CheckDialog.h"
#include "editor/win32/ControlIds.h"
#include "editor/win32/ImportDialog.h"
#include "editor/win32/MainWindow.h"
#include "editor/win32/TestDialog.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/win32/MainWindowTest.h"
#include "tests/editor/win32/WindowDriver.h"

namespace tarvisk::editor::win32::testing {
namespace {

using editor::testing::Fields;
using editor::testing::RuleFile;

// Drives the Check and Import windows through the real main window and reads the results back from
// list boxes, grids and pixels. Each test writes its files into the fixture's folder, calls Open,
// clicks a button of the main window and finds the new window by its class. Rule files must be
// written before Open, which loads them, while a file to import only has to exist before the
// import runs. Both windows act on the main window's tables, so the tests check the grids there as
// well as the text in the dialog.
class CheckDialogWindowTest : public MainWindowTest {};

TEST_F(CheckDialogWindowTest, ListsTheFindingsAndAChosenOneSelectsItsRow) {
    WriteFile("subject.rls", RuleFile({Fields({"1", "offer", "0", "30"}), Fields({"6", "x", "0", "5"}), "bad line"}));
    WriteFile("sender.rls", RuleFile({Fields({"0", "", "9", ".biz", "0", "", "8"})}));
    // Must exist before Open: the rejected line opens a message box during the load, and this
    // object's thread answers it while the test's thread waits. The box is recorded before it is
    // answered, so the count is settled once Open returns.
    BoxAnswerer boxes;
    Open();
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the line not loaded";
    // A duplicate, added but not saved.
    Choose(W(), kIdCmbAsunto, 0);
    // Together with item 0 of the condition list this repeats the file's first rule. It becomes
    // row 3, because "bad line" got no row.
    Type(W(), kIdTxtAsunto, "offer");
    Type(W(), kIdSpeAsunto, "30");
    Click(W(), kIdBtnAdd);

    Click(W(), kIdBtnCheck);
    HWND dialog = ::FindWindowA(kCheckWindowClass, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), W());
    EXPECT_EQ(WindowText(dialog), "Check");
    HWND list = Control(dialog, kIdLstFindings);
    EXPECT_EQ(ListItems(list),
              (std::vector<std::string>{
                  "Subject row 2 (line 3): pattern ignored: IsBlank takes no pattern, so \"x\" has no effect",
                  "Subject row 3 (line 4): duplicate of line 2: the same rule adds its points a second time",
                  "subject.rls line 4, not loaded: no field separator: not a subject rule line"}));

    // The sender page is brought to the front first, so the chosen finding has to switch back to
    // the subject page. Item indexes count from 0, so index 1 is the finding for row 3.
    ShowPage(W(), kSenderPage);
    ChooseItem(list, 1);
    EXPECT_EQ(::SendMessageA(Control(W(), kIdPestanyas), TCM_GETCURSEL, 0, 0), kSubjectPage);
    EXPECT_EQ(CurrentRow(W(), kIdGridAsunto), 3);
    EXPECT_EQ(Text(W(), kIdTxtAsunto), "offer");
    ChooseItem(list, 2);
    EXPECT_EQ(CurrentRow(W(), kIdGridAsunto), 3) << "a line not loaded has no row";

    // The list follows the tables when checked again.
    ::SetFocus(Control(W(), kIdGridAsunto));
    // Row 3 is still current, so this deletes the duplicate. The ignored pattern and the line not
    // loaded remain, which makes the 2 findings expected after the new check.
    Click(W(), kIdBtnDel);
    Click(dialog, kIdBtnCheckAgain);
    EXPECT_EQ(ListItems(list).size(), 2u);
    Click(dialog, kIdBtnCheckClose);
    EXPECT_FALSE(::IsWindowVisible(dialog));
}

TEST_F(CheckDialogWindowTest, ImportAddsTheConvertedRowsUnsaved) {
    Open();
    // Each OR term becomes a rule of its own: the subject term a row of the subject table, the
    // from term a row of the sender table with the address split at the "@". Both take the 100 of
    // actionValue, and the summary counts 2 rules.
    WriteFile("msgFilterRules.dat",
              "version=\"9\"\nname=\"Junk\"\nenabled=\"yes\"\ntype=\"17\"\naction=\"JunkScore\"\n"
              "actionValue=\"100\"\ncondition=\"OR (subject,contains,lottery) OR (from,is,win@prize.example)\"\n");
    Click(W(), kIdBtnImport);
    HWND dialog = ::FindWindowA(kImportWindowClass, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(dialog), "Import");
    Type(dialog, kIdTxtImportFile, "msgFilterRules.dat");
    Click(dialog, kIdBtnImportRun);
    EXPECT_EQ(GridRows(W(), kIdGridAsunto),
              (std::vector<std::vector<std::string>>{{"Contains", "lottery", "N", "100"}}));
    EXPECT_EQ(GridRows(W(), kIdGridSender),
              (std::vector<std::vector<std::string>>{{"Equals", "win", "Equals", "prize.example", "N", "100"}}));
    EXPECT_NE(Text(dialog, kIdTxtImportResult).find("2 rules converted, 0 not converted"), std::string::npos)
        << Text(dialog, kIdTxtImportResult);
    EXPECT_EQ(ReadFile("subject.rls"), RuleFile({})) << "nothing is saved";
    // Pump does not call PreTranslateMessage, so the key press is built by hand and passed to it
    // directly. A result of true means that the window used the key and it must not be dispatched
    // further.
    MSG escape{Control(dialog, kIdTxtImportFile), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(window_->PreTranslateMessage(escape));
    Pump();
    EXPECT_FALSE(::IsWindowVisible(dialog));
}

TEST_F(CheckDialogWindowTest, ImportSummaryNamesTheFileOnceAndGivesEachRuleALine) {
    Open();
    WriteFile("filters.sieve",
              "if header :contains \"subject\" [\"lottery\", \"winner\"] { discard; }\n"
              "if address :domain :is \"from\" \"a-rather-long-domain-name-of-a-bulk-mailer.example\" { discard; }\n");
    char path[MAX_PATH] = {};
    ASSERT_NE(::GetFullPathNameA("filters.sieve", MAX_PATH, path, nullptr), 0u);
    Click(W(), kIdBtnImport);
    HWND dialog = ::FindWindowA(kImportWindowClass, nullptr);
    ASSERT_NE(dialog, nullptr);
    Type(dialog, kIdTxtImportFile, path);
    Click(dialog, kIdBtnImportRun);
    const std::string summary = Text(dialog, kIdTxtImportResult);
    EXPECT_EQ(summary.find(path), std::string::npos) << "the path stands in the box above: " << summary;
    const size_t named = summary.find("filters.sieve (Sieve script)");
    EXPECT_NE(named, std::string::npos) << summary;
    // The search starts one character after the first hit, so finding nothing means that the name
    // occurs just once.
    EXPECT_EQ(summary.find("filters.sieve", named + 1), std::string::npos) << summary;
    EXPECT_NE(
        summary.find("  line 1: header \"subject\" \"winner\" -> subject Contains \"winner\", any case, +100\r\n"),
        std::string::npos)
        << "each rule's note names its own key: " << summary;
    // Starts at 1 because n line breaks separate n + 1 lines, and a break at the end leaves an
    // empty last line. EM_GETLINECOUNT counts lines as displayed, so a wrapped line would make its
    // number larger.
    size_t lines = 1;
    for (size_t at = summary.find("\r\n"); at != std::string::npos; at = summary.find("\r\n", at + 2)) {
        ++lines;
    }
    HWND box = Control(dialog, kIdTxtImportResult);
    EXPECT_EQ(static_cast<size_t>(::SendMessageA(box, EM_GETLINECOUNT, 0, 0)), lines) << "no line is wrapped";
}

// The captioned buttons under the tables, drawn: the columns just inside each border hold only the
// button's face, so the picture and the caption keep clear of it.
TEST_F(CheckDialogWindowTest, ButtonCaptionsKeepClearOfTheirBorders) {
    Open();
    ::SetFocus(Control(W(), kIdGridAsunto));  // no focus rectangle on a button
    Pump();
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (const int id : {static_cast<int>(kIdBtnLearn), static_cast<int>(kIdBtnStats), static_cast<int>(kIdBtnImport),
                         static_cast<int>(kIdBtnCheck), static_cast<int>(kIdBtnTest), static_cast<int>(kIdBtnSave),
                         static_cast<int>(kIdBtnClose)}) {
        HWND button = Control(W(), id);
        ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        RECT client;
        ::GetClientRect(button, &client);
        HDC dc = ::GetDC(button);
        HDC memory = ::CreateCompatibleDC(dc);
        // Made compatible with the button's DC, not the memory DC: a new memory DC holds a
        // monochrome bitmap, and one compatible with it would lose the colours. The old bitmap is
        // selected back before this one is deleted, since a bitmap still selected into a DC must
        // not be deleted.
        HBITMAP bitmap = ::CreateCompatibleBitmap(dc, client.right, client.bottom);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
        int touching = 0;
        // Inside the frame (2 pixels) and a margin of 2 more on either side.
        const int width = static_cast<int>(client.right);
        // For a button 80 pixels wide these are columns 2, 3, 76 and 77, the same distance from
        // either edge.
        for (const int x : {2, 3, width - 4, width - 3}) {
            // Three rows at the top and at the bottom are left out, so the horizontal borders are
            // not counted as touching.
            for (int y = 3; y < static_cast<int>(client.bottom) - 3; ++y) {
                touching += ::GetPixel(memory, x, y) != face ? 1 : 0;
            }
        }
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(button, dc);
        // Checked after the GDI objects are released and without ending the test, so the remaining
        // buttons are still examined.
        EXPECT_EQ(touching, 0) << WindowText(button) << ": " << touching << " pixels by the border";
    }
}

}  // namespace
}  // namespace tarvisk::editor::win32::testing
