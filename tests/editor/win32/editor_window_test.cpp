// The editor's window under Wine, driven by window messages: the same clicks, keys and selections
// a user makes, with the rule files it writes compared byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "editor/win32/CheckDialog.h"
#include "editor/win32/ImportDialog.h"
#include "editor/win32/MainWindow.h"
#include "editor/win32/Pictures.h"
#include "editor/win32/TestDialog.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/FakeMail.h"
#include "tests/editor/win32/WindowDriver.h"
#include "tests/support/ClientFields.h"
#include "tests/support/WinTestTools.h"

namespace tarvisk::editor::win32::testing {
namespace {

using editor::testing::Fields;
using editor::testing::FileWithHeader;
using editor::testing::RuleFile;
using Rows = std::vector<std::vector<std::string>>;
using tarvisk::testing::ToHex;

class EditorWindowTest : public editor::testing::EditorTest {
  protected:
    // Opens the window on the current folder's files, as the program's start does.
    void Open() {
        window_ = std::make_unique<MainWindow>(files_, mail_, nullptr, icon_, icon_);
        window_->Show(SW_SHOW);
        Pump();
    }
    void TearDown() override {
        window_.reset();
        ::DestroyIcon(icon_);
        Pump();
        EditorTest::TearDown();
    }
    HWND W() const { return window_->Handle(); }

    HICON icon_ = CreateProgramIcon(32);
    editor::testing::FakeMail mail_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(EditorWindowTest, EditsBothTablesAndSavesThemByteForByte) {
    Open();
    EXPECT_EQ(ReadFile("subject.rls"), RuleFile({}));
    EXPECT_EQ(GridRows(W(), kIdGridAsunto), (Rows{{"", "", "", ""}}));

    // Subject tab: Modify turns the empty row into a rule, Add appends two more.
    Choose(W(), kIdCmbAsunto, 0);
    Type(W(), kIdTxtAsunto, "viagra");
    Click(W(), kIdChkAsuntoMay);
    Type(W(), kIdSpeAsunto, "+5x");  // the x is not let through; "+5" becomes 5 on leaving the box
    Click(W(), kIdBtnModify);
    EXPECT_EQ(Text(W(), kIdSpeAsunto), "5");
    Choose(W(), kIdCmbAsunto, 4);
    Type(W(), kIdTxtAsunto, "!!!");
    Click(W(), kIdChkAsuntoMay);
    Type(W(), kIdSpeAsunto, "-20");
    Click(W(), kIdBtnAdd);
    Type(W(), kIdTxtAsunto, "gone");
    Click(W(), kIdBtnAdd);
    EXPECT_EQ(
        GridRows(W(), kIdGridAsunto),
        (Rows{{"Contains", "viagra", "Y", "5"}, {"EndsWith", "!!!", "N", "-20"}, {"EndsWith", "gone", "N", "-20"}}));
    SelectRow(W(), kIdGridAsunto, 3);
    Click(W(), kIdBtnDel);
    EXPECT_EQ(CurrentRow(W(), kIdGridAsunto), 2);

    // Selecting a row fills the edit controls.
    SelectRow(W(), kIdGridAsunto, 1);
    EXPECT_EQ(Text(W(), kIdTxtAsunto), "viagra");
    EXPECT_EQ(::SendMessageA(Control(W(), kIdChkAsuntoMay), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Text(W(), kIdSpeAsunto), "5");
    EXPECT_EQ(::SendMessageA(Control(W(), kIdCmbAsunto), CB_GETCURSEL, 0, 0), 0);

    // Sender tab: Add needs both conditions.
    ShowPage(W(), kSenderPage);
    EXPECT_TRUE(::IsWindowVisible(Control(W(), kIdGridSender)));
    EXPECT_FALSE(::IsWindowVisible(Control(W(), kIdGridAsunto)));
    Choose(W(), kIdCmbSenderUser, 0);
    Type(W(), kIdTxtSenderDomain, "spam.example");
    Type(W(), kIdSpeSender, "007");
    Click(W(), kIdBtnAdd);
    EXPECT_EQ(GridRows(W(), kIdGridSender).size(), 1u);
    Choose(W(), kIdCmbSenderDomain, 9);
    Click(W(), kIdBtnAdd);
    EXPECT_EQ(GridRows(W(), kIdGridSender),
              (Rows{{"", "", "", "", "", ""}, {"No Condition", "", "EndsWith", "spam.example", "N", "7"}}));
    SelectRow(W(), kIdGridSender, 1);
    Click(W(), kIdBtnDel);
    EXPECT_EQ(GridRows(W(), kIdGridAsunto).size(), 2u);

    Click(W(), kIdBtnSave);
    EXPECT_EQ(ReadFile("subject.rls"), RuleFile({Fields({"1", "viagra", "1", "5"}), Fields({"5", "!!!", "0", "-20"})}));
    EXPECT_EQ(ReadFile("sender.rls"), RuleFile({Fields({"0", "", "9", "spam.example", "0", "", "7"})}));
}

TEST_F(EditorWindowTest, LoadsTheFilesAndWarnsAboutAWrongHeader) {
    WriteFile("subject.rls", RuleFile({Fields({"2", "cheap", "1", "040"}), "rejected", Fields({"7", "", "0", "9"})}));
    WriteFile("sender.rls", FileWithHeader("# old header", {Fields({"1", "a", "1", "b", "0", "", "1"})}));
    BoxAnswerer boxes;
    Open();
    EXPECT_EQ(GridRows(W(), kIdGridAsunto),
              (Rows{{"ContainsWord", "cheap", "Y", "40"}, {"IsUpperCase", "", "N", "9"}}));
    EXPECT_EQ(CurrentRow(W(), kIdGridAsunto), 1);
    EXPECT_EQ(GridRows(W(), kIdGridSender), (Rows{{"", "", "", "", "", ""}}));
    // Moving the current row with the keyboard selects it as a click does.
    ::SetFocus(Control(W(), kIdGridAsunto));
    ::SendMessageA(Control(W(), kIdGridAsunto), WM_KEYDOWN, VK_DOWN, 0);
    Pump();
    EXPECT_EQ(CurrentRow(W(), kIdGridAsunto), 2);
    EXPECT_EQ(::SendMessageA(Control(W(), kIdCmbAsunto), CB_GETCURSEL, 0, 0), 6);
    EXPECT_EQ(Text(W(), kIdSpeAsunto), "9");
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Warning");
    EXPECT_EQ(shown[0].text, "sender.rls: File version it's incorrect, please update program or file");
    // Once both files are loaded, the line that the table could not show is named.
    EXPECT_EQ(shown[1].caption, "Warning");
    EXPECT_EQ(shown[1].text,
              "subject.rls: 1 line cannot be read and is not shown (line 3). Check lists why. The first Save keeps "
              "the file as it is now in subject.rls.bak.");
}

// An error box for one file at start: the other file's lines left out are still named, and the
// first Save still keeps that file in its .bak.
TEST_F(EditorWindowTest, AnErrorAtLoadKeepsTheOtherFilesWarningAndBak) {
    const std::string subject = RuleFile({Fields({"1", "cheap", "0", "20"}), "bad", Fields({"1", "free", "0", "5"})});
    WriteFile("subject.rls", subject);
    std::filesystem::create_directory("sender.rls");
    BoxAnswerer boxes;
    Open();
    Click(W(), kIdBtnSave);
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 3u) << "the load's error and warning, and the error of saving onto the folder";
    EXPECT_NE(shown[0].text.find("./sender.rls"), std::string::npos) << shown[0].text;
    EXPECT_EQ(shown[1].caption, "Warning");
    EXPECT_EQ(shown[1].text.rfind("subject.rls: 1 line cannot be read and is not shown (line 3).", 0), 0u)
        << shown[1].text;
    EXPECT_EQ(ReadFile("subject.rls.bak"), subject);
}

// A CR-only file: the version warning keeps its words and names the cause below them.
TEST_F(EditorWindowTest, TheVersionWarningNamesCrOnlyLineEnds) {
    WriteFile("subject.rls", std::string(RulesFileHeader) + "\r" + Fields({"1", "cheap", "0", "20"}) + "\r");
    BoxAnswerer boxes;
    Open();
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Warning");
    EXPECT_EQ(shown[0].text.rfind("subject.rls: File version it's incorrect, please update program or file\r\n\r\n"
                                  "line ends are CR alone (2 of them)",
                                  0),
              0u)
        << shown[0].text;
}

// The list view reads the table, so a long rule file is on show as soon as it is loaded, and a
// command on it moves every row below.
TEST_F(EditorWindowTest, ShowsALongTableAndDeletesInIt) {
    std::string bytes = RuleFile({});
    for (int i = 1; i <= 100000; ++i) {
        bytes +=
            Fields({std::to_string(i % 7 + 1), "rule " + std::to_string(i), "0", std::to_string(i % 100)}) + "\r\n";
    }
    WriteFile("subject.rls", bytes);
    Open();
    HWND grid = Control(W(), kIdGridAsunto);
    ASSERT_EQ(::SendMessageA(grid, LVM_GETITEMCOUNT, 0, 0), 100000);
    SelectRow(W(), kIdGridAsunto, 2);
    Click(W(), kIdBtnDel);
    ASSERT_EQ(::SendMessageA(grid, LVM_GETITEMCOUNT, 0, 0), 99999);
    const Rows rows = GridRows(W(), kIdGridAsunto);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"StartsWith", "rule 3", "N", "3"}));
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"IsBlank", "rule 100000", "N", "0"}));
    EXPECT_EQ(CurrentRow(W(), kIdGridAsunto), 2);
}

// Dragging the divider after the first column with the mouse: the subject grid's columns can be
// sized, the sender grid's cannot.
TEST_F(EditorWindowTest, OnlyTheSubjectColumnsCanBeSized) {
    Open();
    const struct {
        int page;
        int id;
        int width;
        int widthAfter;
    } cases[] = {{kSubjectPage, kIdGridAsunto, 90, 120}, {kSenderPage, kIdGridSender, 82, 82}};
    for (const auto& c : cases) {
        ShowPage(W(), c.page);
        HWND grid = Control(W(), c.id);
        HWND header = reinterpret_cast<HWND>(::SendMessageA(grid, LVM_GETHEADER, 0, 0));
        ASSERT_EQ(::SendMessageA(grid, LVM_GETCOLUMNWIDTH, 0, 0), c.width);
        ::SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.width - 1, 4));
        ::SendMessageA(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.width + 29, 4));
        ::SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(c.width + 29, 4));
        Pump();
        EXPECT_EQ(::SendMessageA(grid, LVM_GETCOLUMNWIDTH, 0, 0), c.widthAfter) << c.id;
    }
}

TEST_F(EditorWindowTest, TypingIntoAConditionListOpensItWhereSet) {
    Open();
    const struct {
        int page;
        int id;
        bool opens;
    } cases[] = {{kSubjectPage, kIdCmbAsunto, true},
                 {kSenderPage, kIdCmbSenderUser, true},
                 {kSenderPage, kIdCmbSenderDomain, false}};
    for (const auto& c : cases) {
        ShowPage(W(), c.page);
        HWND list = Control(W(), c.id);
        ::SetFocus(list);
        ::SendMessageA(list, WM_CHAR, 'E', 1);
        Pump();
        EXPECT_EQ(::SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0) != 0, c.opens) << c.id;
        EXPECT_EQ(WindowText(list).substr(0, 1), "E") << c.id;  // the key still chooses an item
        ::SendMessageA(list, CB_SHOWDROPDOWN, FALSE, 0);
    }
}

TEST_F(EditorWindowTest, KillLocksThePointsUntilCleared) {
    WriteFile("subject.rls", RuleFile({Fields({"1", "a", "0", "15"})}));
    Open();
    Click(W(), kIdChkAsuntoKill);
    EXPECT_EQ(Text(W(), kIdSpeAsunto), "10000");
    EXPECT_FALSE(::IsWindowEnabled(Control(W(), kIdSpeAsunto)));
    SelectRow(W(), kIdGridAsunto, 1);
    EXPECT_EQ(Text(W(), kIdSpeAsunto), "15");
    EXPECT_FALSE(::IsWindowEnabled(Control(W(), kIdSpeAsunto)));
    Click(W(), kIdChkAsuntoKill);
    EXPECT_TRUE(::IsWindowEnabled(Control(W(), kIdSpeAsunto)));
    EXPECT_EQ(Text(W(), kIdSpeAsunto), "15");
}

TEST_F(EditorWindowTest, PointsBoxFiltersTypingAndCorrectsOnLeaving) {
    Open();
    const struct {
        const char* typed;
        const char* shown;  // after the box lost the focus
    } cases[] = {{"12a3", "123"}, {"99999", "10000"}, {"-0042", "-42"}, {"1.5", "1.5"}, {"-", "-"}};
    for (const auto& c : cases) {
        Type(W(), kIdSpeAsunto, c.typed);
        ::SetFocus(Control(W(), kIdTxtAsunto));
        Pump();
        EXPECT_EQ(Text(W(), kIdSpeAsunto), c.shown) << c.typed;
    }
    // The arrows step the number within the range.
    Type(W(), kIdSpeAsunto, "9999");
    ::SendMessageA(Control(W(), kIdSpeAsunto), WM_KEYDOWN, VK_UP, 0);
    ::SendMessageA(Control(W(), kIdSpeAsunto), WM_KEYDOWN, VK_UP, 0);
    Pump();
    EXPECT_EQ(Text(W(), kIdSpeAsunto), "10000");
}

TEST_F(EditorWindowTest, FailedSaveKeepsThePreviousFilesAndSaysWhy) {
    const std::string subject = RuleFile({Fields({"1", "keep", "0", "1"})});
    const std::string sender = RuleFile({Fields({"4", "me", "4", "example.org", "0", "", "-50"})});
    WriteFile("subject.rls", subject);
    WriteFile("sender.rls", sender);
    Open();
    Choose(W(), kIdCmbAsunto, 2);
    Type(W(), kIdTxtAsunto, "new");
    Click(W(), kIdBtnAdd);
    files_.FailWritesTo("./subject.rls.tmp", 80);
    {
        BoxAnswerer boxes;
        Click(W(), kIdBtnSave);
        const auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, kApplicationTitle);
        EXPECT_EQ(shown[0].text.rfind("./subject.rls was not saved", 0), 0u) << shown[0].text;
    }
    EXPECT_EQ(ReadFile("subject.rls"), subject);
    EXPECT_EQ(ReadFile("sender.rls"), sender);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"sender.rls", "subject.rls"}));
}

TEST_F(EditorWindowTest, WindowPlaceSizeAnchorsAndTabOrder) {
    Open();
    EXPECT_EQ(WindowText(W()), kMainWindowCaption);
    char className[32] = {};
    ::GetClassNameA(W(), className, sizeof className);
    EXPECT_STREQ(className, "TfrmMain");
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageA(W(), WM_GETICON, ICON_BIG, 0)), icon_);
    ASSERT_NE(icon_, nullptr);
    RECT r;
    ::GetWindowRect(W(), &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right - r.left, r.bottom - r.top}),
              (std::vector<LONG>{192, 114, 622, 412}));
    MINMAXINFO limits{};
    ::SendMessageA(W(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 622);
    EXPECT_EQ(limits.ptMinTrackSize.y, 412);

    const auto place = [this](int id) {
        RECT c;
        ::GetWindowRect(Control(W(), id), &c);
        return c;
    };
    const RECT grid = place(kIdGridAsunto), save = place(kIdBtnSave), add = place(kIdBtnAdd),
               kill = place(kIdChkAsuntoKill);
    ::SetWindowPos(W(), nullptr, 0, 0, 722, 512, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    const RECT grid2 = place(kIdGridAsunto), save2 = place(kIdBtnSave), add2 = place(kIdBtnAdd),
               kill2 = place(kIdChkAsuntoKill);
    EXPECT_EQ(grid2.right - grid2.left, grid.right - grid.left + 100);
    EXPECT_EQ(grid2.bottom - grid2.top, grid.bottom - grid.top + 100);
    EXPECT_EQ((std::vector<LONG>{save2.left, save2.top}), (std::vector<LONG>{save.left + 100, save.top + 100}));
    EXPECT_EQ((std::vector<LONG>{kill2.left, kill2.top}), (std::vector<LONG>{kill.left, kill.top + 100}));
    EXPECT_EQ((std::vector<LONG>{add2.left, add2.top}), (std::vector<LONG>{add.left, add.top + 100}))
        << "Add keeps to the bottom, not behind the table";

    // Tab walks the window's order with the active page's controls after the page control.
    const auto walk = [this](int steps) {
        std::vector<int> ids;
        ::SetFocus(Control(W(), kIdPestanyas));
        for (int i = 0; i < steps; ++i) {
            MSG tab{::GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
            window_->PreTranslateMessage(tab);
            ids.push_back(::GetDlgCtrlID(::GetFocus()));
        }
        return ids;
    };
    EXPECT_EQ(walk(17), (std::vector<int>{kIdGridAsunto, kIdCmbAsunto, kIdTxtAsunto, kIdChkAsuntoMay, kIdSpeAsunto,
                                          kIdChkAsuntoKill, kIdBtnClose, kIdBtnSave, kIdBtnTest, kIdBtnCheck,
                                          kIdBtnImport, kIdBtnStats, kIdBtnLearn, kIdBtnAdd, kIdBtnDel, kIdBtnModify,
                                          kIdPestanyas}));
    ShowPage(W(), kSenderPage);
    EXPECT_EQ(walk(9),
              (std::vector<int>{kIdGridSender, kIdTxtSenderUser, kIdCmbSenderDomain, kIdTxtSenderDomain,
                                kIdChkSenderMay, kIdSpeSender, kIdCmbSenderUser, kIdChkSenderKill, kIdBtnClose}));
}

#ifdef TARVISK_PROBE_PATH
// Runs the stand-in for the mail client from folder (its host folder) on one message and answers
// the score it reports, or -1 when it reports none.
long ScoreWithThePlugin(const std::string& folder, const std::string& subject, const std::string& sender) {
    const std::string probe = folder + "\\plugin_probe.exe";
    if (!::CopyFileA(TARVISK_PROBE_PATH, probe.c_str(), FALSE)) {
        ADD_FAILURE() << "cannot copy " << TARVISK_PROBE_PATH;
        return -1;
    }
    DWORD exitCode = 0;
    const std::string output = tarvisk::testing::RunCapturing(
        "\"" + probe + "\" \"" TARVISK_PLUGIN_PATH "\" " + ToHex(subject) + " " + ToHex(sender), folder, exitCode);
    const size_t at = output.find("score ");
    return at == std::string::npos ? -1 : std::strtol(output.c_str() + at + 6, nullptr, 10);
}

// What the editor saves is what the plug-in scores by, points typed with a sign included.
TEST_F(EditorWindowTest, ThePluginScoresByWhatWasSaved) {
    Open();
    Choose(W(), kIdCmbAsunto, 0);
    Type(W(), kIdTxtAsunto, "cheap");
    Type(W(), kIdSpeAsunto, "30");
    Click(W(), kIdBtnModify);
    Choose(W(), kIdCmbAsunto, 1);
    Type(W(), kIdTxtAsunto, "pills");
    Type(W(), kIdSpeAsunto, "+20");
    Click(W(), kIdBtnAdd);
    ShowPage(W(), kSenderPage);
    Choose(W(), kIdCmbSenderUser, 0);
    Choose(W(), kIdCmbSenderDomain, 9);
    Type(W(), kIdTxtSenderDomain, ".biz");
    Type(W(), kIdSpeSender, "-7");
    Click(W(), kIdBtnModify);
    Click(W(), kIdBtnSave);

    const std::string folder = std::filesystem::current_path().string();
    EXPECT_EQ(ScoreWithThePlugin(folder, "Buy CHEAP pills now", "someone@offers.biz"), 43);
    EXPECT_EQ(ScoreWithThePlugin(folder, "Cheaper pillsbury", "friend@example.org"), 30);
}
#endif

// For people to look at: one picture of each tab and one of the Test dialog, taken by the script that runs this test
// with TARVISK_SCREENSHOT_DIR set. The test shows a tab, writes <tab>.ready with the window's place, and waits for the
// script's <tab>.png.
TEST_F(EditorWindowTest, Screenshots) {
    const char* folder = std::getenv("TARVISK_SCREENSHOT_DIR");
    if (folder == nullptr) {
        GTEST_SKIP() << "run by the screenshot script only";
    }
    WriteFile("subject.rls", RuleFile({Fields({"1", "viagra", "0", "50"}), Fields({"2", "FREE", "1", "30"}),
                                       Fields({"4", "[SPAM]", "1", "10000"}), Fields({"6", "", "0", "5"})}));
    WriteFile("sender.rls",
              RuleFile({Fields({"0", "", "9", ".biz", "0", "", "40"}), Fields({"13", "", "1", "mailer", "0", "", "25"}),
                        Fields({"4", "boss", "4", "example.com", "1", "", "-100"})}));
    Open();
    // Photographs the main window, and beside it the window next to it when there is one.
    const auto shoot = [&](const char* name, HWND beside = nullptr) {
        ::RedrawWindow(W(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
        const std::filesystem::path base = std::filesystem::path(folder) / name;
        // The client area: without a window manager on the test display nobody draws the frame.
        RECT r;
        ::GetClientRect(W(), &r);
        ::MapWindowPoints(W(), nullptr, reinterpret_cast<POINT*>(&r), 2);
        if (beside != nullptr) {
            RECT other;
            ::GetWindowRect(beside, &other);
            ::UnionRect(&r, &r, &other);
        }
        std::ofstream(base.string() + ".ready")
            << r.right - r.left << 'x' << r.bottom - r.top << '+' << r.left << '+' << r.top << '\n';
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(base.string() + ".png") && std::chrono::steady_clock::now() < deadline) {
            Pump();
            ::Sleep(50);
        }
        EXPECT_TRUE(std::filesystem::exists(base.string() + ".png")) << base;
    };
    SelectRow(W(), kIdGridAsunto, 2);
    shoot("subject");
    ShowPage(W(), kSenderPage);
    SelectRow(W(), kIdGridSender, 1);
    shoot("sender");
    // The Test dialog beside the Subject tab, with the rows that scored marked.
    ShowPage(W(), kSubjectPage);
    Click(W(), kIdBtnTest);
    HWND dialog = ::FindWindowA(kTestWindowClass, nullptr);
    Type(dialog, kIdTxtTestSubject, "FREE viagra");
    Type(dialog, kIdTxtTestSender, "Shop <x@shop.biz>");
    Click(dialog, kIdBtnTestScore);
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    shoot("test", dialog);
    // The Check window beside the tables, with a duplicate added but not saved.
    Click(dialog, kIdBtnTestClose);
    SelectRow(W(), kIdGridAsunto, 1);
    Click(W(), kIdBtnAdd);
    Click(W(), kIdBtnCheck);
    HWND check = ::FindWindowA(kCheckWindowClass, nullptr);
    ::RedrawWindow(check, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    shoot("check", check);
    // The Import window after a Sieve script was imported.
    Click(check, kIdBtnCheckClose);
    WriteFile("filters.sieve",
              "if header :contains \"subject\" [\"lottery\", \"winner\"] { fileinto \"Junk\"; }\n"
              "if address :domain :is \"from\" \"bulk.example\" { discard; }\n"
              "if header :contains \"to\" \"undisclosed\" { discard; }\n");
    Click(W(), kIdBtnImport);
    HWND import = ::FindWindowA(kImportWindowClass, nullptr);
    Type(import, kIdTxtImportFile, "filters.sieve");
    Click(import, kIdBtnImportRun);
    ::RedrawWindow(import, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    shoot("import", import);

    // The Learn window with its report, and the Statistics window with its rows.
    Click(import, kIdBtnImportClose);
    mail_ = editor::testing::SortedMail(60, "C:\\Mail\\junk.mbox", "C:\\Mail\\Saved");
    Click(W(), kIdBtnLearn);
    HWND learn = ::FindWindowA(kLearnWindowClass, nullptr);
    Type(learn, kIdTxtLearnSpam, "C:\\Mail\\junk.mbox");
    Type(learn, kIdTxtLearnHam, "C:\\Mail\\Saved");
    Click(learn, kIdBtnLearnRun);
    WaitForWork(learn, kIdBtnLearnRun);
    ::RedrawWindow(learn, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    shoot("learn", learn);
    Click(learn, kIdBtnLearnClose);
    Click(W(), kIdBtnStats);
    HWND stats = ::FindWindowA(kStatsWindowClass, nullptr);
    Type(stats, kIdTxtStatsInputs, "C:\\Mail\\junk.mbox\r\nC:\\Mail\\Saved");
    Click(stats, kIdBtnStatsRun);
    WaitForWork(stats, kIdBtnStatsRun);
    ::RedrawWindow(stats, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    shoot("stats", stats);
}

}  // namespace
}  // namespace tarvisk::editor::win32::testing
