// The Check window under Wine: the button beside Test, the findings of the unsaved tables and of the
// load, and a chosen finding selecting its row in the main window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/win32/CheckDialog.h"
#include "editor/win32/ImportDialog.h"
#include "editor/win32/MainWindow.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/win32/MainWindowTest.h"
#include "tests/editor/win32/WindowDriver.h"

namespace tarvisk::editor::win32::testing {
namespace {

using editor::testing::Fields;
using editor::testing::RuleFile;

// Checks the Check and Import windows by clicking through the real main window and reading its
// grids and the dialogs' controls. The fixture adds two list box helpers: Items reads the
// findings, and ChooseItem picks one and tells the dialog, which then moves the selection in the
// main window. As a member, this ChooseItem is the one that the tests' plain calls reach, ahead of
// the WindowDriver function of the same name. The tests load rule files through Open, change the
// tables without saving and compare what is shown.
class CheckDialogWindowTest : public MainWindowTest {
  protected:
    // Asks the control for its items on each call, so a test can call it again after a new check.
    // An empty list box gives an empty vector.
    static std::vector<std::string> Items(HWND list) {
        std::vector<std::string> items;
        const auto count = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // LB_GETTEXTLEN leaves out the terminating null, which LB_GETTEXT then writes into the
            // string's own terminator.
            std::string text(static_cast<size_t>(::SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)), '\0');
            ::SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
            items.push_back(text);
        }
        return items;
    }
    // Chooses item index of the list as a click on it does.
    static void ChooseItem(HWND list, int index) {
        ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        ::SendMessageA(::GetParent(list), WM_COMMAND, MAKEWPARAM(kIdLstFindings, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list));
        // LB_SETCURSEL sends no LBN_SELCHANGE, which is why the notification is sent by hand
        // above. Its control id is fixed, so the helper suits the findings list alone.
        Pump();
    }
};

TEST_F(CheckDialogWindowTest, ListsTheFindingsAndAChosenOneSelectsItsRow) {
    WriteFile("subject.rls", RuleFile({Fields({"1", "offer", "0", "30"}), Fields({"6", "x", "0", "5"}), "bad line"}));
    WriteFile("sender.rls", RuleFile({Fields({"0", "", "9", ".biz", "0", "", "8"})}));
    // The load reports "bad line" in a modal box, so without this answering thread already running
    // Open would not return.
    BoxAnswerer boxes;
    Open();
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the line not loaded";
    // A duplicate, added but not saved.
    Choose(W(), kIdCmbAsunto, 0);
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
    // Findings for the tables come first, in row order, followed by the line that the load
    // rejected.
    EXPECT_EQ(Items(list),
              (std::vector<std::string>{
                  "Subject row 2 (line 3): pattern ignored: IsBlank takes no pattern, so \"x\" has no effect",
                  "Subject row 3 (line 4): duplicate of line 2: the same rule adds its points a second time",
                  "subject.rls line 4, not loaded: no field separator: not a subject rule line"}));

    ShowPage(W(), kSenderPage);
    ChooseItem(list, 1);
    EXPECT_EQ(::SendMessageA(Control(W(), kIdPestanyas), TCM_GETCURSEL, 0, 0), kSubjectPage);
    EXPECT_EQ(CurrentRow(W(), kIdGridAsunto), 3);
    EXPECT_EQ(Text(W(), kIdTxtAsunto), "offer");
    // This finding names a line of the file that has no row in the grid, so the selection has to
    // stay where the previous choice put it.
    ChooseItem(list, 2);
    EXPECT_EQ(CurrentRow(W(), kIdGridAsunto), 3) << "a line not loaded has no row";

    // The list follows the tables when checked again.
    ::SetFocus(Control(W(), kIdGridAsunto));
    // Removes the added duplicate, the current row since item 1 was chosen. The grid has the focus
    // at this point, as it would after a user's click there.
    Click(W(), kIdBtnDel);
    Click(dialog, kIdBtnCheckAgain);
    // The rejected line is still listed after the new check, although it was never in the tables:
    // 3 findings less the duplicate leave 2.
    EXPECT_EQ(Items(list).size(), 2u);
    Click(dialog, kIdBtnCheckClose);
    EXPECT_FALSE(::IsWindowVisible(dialog));
}

TEST_F(CheckDialogWindowTest, ImportAddsTheConvertedRowsUnsaved) {
    Open();
    // Written after Open, since the import reads it only when its run button is clicked. The
    // relative name typed below is found because the test's folder is the current one.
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
    // The file still holds no rules although both grids now show one, so the import changed the
    // tables alone.
    EXPECT_EQ(ReadFile("subject.rls"), RuleFile({})) << "nothing is saved";
    // The message is addressed to the file name box, as if the focus were there, and goes straight
    // to PreTranslateMessage because Pump would skip that step.
    MSG escape{Control(dialog, kIdTxtImportFile), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(window_->PreTranslateMessage(escape));
    Pump();
    EXPECT_FALSE(::IsWindowVisible(dialog));
}

}  // namespace
}  // namespace tarvisk::editor::win32::testing
