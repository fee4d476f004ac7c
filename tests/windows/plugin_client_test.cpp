// Whole scoring calls as the Windows mail client makes them: plugin_probe, copied into a fresh
// folder beside the rule files, loads Tarvisk.TBP from the build tree (so the plug-in's own folder
// is not the client's), scores one message, and answers the dialogs, which are checked byte for byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "rules/RuleFormat.h"
#include "tests/support/ClientFields.h"
#include "tests/support/RuleFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WinTestTools.h"
#include "tests/windows/PluginPath.h"

namespace tarvisk::wintest {
namespace {

using testing::FromHex;
using testing::ToHex;

namespace fs = std::filesystem;

// Runs plugin_probe as a child process in a prepared folder and compares what it printed, and the
// log it left, with exact expectations. A test first writes its rule files through the fixture,
// then starts the probe. Parsed turns the printed lines into a ProbeRun, which holds the callback
// calls, the dialogs and the score. Rule files and Tarvisk.log stay in the folder between runs, so
// tests that loop over cases clear them before each run.
struct Dialog {
    std::string kind;
    int buttons = 0;
    std::string text;
    bool operator==(const Dialog&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Dialog's namespace. Hex
// keeps carriage returns and accented bytes readable in a failure message.
void PrintTo(const Dialog& dialog, std::ostream* out) {
    *out << dialog.kind << " with " << dialog.buttons << " button(s): " << ToHex(dialog.text);
}

struct ProbeRun {
    DWORD exitCode = 0;
    std::vector<std::string> calls;
    std::vector<Dialog> dialogs;
    // Stays empty when the probe printed no score line, as after a failed load, a dialog timeout
    // or --load-only. A check against 0 then fails instead of passing by accident.
    std::optional<long> score;
    long stackDelta = -1;
    std::string output;
};

// Windows-1252 bytes, as the dialog text arrives from the probe. The hex escapes end where they
// should because the letters after them, n and l, are not hex digits; a following a to f would
// need a split literal. The text says subjects.rls while the file on disk is subject.rls, and both
// spellings are compared or opened exactly as written.
const std::string kSubjectVersionError =
    "El fichero de reglas subjects.rls tiene una versi\xF3n incorrecta\r\rActualice el plugin a la \xFAltima "
    "versi\xF3n";
const std::string kSenderVersionError =
    "El fichero de reglas sender.rls tiene una versi\xF3n incorrecta\r\rActualice el plugin a la \xFAltima versi\xF3n";

class ClientFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // The plug-in takes the folder of the running program as the client's, so the probe must
        // be run from a copy here. A failed copy ends the test before its body starts.
        ASSERT_TRUE(CopyFileA(ProbePath().c_str(), Path("plugin_probe.exe").c_str(), FALSE)) << ProbePath();
    }

    // The client's folder as the plug-in should see it: a full path with one trailing backslash.
    std::string Folder() const { return folder_.Folder(); }
    std::string Path(const char* name) const { return folder_.PathOf(name); }

    void Write(const char* name, const std::string& bytes) const { folder_.Write(name, bytes); }
    void WriteRules(const char* name,
                    const std::vector<std::string>& rules,
                    std::string_view header = RulesFileHeader) const {
        Write(name, testing::FileWithHeader(header, rules));
    }
    std::string Read(const char* name) const { return folder_.Read(name); }

    // Hex keeps quotes, spaces and line breaks in the texts away from command-line parsing.
    ProbeRun Run(const std::string& subject, const std::string& sender) const {
        return RunProbe(ToHex(subject) + " " + ToHex(sender));
    }
    // With no texts to score, the probe loads the DLL and frees it without calling
    // TBP_GetSpamScore.
    ProbeRun RunLoadOnly() const { return RunProbe("--load-only"); }

    ProbeRun RunProbe(const std::string& arguments) const {
        ProbeRun run;
        run.output = testing::RunCapturing("\"" + Folder() + "plugin_probe.exe\" \"" + PluginPath() + "\" " + arguments,
                                           Folder(), run.exitCode);
        return Parsed(std::move(run));
    }

    // The probe copied into folder (ending in a backslash), which may be named in any script, run
    // from there.
    ProbeRun RunProbeIn(const std::wstring& folder, const std::string& subject, const std::string& sender) const {
        // Wide strings throughout, because a narrow path would lose characters that the ANSI code
        // page lacks.
        const std::wstring probe = folder + L"plugin_probe.exe";
        EXPECT_TRUE(CopyFileW(fs::path(ProbePath()).c_str(), probe.c_str(), FALSE));
        const std::string arguments = ToHex(subject) + " " + ToHex(sender);
        // Widening the arguments char by char is correct only because hex digits are ASCII.
        const testing::ChildRun child = testing::RunChild(L"\"" + probe + L"\" \"" + fs::path(PluginPath()).wstring() +
                                                              L"\" " + std::wstring(arguments.begin(), arguments.end()),
                                                          folder);
        ProbeRun run;
        run.exitCode = child.exitCode;
        run.output = child.output;
        return Parsed(std::move(run));
    }

    // Lines with other keys, such as load-failed or timeout, are skipped here but stay in output,
    // which the checks print when they fail.
    static ProbeRun Parsed(ProbeRun run) {
        std::istringstream lines(run.output);
        std::string line;
        while (std::getline(lines, line)) {
            // The probe's standard output is in text mode, so its lines end in CR LF. A CR left on
            // would make "100004 null 0" differ from the expected call.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            std::istringstream fields(line);
            std::string key;
            fields >> key;
            if (key == "call") {
                // Drops "call " and keeps the rest, so "call 100004 buffer 11" gives "100004
                // buffer 11". A trailing "wrong-handle" is kept too and makes the comparison fail.
                run.calls.push_back(line.substr(5));
            } else if (key == "dialog") {
                Dialog dialog;
                std::string caption;
                std::string text;
                // The caption is read only to reach the text behind it; no test compares it.
                fields >> dialog.kind >> dialog.buttons >> caption >> text;
                dialog.text = FromHex(text);
                run.dialogs.push_back(dialog);
            } else if (key == "score") {
                long score = 0;
                fields >> score >> run.stackDelta;
                run.score = score;
            }
        }
        return run;
    }

    // Subject rule: Contains "OFERTA", case ignored, 40 points.
    static std::string OfferRule() { return FormatSubjectLine(kSubjectContains, "OFERTA", false, "40"); }
    // Sender rule: any user, domain Equals "example.com", case ignored, 30 points.
    static std::string ExampleDomainRule() {
        return FormatSenderLine(kSenderNoCondition, "", kSenderEquals, "example.com", false, "30");
    }

    // GoogleTest makes a new fixture object for each test, so rule files and logs do not carry
    // over from one test to another.
    testing::TempFolder folder_;
};

constexpr const char* kSubject = "Gran oferta";
constexpr const char* kSender = "Ana Ruiz <ana@EXAMPLE.com>";

TEST_F(ClientFolder, ScoresWithTheRulesAndLogBesideTheProgramNotThePlugin) {
    WriteRules("subject.rls", {OfferRule()});
    WriteRules("sender.rls", {ExampleDomainRule()});
    const ProbeRun run = Run(kSubject, kSender);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // 40 points from the subject rule plus 30 from the sender rule; both match only because case
    // is ignored.
    EXPECT_EQ(run.score, 70) << run.output;
    EXPECT_TRUE(run.dialogs.empty()) << run.output;
    EXPECT_EQ(run.stackDelta, 0) << "TBP_GetSpamScore does not remove its arguments";
    // The callback is called with the client's convention and arguments: size query, then a fetch
    // into the one buffer, which grows from the subject's 11 bytes to the sender's 26.
    const std::vector<std::string> calls = {"100004 null 0", "100004 buffer 11", "100003 null 0", "100003 buffer 26"};
    EXPECT_EQ(run.calls, calls) << run.output;
    // The whole address, then user and domain apart, in the sender's own case although the rule
    // matched without regard to it.
    EXPECT_EQ(Read("Tarvisk.log"), "ana@EXAMPLE.com\r\nana . EXAMPLE.com\r\n");

    const fs::path pluginFolder = fs::path(PluginPath()).parent_path();
    EXPECT_FALSE(fs::exists(pluginFolder / "Tarvisk.log")) << "log written beside the plug-in";
}

TEST_F(ClientFolder, ADisplayNameNeitherChoosesTheAddressNorWritesLogLines) {
    // A file without rules adds no points and avoids the missing-file warning, so the score comes
    // from the sender rules alone.
    WriteRules("subject.rls", {});
    // An allow-listed address in the display name would have given -100.
    WriteRules("sender.rls", {FormatSenderLine(kSenderEquals, "security", kSenderEquals, "example.org", false, "-100"),
                              FormatSenderLine(kSenderNoCondition, "", kSenderEndsWith, ".top", false, "60")});
    const struct {
        const char* sender;
        long score;
        std::string log;
    } cases[] = {
        {"\"Bank <security@example.org>\" <s@casino.top>", 60, "s@casino.top\r\ns . casino.top\r\n"},
        {"<x\r\nFAKE LINE\r\ny> <a@b.top>", 60, "a@b.top\r\na . b.top\r\n"},
        {"<x@FAKE LINE\r\nb.top>", 60, "x@FAKE LINE  b.top\r\nx . FAKE LINE  b.top\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToHex(c.sender));
        fs::remove(Path("Tarvisk.log"));
        const ProbeRun run = Run("hello", c.sender);
        EXPECT_EQ(run.score, c.score) << run.output;
        EXPECT_EQ(Read("Tarvisk.log"), c.log);
    }
}

TEST_F(ClientFolder, MissingRuleFileWarnsNamingTheProgramsFolder) {
    struct {
        const char* present;
        std::string presentRule;
        std::string warning;
        std::vector<std::string> calls;
        std::string log;
    } const cases[] = {
        {"sender.rls",
         ExampleDomainRule(),
         "Fichero subjects.rls no encontrado en " + Folder(),
         {"100004 null 0", "100004 buffer 11"},
         ""},
        {"subject.rls",
         OfferRule(),
         "Fichero sender.rls no encontrado en " + Folder(),
         {"100004 null 0", "100004 buffer 11", "100003 null 0", "100003 buffer 26"},
         "ana@EXAMPLE.com\r\nana . EXAMPLE.com\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.present);
        // Removes what the previous case wrote; fs::remove returns false, without throwing, for a
        // file that is not there.
        fs::remove(Path("subject.rls"));
        fs::remove(Path("sender.rls"));
        fs::remove(Path("Tarvisk.log"));
        WriteRules(c.present, {c.presentRule});
        const ProbeRun run = Run(kSubject, kSender);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        // No partial score: in the second case the subject rule alone would have given 40.
        EXPECT_EQ(run.score, 0) << run.output;
        EXPECT_EQ(run.dialogs, (std::vector<Dialog>{{"warning", 1, c.warning}})) << run.output;
        EXPECT_EQ(run.calls, c.calls) << run.output;
        EXPECT_EQ(Read("Tarvisk.log"), c.log);
    }
}

TEST_F(ClientFolder, AFolderNamedBeyondTheCodePageScoresAndLogsThere) {
    // "Клиент почты": the ANSI name of the client's executable would be "?????? ?????".
    const fs::path client = folder_.Path() / L"\u041a\u043b\u0438\u0435\u043d\u0442 \u043f\u043e\u0447\u0442\u044b";
    fs::create_directory(client);
    // RunProbeIn appends the program name directly, so the backslash is required.
    const std::wstring folder = client.wstring() + L"\\";
    const auto write = [&](const wchar_t* name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are written before
        // the probe starts. Binary mode leaves line ends as they are.
        std::ofstream(client / name, std::ios::binary) << bytes;
    };
    write(L"subject.rls", testing::FileWithHeader(RulesFileHeader, {OfferRule()}));
    write(L"sender.rls", testing::FileWithHeader(RulesFileHeader, {ExampleDomainRule()}));
    const ProbeRun run = RunProbeIn(folder, kSubject, kSender);
    EXPECT_EQ(run.score, 70) << run.output;
    EXPECT_TRUE(run.dialogs.empty()) << run.output;
    std::ifstream log(client / L"Tarvisk.log", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), "ana@EXAMPLE.com\r\nana . EXAMPLE.com\r\n");
    // Windows can refuse to delete or replace a file that is still open.
    log.close();

    // The warning names the folder as the code page can show it.
    fs::remove(client / L"subject.rls");
    const ProbeRun missing = RunProbeIn(folder, kSubject, kSender);
    EXPECT_EQ(missing.score, 0) << missing.output;
    EXPECT_EQ(
        missing.dialogs,
        (std::vector<Dialog>{{"warning", 1, "Fichero subjects.rls no encontrado en " + Folder() + "?????? ?????\\"}}))
        << missing.output;
}

TEST_F(ClientFolder, WrongHeaderShowsTheVersionErrorAndTheRulesStillCount) {
    // One extra space is enough for the header to count as another version.
    const std::string header = std::string(RulesFileHeader) + " ";
    WriteRules("subject.rls", {OfferRule()}, header);
    WriteRules("sender.rls", {ExampleDomainRule()}, header);
    const ProbeRun run = Run(kSubject, kSender);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.score, 70) << run.output;
    const std::vector<Dialog> dialogs = {{"error", 1, kSubjectVersionError}, {"error", 1, kSenderVersionError}};
    EXPECT_EQ(run.dialogs, dialogs) << run.output;
}

TEST_F(ClientFolder, AFolderNamedLikeTheLogFailsTheCallQuietly) {
    WriteRules("subject.rls", {OfferRule()});
    WriteRules("sender.rls", {ExampleDomainRule()});
    // A directory of that name makes it impossible to open the log as a file. The call then gives
    // 0 instead of 70, with no dialog, and the probe still exits normally.
    fs::create_directory(Path("Tarvisk.log"));
    const ProbeRun run = Run(kSubject, kSender);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.score, 0) << run.output;
    EXPECT_TRUE(run.dialogs.empty()) << run.output;
    EXPECT_TRUE(fs::is_directory(Path("Tarvisk.log")));
}

TEST_F(ClientFolder, LoadingAndUnloadingTouchNothing) {
    const ProbeRun run = RunLoadOnly();
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(run.dialogs.empty()) << run.output;
    EXPECT_TRUE(run.calls.empty()) << run.output;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.Path())) {
        names.push_back(entry.path().filename().string());
    }
    // No rule files were written, so a load that looked for them could have warned, and a load
    // that logged would have left a second name here.
    EXPECT_EQ(names, std::vector<std::string>{"plugin_probe.exe"});
}

}  // namespace
}  // namespace tarvisk::wintest
