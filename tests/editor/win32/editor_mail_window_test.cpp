// The Learn and Statistics windows of the program's own build, reading real mail files with the
// editor's mail reader, against tarvisk-host.exe --learn and --stats --rules run as a child on the
// same mail and the rules in the folder: the same report, and after Add proposed rules and Save the
// same rule files as --learn writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "editor/win32/ImportDialog.h"
#include "editor/win32/LearnDialog.h"
#include "editor/win32/StatsDialog.h"
#include "mail/MailFiles.h"
#include "tests/editor/CommandLineText.h"
#include "tests/editor/win32/MainWindowTest.h"
#include "tests/support/WinTestTools.h"

namespace tarvisk::editor::win32::testing {
namespace {

using editor::testing::CommandLineText;
using editor::testing::Fields;
using editor::testing::RuleFile;
using editor::testing::WithoutProgramName;
using tarvisk::testing::ChildRun;
using ::testing::HasSubstr;

// The trailing separator lets a test append a file name directly.
const std::string kMail = std::string(TARVISK_MAIL_FIXTURES) + "\\learn\\";
const std::string kNotMail = std::string(TARVISK_MAIL_FIXTURES) + "\\not-mail.eml";

// Runs the host in the current folder; its standard error, each line without the program's name in
// front, as the windows give it.
ChildRun Host(const std::string& arguments) {
    // The quotes keep a host path with spaces as one argument. The line is widened character by
    // character, which is right only while the path and the arguments are ASCII.
    const std::string line = "\"" + std::string(TARVISK_HOST_PATH) + "\" " + arguments;
    ChildRun run = tarvisk::testing::RunChild(std::wstring(line.begin(), line.end()), {}, L"stderr.txt");  // ASCII
    run.errors = WithoutProgramName(run.errors);
    return run;
}

class MailWindowsTest : public MainWindowOver<mail::MailFiles> {
  protected:
    // The rule files are written before Open so that the window and the host start from the same
    // rules: two for subjects, none for senders.
    void SetUp() override {
        MainWindowOver::SetUp();
        WriteFile("subject.rls", RuleFile({Fields({"1", "cruise", "0", "15"}), Fields({"6", "", "0", "30"})}));
        WriteFile("sender.rls", RuleFile({}));
        Open();
    }
};

TEST_F(MailWindowsTest, LearnGivesTheCommandLinesReportAndRules) {
    // The host runs before the window changes anything, so both learn against the same starting
    // rules. Its files go to the cli folder, which leaves the ones in the current folder for the
    // window to save.
    const ChildRun cli = Host("--learn --rules . --spam " + kMail + "spam.mbox --ham " + kMail +
                              "ham.mbox --max-ham-rate 0.5 --out cli");
    ASSERT_EQ(cli.exitCode, 0u) << cli.errors;

    Click(W(), kIdBtnLearn);
    HWND learn = ::FindWindowA(kLearnWindowClass, nullptr);
    ASSERT_NE(learn, nullptr);
    Type(learn, kIdTxtLearnSpam, kMail + "spam.mbox");
    Type(learn, kIdTxtLearnHam, kMail + "ham.mbox");
    Type(learn, kIdTxtLearnHamShare, "0.5");
    Click(learn, kIdBtnLearnRun);
    // The run goes on after the click, so the report and the Add button can be read only once it
    // has ended.
    WaitForWork(learn, kIdBtnLearnRun);
    ASSERT_TRUE(::IsWindowEnabled(Control(learn, kIdBtnLearnAdd))) << Text(learn, kIdTxtLearnStatus);

    // The report from its first line after the current rules' to the last proposed rule.
    const std::string body = "\n\n";
    // The offset skips both line ends. With "Rules\n\nBody\nWrote x" the blank line is found at 5
    // and the body starts at 7.
    const size_t cliStart = cli.output.find(body) + 2;
    // The last "\nWrote " ends the body, at 11 in that example, so the length is 11 - 7 = 4 and
    // "Body" is left. Those closing lines tell of files the host wrote, which the window has not
    // done at this point.
    const std::string cliBody = cli.output.substr(cliStart, cli.output.rfind("\nWrote ") - cliStart);
    const std::string windowText = CommandLineText(Text(learn, kIdTxtLearnReport));
    EXPECT_EQ(windowText.substr(windowText.find(body) + 2), cliBody);
    // Equality alone would also hold for two reports that propose nothing.
    EXPECT_THAT(windowText, HasSubstr("Proposed rules: "));

    Click(learn, kIdBtnLearnAdd);
    Click(W(), kIdBtnSave);
    // Whole files are compared, so the rules that were there before and the order of the rows
    // count as much as the new rules.
    EXPECT_EQ(ReadFile("subject.rls"), ReadFile("cli\\subject.rls"));
    EXPECT_EQ(ReadFile("sender.rls"), ReadFile("cli\\sender.rls"));
}

TEST_F(MailWindowsTest, LearnReportsBadInputAsTheCommandLineDoes) {
    // The spam input is good and both ham inputs are bad, each in its own way: one does not exist,
    // the other is a file that holds no mail.
    const ChildRun cli =
        Host("--learn --rules . --spam " + kMail + "spam.mbox --ham missing-folder " + kNotMail + " --out cli");
    EXPECT_EQ(cli.exitCode, 1u);

    Click(W(), kIdBtnLearn);
    HWND learn = ::FindWindowA(kLearnWindowClass, nullptr);
    ASSERT_NE(learn, nullptr);
    Type(learn, kIdTxtLearnSpam, kMail + "spam.mbox");
    // The box takes one input per line where the command line separates them by spaces.
    Type(learn, kIdTxtLearnHam, "missing-folder\r\n" + kNotMail);
    Click(learn, kIdBtnLearnRun);
    WaitForWork(learn, kIdBtnLearnRun);
    EXPECT_EQ(CommandLineText(Text(learn, kIdTxtLearnReport)), cli.errors);
    // Checked on the host's text only, since the equality above carries it over to the window.
    EXPECT_THAT(cli.errors, HasSubstr("no mail header in it"));
    EXPECT_FALSE(::IsWindowEnabled(Control(learn, kIdBtnLearnAdd)));
}

TEST_F(MailWindowsTest, StatisticsGiveTheCommandLinesLines) {
    // The same four inputs and threshold go to the window below, in the same order.
    const ChildRun cli =
        Host("--stats --threshold 50 --rules . " + kMail + "spam.mbox " + kMail + "ham.mbox missing.mbox " + kNotMail);

    Click(W(), kIdBtnStats);
    HWND stats = ::FindWindowA(kStatsWindowClass, nullptr);
    ASSERT_NE(stats, nullptr);
    Type(stats, kIdTxtStatsInputs, kMail + "spam.mbox\r\n" + kMail + "ham.mbox\r\nmissing.mbox\r\n" + kNotMail);
    Type(stats, kIdTxtStatsThreshold, "50");
    Click(stats, kIdBtnStatsRun);
    WaitForWork(stats, kIdBtnStatsRun);
    HWND list = Control(stats, kIdLstStats);
    std::string windowText;
    // Each list row stands for one line of the host's output, so a line end is put back after
    // each.
    for (const std::string& item : ListItems(list)) {
        windowText += CommandLineText(item) + "\n";
    }
    // The host's first line has no row in the list and is cut off: "Head\nA\nB\n" has its first
    // line end at 4, and the text from 5 on is "A\nB\n".
    EXPECT_EQ(windowText, cli.output.substr(cli.output.find('\n') + 1));
    EXPECT_THAT(windowText, HasSubstr("skipped (1 not a mail message, 1 missing)"));
    EXPECT_EQ(CommandLineText(Text(stats, kIdTxtStatsStatus)), cli.errors);
}

// Folders named with letters beyond ASCII, and beyond the ANSI code page: the boxes hand the
// reader the paths as typed, and the Import window opens its file by such a path too.
TEST_F(MailWindowsTest, ReadFoldersNamedInAnyScript) {
    // In a Western code page the first name would survive a trip through narrow text and the
    // second would not, so the pair tells the two cases apart.
    const std::wstring spanish = L"Correo Jos\u00e9";
    const std::wstring russian = L"\u041f\u043e\u0447\u0442\u0430";
    for (const std::wstring& folder : {spanish, russian}) {
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    }
    const std::wstring mail(kMail.begin(), kMail.end());  // ASCII
    ASSERT_TRUE(::CopyFileW((mail + L"spam.mbox").c_str(), (spanish + L"\\spam.mbox").c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW((mail + L"ham.mbox").c_str(), (russian + L"\\ham.mbox").c_str(), FALSE));

    Click(W(), kIdBtnLearn);
    HWND learn = ::FindWindowA(kLearnWindowClass, nullptr);
    // The paths are set with the wide call, as Type is given narrow text elsewhere.
    ASSERT_NE(learn, nullptr);
    ::SetWindowTextW(Control(learn, kIdTxtLearnSpam), (spanish + L"\\spam.mbox").c_str());
    ::SetWindowTextW(Control(learn, kIdTxtLearnHam), (russian + L"\\ham.mbox").c_str());
    Type(learn, kIdTxtLearnHamShare, "0.5");
    Click(learn, kIdBtnLearnRun);
    WaitForWork(learn, kIdBtnLearnRun);
    // Input errors appear in this same box, so the opening words show that the run got as far as
    // learning.
    EXPECT_THAT(Text(learn, kIdTxtLearnReport), ::testing::StartsWith("Learning from "));
    EXPECT_TRUE(::IsWindowEnabled(Control(learn, kIdBtnLearnAdd))) << Text(learn, kIdTxtLearnReport);

    Click(W(), kIdBtnStats);
    HWND stats = ::FindWindowA(kStatsWindowClass, nullptr);
    ASSERT_NE(stats, nullptr);
    ::SetWindowTextW(Control(stats, kIdTxtStatsInputs),
                     (spanish + L"\\spam.mbox\r\n" + russian + L"\\ham.mbox").c_str());
    Click(stats, kIdBtnStatsRun);
    WaitForWork(stats, kIdBtnStatsRun);
    EXPECT_EQ(Text(stats, kIdTxtStatsStatus), "Every message was read.");

    const std::wstring prefs = russian + L"\\pr\u00e9f\u00e9rences";
    // The file is opened without sharing, so the handle has to be closed before the Import window
    // can read it.
    const HANDLE file = ::CreateFileW(prefs.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    const std::string script = "if header :contains \"subject\" \"lottery\" { discard; }\n";
    DWORD written = 0;
    ::WriteFile(file, script.data(), static_cast<DWORD>(script.size()), &written, nullptr);
    ::CloseHandle(file);
    Click(W(), kIdBtnImport);
    HWND import = ::FindWindowA(kImportWindowClass, nullptr);
    ASSERT_NE(import, nullptr);
    ::SetWindowTextW(Control(import, kIdTxtImportFile), prefs.c_str());
    // Unlike Learn and Statistics there is no wait here: the result is expected by the time Click
    // returns.
    Click(import, kIdBtnImportRun);
    // The expected text is narrow, with \xE9 for the accented letter. The literal is split because
    // a hex escape takes every hex digit that follows, and the "f" would become part of it.
    EXPECT_THAT(Text(import, kIdTxtImportResult), HasSubstr("pr\xE9"
                                                            "f\xE9rences (Sieve script): 1 rule converted"));
}

}  // namespace
}  // namespace tarvisk::editor::win32::testing
