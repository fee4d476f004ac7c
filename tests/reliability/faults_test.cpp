// Faults the plug-in must survive inside the client, each through the built Tarvisk.TBP loaded by a
// stand-in client in a folder of its own: a log that cannot be written, rule files that cannot be
// read, fields of 64 MB, callbacks that lie or fail, and memory that cannot be had. In every case
// the client gets a score and goes on; what the score is follows from the fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rules/RuleFormat.h"
#include "tests/reliability/StandInRun.h"
#include "tests/support/RuleFiles.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/StandInClient.h"

namespace tarvisk::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
namespace fs = std::filesystem;

// Subject rules worth 40 for a subject with "pills" and 3 for an empty one; a sender rule worth 2
// for the sender b.example.
void WriteRules(const TempFolder& folder) {
    folder.Write("subject.rls", RuleFile({FormatSubjectLine(kSubjectContains, "pills", false, "40"),
                                          FormatSubjectLine(kSubjectIsBlank, "", false, "3")}));
    folder.Write("sender.rls",
                 RuleFile({FormatSenderLine(kSenderNoCondition, "", kSenderEquals, "b.example", false, "2")}));
}

const std::string kMessage = FieldOption(SubjectFieldId, "cheap-pills") + FieldOption(SenderFieldId, "a@b.example");
const std::string kLogLines = "a@b.example\r\na . b.example\r\n";
const std::vector<std::string> kAllCalls = {"call 100004 null 0", "call 100004 buffer#1 11", "call 100003 null 0",
                                            "call 100003 buffer#1 11"};

TEST(Faults, AnUnwritableLogLosesTheScoreAndNothingElse) {
    const struct {
        const char* what;
        std::function<void(const TempFolder&)> obstruct;
    } cases[] = {
        {"a folder named Tarvisk.log", [](const TempFolder& f) { fs::create_directory(f.PathOf("Tarvisk.log")); }},
        {"a link to a full disk",
         [](const TempFolder& f) { fs::create_symlink("/dev/full", f.PathOf("Tarvisk.log")); }},
        {"a link into a missing folder",
         [](const TempFolder& f) { fs::create_symlink(f.PathOf("missing/Tarvisk.log"), f.PathOf("Tarvisk.log")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ClientFolder client = StandInFolder();
        WriteRules(client);
        // Without sender.rls a look at it would show the missing-file warning.
        fs::remove(client.PathOf("sender.rls"));
        c.obstruct(client);
        const StandInRun run = RunStandIn(client, kMessage);
        EXPECT_EQ(run.Score(), 0);
        EXPECT_THAT(run.Calls(), ElementsAreArray(kAllCalls));
        EXPECT_EQ(run.dialogs, "") << "the log fails before sender.rls is looked at";
        EXPECT_FALSE(fs::exists(client.PathOf("missing")));

        // Once the log can be written again, so is every line.
        WriteRules(client);
        fs::remove(client.PathOf("Tarvisk.log"));
        EXPECT_EQ(RunStandIn(client, kMessage).Score(), 42);
        EXPECT_EQ(client.Log(), kLogLines);
    }
}

TEST(Faults, ARuleFileThatCannotBeReadScoresZero) {
    // /proc/self/mem opens as a regular file, even for root, and every read of its start fails.
    const auto folderInstead = [](const TempFolder& f, const char* name) { fs::create_directory(f.PathOf(name)); };
    const auto unreadable = [](const TempFolder& f, const char* name) {
        fs::remove(f.PathOf(name));
        fs::create_symlink("/proc/self/mem", f.PathOf(name));
    };
    const struct {
        const char* what;
        const char* file;
        std::function<void(const TempFolder&, const char*)> spoil;
        const char* warning;  // the folder follows it
        std::string log;
    } cases[] = {
        {"subject.rls a folder", "subject.rls", folderInstead, "warning: Fichero subjects.rls no encontrado en ", ""},
        {"subject.rls unreadable", "subject.rls", unreadable, nullptr, ""},
        {"sender.rls a folder", "sender.rls", folderInstead, "warning: Fichero sender.rls no encontrado en ",
         kLogLines},
        {"sender.rls unreadable", "sender.rls", unreadable, nullptr, kLogLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ClientFolder client = StandInFolder();
        WriteRules(client);
        fs::remove(client.PathOf(c.file));
        c.spoil(client, c.file);
        const StandInRun run = RunStandIn(client, kMessage);
        EXPECT_EQ(run.Score(), 0);
        EXPECT_EQ(run.dialogs, c.warning == nullptr ? "" : c.warning + client.Folder() + "\n");
        EXPECT_EQ(client.Log(), c.log);
    }
}

TEST(Faults, FieldsOf64MegabytesAreScoredAndLoggedWhole) {
    constexpr size_t k64Mb = 64 * 1024 * 1024;
    const ClientFolder client = StandInFolder();
    client.Write("subject.rls", RuleFile({FormatSubjectLine(kSubjectEndsWith, "VIAGRA!", false, "30"),
                                          FormatSubjectLine(kSubjectStartsWith, "xxx", true, "5")}));
    client.Write("sender.rls",
                 RuleFile({FormatSenderLine(kSenderStartsWith, "x", kSenderEquals, "big.example", false, "2")}));
    const std::string subjectTail = "viagra!";
    const std::string senderTail = "@big.example";
    const StandInRun run = RunStandIn(client, FieldOption(SubjectFieldId, subjectTail) +
                                                  "--pad 100004=" + std::to_string(k64Mb - subjectTail.size()) + " " +
                                                  FieldOption(SenderFieldId, senderTail) +
                                                  "--pad 100003=" + std::to_string(k64Mb - senderTail.size()));
    EXPECT_EQ(run.Score(), 37);
    EXPECT_THAT(run.Calls(), ElementsAre("call 100004 null 0", "call 100004 buffer#1 67108864", "call 100003 null 0",
                                         "call 100003 buffer#1 67108864"));
    const std::string user(k64Mb - senderTail.size(), 'x');
    const std::string expected = user + senderTail + "\r\n" + user + " . big.example\r\n";
    const std::string log = client.Log();
    EXPECT_EQ(log.size(), expected.size());
    EXPECT_TRUE(log == expected) << "the log lines are not whole";
}

TEST(Faults, LyingOrFailingCallbacksGiveTheBytesTheBufferHolds) {
    const struct {
        const char* what;
        std::string options;
        int score;                       // 40 for the whole subject, 3 for an empty one, plus 2 for the sender
        std::vector<std::string> calls;  // regular expressions
    } cases[] = {
        {"size query of the largest number",
         "--query 100004=2147483647",
         42,
         {"call 100004 null 0", "call 100004 buffer#1 2147483647", "call 100003 null 0",
          "call 100003 buffer#1 2147483647"}},
        {"size query of the smallest number",
         "--query 100004=-2147483648",
         5,
         {"call 100004 null 0", "call 100003 null 0", "call 100003 buffer#1 11"}},
        {"size query far above the field",
         "--query 100004=100000",
         42,
         {"call 100004 null 0", "call 100004 buffer#1 100000", "call 100003 null 0", "call 100003 buffer#1 100000"}},
        {"fetch claiming the largest number", "--fetch 100004=2147483647", 42, kAllCalls},
        {"fetch claiming the smallest number", "--fetch 100004=-2147483648", 5, kAllCalls},
        {"fetch claiming more than its buffer",
         "--query 100004=5 --fetch 100004=11",
         2,
         {"call 100004 null 0", "call 100004 buffer#1 5", "call 100003 null 0",
          "call 100003 buffer#[12] 11"}},  // grown in place or moved
        {"fetch that fails", "--fail-fetch 100004", 5, kAllCalls},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ClientFolder client = StandInFolder();
        WriteRules(client);
        const StandInRun run = RunStandIn(client, kMessage + c.options);
        EXPECT_EQ(run.Score(), c.score);
        std::vector<::testing::Matcher<std::string>> calls;
        for (const std::string& call : c.calls) {
            calls.push_back(::testing::MatchesRegex(call));
        }
        EXPECT_THAT(run.Calls(), ElementsAreArray(calls));
        EXPECT_EQ(client.Log(), kLogLines);
    }
}

TEST(Faults, MemoryThatCannotBeHadForAFieldLeavesItEmpty) {
#ifdef TARVISK_UNDER_ASAN
    // The sanitizer's shadow takes terabytes of address space, so its allocator is capped instead.
    const std::string environment =
        "ASAN_OPTIONS=\"$ASAN_OPTIONS:allocator_may_return_null=1:max_allocation_size_mb=256\"";
#else
    const std::string environment;
#endif
    const ClientFolder client = StandInFolder();
    WriteRules(client);
    const StandInRun run = RunStandIn(client, kMessage + "--query 100004=2147483647 --memory-cap-mb 256", environment);
    EXPECT_EQ(run.Score(), 5);
    // No fetch for the subject, and the failed resize left the capacity at 0: the sender's fetch
    // gets a buffer of exactly its own size.
    EXPECT_THAT(run.Calls(), ElementsAre("call 100004 null 0", "call 100003 null 0", "call 100003 buffer#1 11"));
    EXPECT_EQ(client.Log(), kLogLines);
}

}  // namespace
}  // namespace tarvisk::testing
