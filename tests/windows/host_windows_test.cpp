// tarvisk-host.exe as a Windows user runs it: from a client folder of its own (the program, its
// DLLs, the plug-in and the rules), on mail in folders named in any script, on paths longer than
// MAX_PATH, beside files that another program has locked; its command line is UTF-16 and what it
// writes to a pipe is UTF-8.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/WinTestTools.h"

namespace tarvisk::wintest {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string Utf8(const std::wstring& text) {
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

// \\?\ lets the test itself make and remove paths beyond MAX_PATH.
std::wstring Long(const fs::path& path) {
    return L"\\\\?\\" + path.wstring();
}

// Removes a folder and everything in it through \\?\ paths, which std::filesystem cannot remove
// beyond MAX_PATH.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring path = folder + L"\\" + name;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                RemoveTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(fs::path(Long(path)), std::ios::binary) << bytes;
}

std::string Message(const std::string& subject) {
    return "From: Ana <ana@example.org>\r\nSubject: " + subject + "\r\n\r\nBody.\r\n";
}

using HostRun = testing::ChildRun;

class WindowsHost : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root_ = fs::path(temp) /
                (L"tarvisk-host-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount()));
        fs::create_directories(root_ / L"client");
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(TARVISK_CLIENT_DIR))) {
            const std::wstring name = entry.path().filename().wstring();
            if (name.ends_with(L".exe") || name.ends_with(L".dll") || name.ends_with(L".TBP") ||
                name.ends_with(L".rls")) {
                fs::copy_file(entry.path(), root_ / L"client" / name);
            }
        }
    }
    void TearDown() override { RemoveTree(Long(root_)); }

    // Runs the host with a UTF-16 command line, standard output into a pipe, standard error into a
    // file.
    HostRun Run(const std::wstring& arguments) const {
        return testing::RunChild(L"\"" + (root_ / L"client" / L"tarvisk-host.exe").wstring() + L"\" " + arguments,
                                 (root_ / L"client").wstring(), (root_ / L"stderr.txt").wstring());
    }

    static std::wstring Quoted(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

    fs::path root_;
};

// Folders named in Latin, Cyrillic and Greek script, a subject and a display name outside ASCII
// given on the command line: all reach the host, and its rows come out in UTF-8.
TEST_F(WindowsHost, ReadsFoldersInAnyScriptAndWritesUtf8) {
    const fs::path spanish = root_ / L"Correo Jos\u00e9";
    const fs::path russian = root_ / L"\u041f\u043e\u0447\u0442\u0430 \u03b1";
    fs::create_directories(spanish);
    fs::create_directories(russian);
    WriteFile(spanish / L"1.eml", Message("=?UTF-8?Q?Caf=C3=A9_ma=C3=B1ana?="));
    WriteFile(russian / L"\u043f\u0438\u0441\u044c\u043c\u043e.eml", Message("Hello"));
    WriteFile(russian / L"notes.txt", "not mail");
    const HostRun run = Run(Quoted(spanish) + L" " + Quoted(russian) +
                            L" --subject \"Gr\u00fc\u00dfe \u2615\" --sender \"J\u00fcrgen <j@example.de>\"");
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_THAT(run.output, HasSubstr("Caf\xC3\xA9 ma\xC3\xB1"
                                      "ana"));
    EXPECT_THAT(run.output, HasSubstr("Hello"));
    // The command line's text is converted to Windows-1252, as the client hands it over: the cup
    // has no place there.
    EXPECT_THAT(run.output, HasSubstr("J\xC3\xBCrgen <j@example.de>"));
    EXPECT_THAT(run.output, HasSubstr("Gr\xC3\xBC\xC3\x9F"
                                      "e ?"));
    EXPECT_THAT(run.output, HasSubstr("3 messages scored"));
    EXPECT_EQ(run.output.find('\r'), std::string::npos) << "line ends as on Linux";
}

TEST_F(WindowsHost, ReadsMailBeyondMaxPath) {
    fs::path deep = root_;
    while (deep.wstring().size() < MAX_PATH + 40) {
        deep /= L"a-folder-of-saved-mail";
    }
    std::error_code error;
    fs::create_directories(Long(deep), error);
    ASSERT_FALSE(error) << error.message();
    WriteFile(deep / L"deep.eml", Message("from deep down"));
    const HostRun run = Run(Quoted(deep) + L" " + Quoted(deep / L"deep.eml"));
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_THAT(run.output, HasSubstr("2 messages scored"));
}

// A file that another program holds locked is named with the system's reason and skipped; the
// rest is scored.
TEST_F(WindowsHost, NamesALockedFileAndScoresTheRest) {
    const fs::path folder = root_ / L"saved";
    fs::create_directories(folder);
    WriteFile(folder / L"1.eml", Message("first"));
    WriteFile(folder / L"2.eml", Message("locked"));
    WriteFile(folder / L"3.eml", Message("third"));
    const HANDLE lock = CreateFileW((folder / L"2.eml").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    const HostRun run = Run(Quoted(folder));
    CloseHandle(lock);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_THAT(run.errors, HasSubstr(Utf8((folder / L"2.eml").wstring()) + ": cannot be opened: "));
    EXPECT_THAT(run.output, HasSubstr("2 messages scored, 1 skipped (1 unreadable)"));
}

// --learn's rule folders in other scripts: the current rules read from one whose name the ANSI
// code page cannot hold, the proposal written into a new one that the learn makes; the output
// names both in UTF-8, with backslashes.
TEST_F(WindowsHost, LearnsBetweenRuleFoldersNamedBeyondAscii) {
    const fs::path rules = root_ / L"Reglas \u03a9\u03bc\u03ad\u03b3\u03b1";
    const fs::path out = root_ / L"\u041f\u0440\u0435\u0434\u043b\u043e\u0436\u0435\u043d\u0438\u0435 Jos\u00e9";
    const fs::path spam = root_ / L"spam";
    const fs::path ham = root_ / L"ham";
    for (const fs::path& folder : {rules, spam, ham}) {
        fs::create_directories(folder);
    }
    fs::copy_file(root_ / L"client" / L"subject.rls", rules / L"subject.rls");
    fs::copy_file(root_ / L"client" / L"sender.rls", rules / L"sender.rls");
    for (int i = 0; i < 4; ++i) {
        WriteFile(spam / (std::to_wstring(i) + L".eml"), Message("CHEAP PILLS now " + std::to_string(i)));
        WriteFile(ham / (std::to_wstring(i) + L".eml"), Message("Minutes of meeting " + std::to_string(i)));
    }
    const HostRun run = Run(L"--learn --rules " + Quoted(rules) + L" --out " + Quoted(out) + L" --spam " +
                            Quoted(spam) + L" --ham " + Quoted(ham));
    EXPECT_EQ(run.exitCode, 0u) << run.output << run.errors;
    std::ifstream written(out / L"subject.rls", std::ios::binary);
    const std::string subject((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    std::ifstream example(rules / L"subject.rls", std::ios::binary);
    std::string firstRules;
    std::getline(example, firstRules);  // the header
    std::getline(example, firstRules);
    EXPECT_THAT(subject, HasSubstr(firstRules)) << "the current rules come first";
    EXPECT_TRUE(fs::exists(out / L"sender.rls"));
    EXPECT_THAT(run.output, HasSubstr("Current rules in " + Utf8(rules.wstring()) + "\\: "));
    EXPECT_THAT(run.output, HasSubstr("Wrote " + Utf8((out / L"subject.rls").wstring()) + " and " +
                                      Utf8((out / L"sender.rls").wstring()) + " "));
}

// A client folder named beyond the code page: the plug-in finds its rules there, and what the host
// says of the folder (the log that cannot be written, --stats' rules) comes in UTF-8.
TEST_F(WindowsHost, RunsInAClientFolderNamedBeyondTheCodePage) {
    const fs::path client = root_ / L"T\u00e5rvisk \u041a\u043b\u0438\u0435\u043d\u0442";
    fs::rename(root_ / L"client", client);
    const auto run = [&](const std::wstring& arguments) {
        return testing::RunChild(L"\"" + (client / L"tarvisk-host.exe").wstring() + L"\" " + arguments,
                                 client.wstring(), (root_ / L"stderr.txt").wstring());
    };
    const std::wstring message = L"--subject \"YOU ARE A WINNER!!!\" --sender \"claims@lucky-draw.xyz\"";
    const HostRun scored = run(message);
    EXPECT_EQ(scored.exitCode, 0u) << scored.errors;
    EXPECT_THAT(scored.output, HasSubstr("   115  claims@lucky-draw.xyz "));
    EXPECT_TRUE(fs::is_regular_file(client / L"Tarvisk.log"));

    const HostRun stats = run(L"--stats --rules " + Quoted(client) + L" " + message);
    EXPECT_THAT(stats.output, HasSubstr(Utf8(client.wstring()) + "\\"));

    fs::remove(client / L"Tarvisk.log");
    fs::create_directory(client / L"Tarvisk.log");
    const HostRun unlogged = run(message);
    EXPECT_EQ(unlogged.exitCode, 1u);
    EXPECT_THAT(unlogged.errors, HasSubstr(Utf8((client / L"Tarvisk.log").wstring()) + " cannot be written"));
}

// A folder that is there and yet takes no new file (under Wine, one of /sys, which Windows' own
// test of a folder calls writable) is refused for --out and --folds before any mail or rule file
// is read.
TEST_F(WindowsHost, RefusesAFolderThatCannotBeWrittenBeforeReading) {
    const std::wstring learn =
        L"--learn --spam " + Quoted(root_ / L"missing") + L" --ham " + Quoted(root_ / L"missing");
    const struct {
        std::wstring arguments;
        const char* complaint;
    } cases[] = {
        {learn + L" --out Z:\\sys\\kernel", "--out Z:\\sys\\kernel cannot be written: "},
        {L"--import " + Quoted(root_ / L"missing.sieve") + L" --out Z:\\sys\\kernel",
         "--out Z:\\sys\\kernel cannot be written: "},
        {learn + L" --out " + Quoted(root_ / L"out") + L" --folds Z:\\sys\\kernel\\folds.tsv",
         "--folds Z:\\sys\\kernel\\folds.tsv cannot be written (in Z:\\sys\\kernel): "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.arguments));
        const HostRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_THAT(run.errors, HasSubstr(c.complaint));
        EXPECT_THAT(run.errors, ::testing::Not(HasSubstr("missing"))) << "mail or rules read first";
    }
}

// The plug-in's message boxes are caught and reported at the end, as on Linux, instead of
// stopping the run.
TEST_F(WindowsHost, ReportsThePluginsDialogsInsteadOfShowingThem) {
    fs::remove(root_ / L"client" / L"sender.rls");
    const HostRun run = Run(L"--subject hello --sender a@example.org");
    EXPECT_THAT(run.output + run.errors, HasSubstr("warning (1 message): "));
    EXPECT_THAT(run.output + run.errors, HasSubstr("sender.rls"));
}

}  // namespace
}  // namespace tarvisk::wintest
