// TarviskGui.exe as a user starts it: in a folder of its own, with its version resource.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "editor/uMain.h"
#include "editor/win32/ControlIds.h"
#include "editor/win32/Win32.h"
#include "generated/TarviskVersion.h"
#include "rules/RuleFormat.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/win32/WindowDriver.h"
#include "tests/support/WinTestTools.h"

namespace tarvisk::editor::win32::testing {
namespace {

// TARVISK_GUI_PATH comes from the build: the program's place as a Wine path.
const char* const kProgram = TARVISK_GUI_PATH;

using tarvisk::testing::VersionString;

// Checks the built program from outside, first its version resource and then a whole run as a
// child process. The run shares nothing with the test but the current folder and window messages:
// the test waits for the main window to appear, reads its captions and the rule files, then
// presses Close and waits for the process to end.
TEST(EditorProgramTest, VersionResource) {
    const std::vector<char> info = tarvisk::testing::VersionInfoOf(kProgram);
    ASSERT_FALSE(info.empty()) << kProgram;

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The pointer returned leads into info's own buffer, so info has to outlive its use; the same
    // goes for translation below.
    ASSERT_TRUE(::VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, tarvisk::testing::kVersionHigh);
    EXPECT_EQ(fixed->dwFileVersionLS, tarvisk::testing::kVersionLow);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    WORD* translation = nullptr;
    ASSERT_TRUE(
        ::VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    // The length is in bytes: 4 covers the two WORDs read next, language and code page.
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0C0A);
    EXPECT_EQ(translation[1], 1252);

    EXPECT_EQ(VersionString(info, "FileVersion"), TARVISK_EDITOR_FILE_VERSION_TEXT);
    EXPECT_EQ(VersionString(info, "ProductVersion"), TARVISK_PRODUCT_VERSION_TEXT);
    // VersionString gives nullopt for a string the resource lacks, which differs from one that is
    // present but empty.
    for (const char* absent : {"CompanyName", "FileDescription", "ProductName"}) {
        EXPECT_EQ(VersionString(info, absent), std::nullopt) << absent;
    }
}

using EditorProgramRunTest = editor::testing::EditorTest;

// Started in an empty folder, the program creates both files and shows its window under the
// application title; Close ends it without touching the files again.
TEST_F(EditorProgramRunTest, StartsInItsFolderAndClosesWithoutSaving) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Quoted so that a path with spaces stays one argument, and kept in a std::string because
    // CreateProcessA takes a writable pointer.
    std::string commandLine = std::string("\"") + kProgram + "\"";
    // The null directory argument starts the child in the test's current folder, where ReadFile
    // and WriteFile then find its rule files.
    ASSERT_TRUE(::CreateProcessA(kProgram, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &process))
        << ::GetLastError();

    HWND window = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (window == nullptr && std::chrono::steady_clock::now() < deadline) {
        // Matched by process id as well as class. The window counts only once visible, so the loop
        // asks again every 50 ms for up to 60 seconds.
        window = TopLevelWindow(kMainWindowClass, process.dwProcessId);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(window, nullptr);
    ::WaitForInputIdle(process.hProcess, 10000);
    EXPECT_EQ(WindowText(window), kMainWindowCaption);
    // The application title belongs to a separate window that owns the main one.
    HWND application = ::GetWindow(window, GW_OWNER);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(WindowText(application), kApplicationTitle);
    EXPECT_EQ(ReadFile("subject.rls"), editor::testing::RuleFile({}));
    EXPECT_EQ(ReadFile("sender.rls"), editor::testing::RuleFile({}));

    // Changed after the program has loaded the file, so a save on closing would overwrite this
    // text and show up in the last comparison.
    WriteFile("subject.rls", "changed behind the editor's back");
    ::PostMessageA(::GetDlgItem(window, kIdBtnClose), BM_CLICK, 0, 0);
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    // Starts at 1 so that a failed query can't pass for a clean exit.
    DWORD exitCode = 1;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ReadFile("subject.rls"), "changed behind the editor's back");
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}

}  // namespace
}  // namespace tarvisk::editor::win32::testing
