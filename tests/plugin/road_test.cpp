// The whole scoring road through the built Tarvisk.TBP, loaded as the client loads it: in this
// process for the exports that touch no files, and from stand_in_client placed in a temporary folder with
// its rule files for scoring.
#include <dlfcn.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin/TarviskExports.h"
#include "rules/RuleFormat.h"
#include "tests/support/RuleFiles.h"
#include "tests/support/RunCommand.h"
#include "tests/support/StandInClient.h"
#include "tests/support/TempFolder.h"

namespace tarvisk {
namespace {

using ::testing::ElementsAre;
using testing::FieldOption;
using ::testing::IsEmpty;
using testing::TempFolder;

// Loads the plug-in and looks its exports up, as the client does.
class Library {
  public:
    // RTLD_NOW resolves the functions the plug-in needs at load time, so one that is missing shows
    // up here as a null handle, and not as a crash at its first call. The tests assert Loaded()
    // before any lookup.
    Library() : handle_(dlopen(TARVISK_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
    }
    // The handle stands for one reference from dlopen; a copy would release it a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // F is the plain function type with its calling convention, not a pointer to it. dlsym knows
    // no types, so a wrong F compiles and goes unnoticed until the call. A name that is not
    // exported gives null, and a pointer must not be used after this Library is gone.
    template <class F>
    F* Get(const char* name) const {
        return reinterpret_cast<F*>(dlsym(handle_, name));
    }
    bool Loaded() const { return handle_ != nullptr; }

  private:
    void* handle_;
};

using CopyOut = int32_t TBP_CALL(char*, int32_t);
using NoArgs = int32_t TBP_CALL();
using Nothing = void TBP_CALL();

// One call and what it must do: size is the capacity passed, result the count returned, and
// written the bytes expected in the buffer, empty where nothing may be copied.
struct CopyCase {
    const char* exportName;
    bool nullBuffer;
    int32_t size;
    int32_t result;
    std::string written;
};

// A null buffer or a negative size copies nothing and answers the full length, 28 for the name.
// Otherwise the answer is the smaller of size and length: size 10 gives 10 and the first ten
// bytes, size 100 gives 28.
TEST(Exports, CopyTheNameAndVersionWithoutATerminatingZero) {
    Library library;
    ASSERT_TRUE(library.Loaded()) << dlerror();
    const CopyCase cases[] = {
        {"TBP_GetName", true, 100, 28, ""},
        {"TBP_GetName", false, -1, 28, ""},
        {"TBP_GetName", false, 100, 28, "Quorvantis Anti-Spam plug-in"},
        {"TBP_GetName", false, 10, 10, "Quorvantis"},
        {"TBP_GetName", false, 0, 0, ""},
        {"TBP_GetVersion", true, 0, 7, ""},
        {"TBP_GetVersion", false, 3, 3, "0.0"},
        {"TBP_GetVersion", false, 7, 7, "0.02.00"},
        {"TBP_GetVersion", false, 100, 7, "0.02.00"},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(std::string(c.exportName) + " size " + std::to_string(c.size));
        auto* copyOut = library.Get<CopyOut>(c.exportName);
        ASSERT_NE(copyOut, nullptr);
        // Larger than the largest size passed, so a copy that runs past the text but within that
        // size still lands in the array. The filler '#' occurs in neither text.
        std::array<char, 128> buffer;
        buffer.fill('#');
        EXPECT_EQ(copyOut(c.nullBuffer ? nullptr : buffer.data(), c.size), c.result);
        EXPECT_EQ(std::string(buffer.data(), c.written.size()), c.written);
        // A terminating zero would overwrite exactly this byte: index 10 when the name is cut to
        // ten bytes, index 0 when nothing is written.
        EXPECT_EQ(buffer[c.written.size()], '#') << "nothing written past the text";
    }
}

TEST(Exports, TheOthersDoNothing) {
    Library library;
    ASSERT_TRUE(library.Loaded()) << dlerror();
    for (const char* name : {"TBP_NeedCOM", "TBP_Setup", "TBP_GetStatus", "TBP_NeedConfig"}) {
        auto* f = library.Get<NoArgs>(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f(), 0) << name;
        // The second call shows that the first one left nothing behind that changes the answer.
        EXPECT_EQ(f(), 0) << name;
    }
    for (const char* name : {"TBP_Initialize", "TBP_Finalize"}) {
        auto* f = library.Get<Nothing>(name);
        ASSERT_NE(f, nullptr) << name;
        f();
    }
}

// A client folder: stand_in_client, the rule files and the log, all in one temporary folder.
class Road : public ::testing::Test {
  protected:
    // folder_ is declared below but is already made here, since members are constructed before the
    // body runs.
    Road() { std::filesystem::copy_file(STAND_IN_CLIENT_PATH, folder_.PathOf("stand_in_client")); }

    void Subject(const std::vector<std::string>& lines) { folder_.Write("subject.rls", testing::RuleFile(lines)); }
    void Sender(const std::vector<std::string>& lines) { folder_.Write("sender.rls", testing::RuleFile(lines)); }

    // Runs stand_in_client with the options; fills calls_ with the callback calls and returns the score.
    int Score(const std::string& options) {
        // Each run is a process of its own, so nothing the plug-in holds in memory lasts from one
        // Score to the next. The redirection empties the file first, so Dialogs() shows the last
        // run only.
        const std::string command = folder_.PathOf("stand_in_client") + " " + TARVISK_PLUGIN_PATH + " " + options +
                                    " 2>" + folder_.PathOf("stderr");
        const testing::CommandRun run = testing::RunCommand(command);
        EXPECT_EQ(run.status, 0) << run.out << folder_.Read("stderr");
        calls_ = testing::LinesOf(run.out);
        if (calls_.empty() || calls_.back().rfind("score ", 0) != 0) {
            ADD_FAILURE() << "no score in: " << run.out;
            return -1;
        }
        // Skips the six characters of "score ". The line is then dropped, so that tests can
        // compare calls_ with the callback calls alone.
        const int score = std::stoi(calls_.back().substr(6));
        calls_.pop_back();
        return score;
    }

    std::string Dialogs() const { return folder_.Read("stderr"); }
    std::string Log() const { return folder_.Read("Tarvisk.log"); }

    TempFolder folder_;
    std::vector<std::string> calls_;
};

// The subject gives 40, as case is ignored, and the sender 3. The sender has only 9 bytes, yet its
// fetch is passed 30: the buffer keeps the size the subject gave it.
TEST_F(Road, FetchesBothFieldsThroughOneGrowingBuffer) {
    Subject({FormatSubjectLine(1, "offer", false, "40")});
    Sender({FormatSenderLine(0, "", 4, "b.org", false, "3")});
    const std::string subject = "Your special OFFER inside!!!!!";  // 30 bytes
    ASSERT_EQ(subject.size(), 30u);
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, subject) + FieldOption(SenderFieldId, "ann@b.org")), 43);
    EXPECT_THAT(calls_, ElementsAre("call 100004 null 0", "call 100004 buffer#1 30", "call 100003 null 0",
                                    "call 100003 buffer#1 30"));
    EXPECT_EQ(Log(), "ann@b.org\r\nann . b.org\r\n");
    EXPECT_EQ(Dialogs(), "");
}

TEST_F(Road, ALargerSenderGrowsTheBufferToExactlyItsSize) {
    Subject({});
    Sender({});
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, "hi") + FieldOption(SenderFieldId, "someone@example.com")), 0);
    // Growing from 2 to 19 bytes may or may not move the buffer, so either number is right.
    EXPECT_THAT(calls_, ElementsAre("call 100004 null 0", "call 100004 buffer#1 2", "call 100003 null 0",
                                    ::testing::MatchesRegex("call 100003 buffer#[12] 19")));
}

// Both rules score on an empty field, so 15 + 2 shows that a size of zero and a negative one each
// leave the field empty.
TEST_F(Road, SizeQueryOfZeroLeavesTheFieldEmptyWithoutAFetch) {
    Subject({FormatSubjectLine(6, "", false, "15")});
    Sender({FormatSenderLine(11, "", 11, "", false, "2")});
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, "never fetched") + "--query 100004=0 --query 100003=-1"), 17);
    EXPECT_THAT(calls_, ElementsAre("call 100004 null 0", "call 100003 null 0"));
    EXPECT_EQ(Log(), "\r\n . \r\n");
}

// Of 50 bytes the client reports 20, and the rule for exactly twenty x's gives 9. Counts of 0 and
// -5 leave the subject empty, where only the second rule scores.
TEST_F(Road, AShortFetchGivesTheBytesItCounted) {
    const std::string subject(50, 'x');
    Subject({FormatSubjectLine(3, std::string(20, 'x'), true, "9"), FormatSubjectLine(6, "", false, "1")});
    Sender({});
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, subject) + "--fetch 100004=20"), 9);
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, subject) + "--fetch 100004=0"), 1) << "nothing fetched";
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, subject) + "--fetch 100004=-5"), 1) << "nothing fetched";
}

// The rule wants the whole subject to be equal, so one byte beyond the 12 fetched would lose the 9
// points.
TEST_F(Road, AnOverReportingFetchGivesTheWholeBufferAndNoMore) {
    Subject({FormatSubjectLine(3, "exactly this", true, "9")});
    Sender({});
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, "exactly this") + "--fetch 100004=100000"), 9);
}

// The lengths are spelled out because a string made from a bare literal would end at its zero
// byte.
TEST_F(Road, ZeroBytesInsideAFieldAreKept) {
    const std::string withZero("ab\0cd", 5);
    Subject({FormatSubjectLine(3, withZero, true, "11")});
    Sender({FormatSenderLine(0, "", 9, std::string("x\0y", 3), true, "1")});
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, withZero) + FieldOption(SenderFieldId, std::string("u@x\0y", 5))), 12);
    EXPECT_EQ(Log(), std::string("u@x\0y\r\nu . x\0y\r\n", 16));
}

TEST_F(Road, ASubjectAtTheLimitLeavesTheSenderAlone) {
    Subject({FormatSubjectLine(1, "win", false, "100")});
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, "you WIN") + FieldOption(SenderFieldId, "a@b")), 100);
    EXPECT_THAT(calls_, ElementsAre("call 100004 null 0", "call 100004 buffer#1 7"));
    EXPECT_FALSE(std::filesystem::exists(folder_.PathOf("Tarvisk.log")));
    EXPECT_EQ(Dialogs(), "") << "no warning for the missing sender.rls: it is never looked at";
}

// 99 is just below the limit, so the sender still counts, and the sum may pass 100. With the
// second rule it would overflow and stays at 2147483647.
TEST_F(Road, BothScoresAddUpAndTheTotalSaturates) {
    Subject({FormatSubjectLine(1, "win", false, "99")});
    Sender({FormatSenderLine(0, "", 0, "", false, "5")});
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, "win")), 104);
    Sender({FormatSenderLine(0, "", 0, "", false, "2147483647")});
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, "win")), 2147483647);
}

// The result is 0 and not the subject's 40, though the sender has been logged.
TEST_F(Road, AMissingSenderFileLosesTheSubjectScore) {
    Subject({FormatSubjectLine(1, "win", false, "40")});
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, "win") + FieldOption(SenderFieldId, "a@b")), 0);
    EXPECT_EQ(Dialogs(), "warning: Fichero sender.rls no encontrado en " + folder_.Folder() + "\n");
    EXPECT_EQ(Log(), "a@b\r\na . b\r\n");
}

TEST_F(Road, AFailingLogLosesTheScore) {
    Subject({FormatSubjectLine(1, "win", false, "40")});
    Sender({});
    // A folder with the log's name makes opening the log fail.
    std::filesystem::create_directory(folder_.PathOf("Tarvisk.log"));
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, "win")), 0);
    EXPECT_EQ(Dialogs(), "");
}

// Both rules score on empty fields, 20 + 1. After a failed size query no fetch follows.
TEST_F(Road, AFailingOrMissingCallbackGivesEmptyFields) {
    Subject({FormatSubjectLine(6, "", false, "20")});
    Sender({FormatSenderLine(11, "", 11, "", false, "1")});
    EXPECT_EQ(Score("--fail-query 100004 --fail-query 100003 " + FieldOption(SubjectFieldId, "not empty")), 21);
    EXPECT_THAT(calls_, ElementsAre("call 100004 null 0", "call 100003 null 0"));
    EXPECT_EQ(Score("--null-callback"), 21);
    EXPECT_THAT(calls_, IsEmpty());
}

TEST_F(Road, AMissingSubjectFileIsWarnedAboutOnEveryMessage) {
    Sender({});
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, "x")), 0);
    EXPECT_EQ(Score(FieldOption(SubjectFieldId, "x")), 0);
    EXPECT_EQ(Dialogs(), "warning: Fichero subjects.rls no encontrado en " + folder_.Folder() + "\n");
    // The subject is fetched even without its rules, but the sender is not asked for.
    EXPECT_THAT(calls_, ElementsAre("call 100004 null 0", "call 100004 buffer#1 1"));
}

}  // namespace
}  // namespace tarvisk
