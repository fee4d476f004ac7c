/*
 * Holds the scoring of a message to fixed answers: the walks over subject and sender rules, the
 * value of a single rule, and the helpers that add, log and find the program's folder. The walk
 * tests write a rule file into a temporary folder, score a text against it, and then compare the
 * returned sum with what reached stderr, the log and an observer. Recorder keeps numbers for
 * direct checks, while Trace turns the events into one text, so that two ways of supplying the
 * same rules can be compared whole. Stderr is captured around the scoring call and must be fetched
 * before the next capture begins.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"
#include "scoring/uCheckings.h"
#include "scoring/uFunciones.h"
#include "tests/support/KeptRulesCheck.h"
#include "tests/support/TempFolder.h"

namespace tarvisk {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TempFolder;

// The bounds at which sums are expected to stop. kMin is also the base of an expected walk score,
// since a sum that has hit the lower bound goes on counting from there.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

std::string Header() {
    return std::string(RulesFileHeader) + "\r\n";
}

// Points are passed as text, not as a number, so that a test can write a field the reader must
// reject, such as "+5". The case flag comes last here, unlike in the line itself, so that callers
// can leave it out and get a rule that ignores case.
std::string SubjectLine(int32_t condition,
                        std::string_view pattern,
                        std::string_view points,
                        bool caseMatters = false) {
    return FormatSubjectLine(condition, pattern, caseMatters, points) + "\r\n";
}

// The case flag is fixed to false, so rules built here ignore case in both stages: "spam.biz"
// matches the domain SPAM.biz.
std::string SenderLine(int32_t user,
                       std::string_view userPattern,
                       int32_t domain,
                       std::string_view domainPattern,
                       std::string_view points) {
    return FormatSenderLine(user, userPattern, domain, domainPattern, false, points) + "\r\n";
}

// Records what a walk reported.
class Recorder final : public ScoreObserver {
  public:
    // Subject and sender rules go into the same list, so use one Recorder for one walk if the line
    // numbers are to be unambiguous.
    void SubjectRuleCounted(size_t lineNumber, const TSubjectFormat&, int32_t value) override {
        counted.push_back({lineNumber, value});
    }
    void SenderRuleCounted(size_t lineNumber, const TSenderFormat&, int32_t value) override {
        counted.push_back({lineNumber, value});
    }
    // Overwrites what an earlier walk left, while counted keeps growing; a reused Recorder would
    // mix the two.
    void WalkEnded(RuleFile, size_t lines, bool limit, int32_t sum) override {
        linesRead = lines;
        reachedLimit = limit;
        endSum = sum;
    }
    std::vector<std::pair<size_t, int32_t>> counted;
    size_t linesRead = 0;
    bool reachedLimit = false;
    int32_t endSum = 0;
};

// The expected bytes exactly as they reach stderr: accented letters are single bytes (F3, FA), not
// UTF-8, and the two carriage returns belong to the message. The text says subjects.rls although
// the tests write subject.rls, so the two names must not be unified here alone.
const std::string kSubjectVersionError =
    "error: El fichero de reglas subjects.rls tiene una versi\xF3n incorrecta\r\r"
    "Actualice el plugin a la \xFAltima versi\xF3n\n";

// One rule file and what a walk over it must yield. An empty dialogs means that nothing at all may
// be written, and linesRead includes the header and rejected lines.
struct SubjectWalk {
    const char* name;
    std::string file;
    int32_t score;
    std::string dialogs;
    size_t linesRead;
};

// The subject is the same for all rows, so only the file varies. A first line that is not the
// header is reported and used up: with the 60-point rule there, only the 3 of the next line
// counts. A file of zero bytes has no first line and gives no dialog. In the LF row the literal is
// split after \x03 where a digit follows, because a hex escape would otherwise swallow that digit.
TEST(ScoreSubject, Walks) {
    // Worth 60, so that it reaches the limit only together with another rule: 60 + 50 gives 110
    // and 40 + 60 gives exactly 100. Both walks stop after three lines. In the last row two rules
    // of -2147483647 stop at -2147483648, and the 5 then gives -2147483643; wrapped arithmetic
    // would give 2 and then 7.
    const std::string hit60 = SubjectLine(kSubjectContains, "pills", "60");
    const SubjectWalk walks[] = {
        {"zero bytes", "", 0, "", 0},
        {"header only", Header(), 0, "", 1},
        {"header only, no line end", std::string(RulesFileHeader), 0, "", 1},
        {"trailing blank on the header: reported, the rules after it still count",
         std::string(RulesFileHeader) + " \r\n" + SubjectLine(1, "pills", "5") + SubjectLine(1, "cheap", "3"), 8,
         kSubjectVersionError, 3},
        {"a rule line in place of the header", hit60 + SubjectLine(1, "cheap", "3"), 3, kSubjectVersionError, 2},
        {"stops at 100 with the later lines unread",
         Header() + hit60 + SubjectLine(1, "cheap", "50") + SubjectLine(1, "buy", "30"), 110, "", 3},
        {"exactly 100 stops too", Header() + SubjectLine(1, "cheap", "40") + hit60 + hit60, 100, "", 3},
        {"numbers outside the table add nothing",
         Header() + SubjectLine(0, "pills", "9") + SubjectLine(8, "pills", "9") + SubjectLine(99, "", "9"), 0, "", 4},
        {"rejected lines are skipped",
         Header() + "\r\n" + "garbage\r\n" + SubjectLine(1, "cheap", "+5") + SubjectLine(1, "cheap", "5"), 5, "", 5},
        {"negative points lower the sum", Header() + SubjectLine(1, "cheap", "-20") + SubjectLine(1, "buy", "5"), -15,
         "", 3},
        {"LF line ends read alike",
         std::string(RulesFileHeader) + "\n1\x84\xC5\x03PILLS\x84\xC5\x03"
                                        "1\x84\xC5\x03"
                                        "7",
         7, "", 2},
        {"a sum far below zero saturates instead of wrapping past the limit",
         Header() + SubjectLine(1, "cheap", "-2147483647") + SubjectLine(1, "cheap", "-2147483647") +
             SubjectLine(1, "buy", "5"),
         kMin + 5, "", 4},
    };
    for (const SubjectWalk& walk : walks) {
        SCOPED_TRACE(walk.name);
        // A new folder for each row, so no file is left over from the row before.
        TempFolder folder;
        folder.Write("subject.rls", walk.file);
        Recorder recorder;
        ::testing::internal::CaptureStderr();
        const int32_t score =
            ScoreSubjectRules(RuleSource::InFolder(folder.Folder()), "Buy cheap PILLS now", &recorder);
        // Fetching the text also ends the capture. GoogleTest allows only one capture of stderr at
        // a time, so this must run before the next row starts its own.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), walk.dialogs);
        EXPECT_EQ(score, walk.score);
        // The observer must be told the same sum that the caller gets, including when it is past
        // 100 or negative.
        EXPECT_EQ(recorder.endSum, walk.score);
        EXPECT_EQ(recorder.linesRead, walk.linesRead);
    }
}

TEST(ScoreSubject, TellsTheObserverWhichLinesCounted) {
    TempFolder folder;
    folder.Write("subject.rls", Header() + SubjectLine(1, "nope", "5") + SubjectLine(6, "", "9") +
                                    SubjectLine(2, "cheap", "70") + SubjectLine(4, "buy", "0") +
                                    SubjectLine(5, "now", "40") + SubjectLine(1, "buy", "1"));
    Recorder recorder;
    EXPECT_EQ(ScoreSubjectRules(RuleSource::InFolder(folder.Folder()), "Buy cheap now", &recorder), 110);
    EXPECT_THAT(recorder.counted, ElementsAre(std::pair<size_t, int32_t>{4, 70}, std::pair<size_t, int32_t>{6, 40}));
    EXPECT_TRUE(recorder.reachedLimit);
    EXPECT_EQ(recorder.linesRead, 6u);
}

// A missing file has two effects, the warning for the user and the exception for the caller. The
// capture spans the throwing call, so the warning must have been written before the exception
// leaves the walk.
TEST(ScoreSubject, MissingFileWarnsAndRaises) {
    TempFolder folder;
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(ScoreSubjectRules(RuleSource::InFolder(folder.Folder()), "x"), std::system_error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "warning: Fichero subjects.rls no encontrado en " + folder.Folder() + "\n");
}

TEST(ScoreSubject, FolderInPlaceOfTheFileCountsAsMissing) {
    TempFolder folder;
    // On Linux a directory can be opened for reading and fails only when it is read, so a
    // successful open does not prove that there is a rule file. The outcome must be the same as
    // for no file.
    std::filesystem::create_directory(folder.PathOf("subject.rls"));
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(ScoreSubjectRules(RuleSource::InFolder(folder.Folder()), "x"), std::system_error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "warning: Fichero subjects.rls no encontrado en " + folder.Folder() + "\n");
}

// The file exists, so the warning that it was not found would be untrue; only the exception may
// tell of the failure.
TEST(ScoreSubject, UnreadableFileRaisesWithoutWarning) {
    // Permission bits do not keep root from reading, so under root the call would succeed and the
    // expected exception would not come.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    TempFolder folder;
    folder.Write("subject.rls", Header());
    std::filesystem::permissions(folder.PathOf("subject.rls"), std::filesystem::perms::none);
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(ScoreSubjectRules(RuleSource::InFolder(folder.Folder()), "x"), std::system_error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The two lines expected in the log: the address cut from the sender, then its user and domain
// joined by " . ". With both parts empty the second line is just that joint.
struct SenderCase {
    const char* sender;
    const char* address;
    const char* parts;
};

// The address runs from behind the last "<" to the next ">", or to the end if none follows;
// without "<" the whole text is taken. It is split at the first "@", so "a@b@c" gives "a" and
// "b@c". Without "@" everything is domain and the user is empty. CR and LF become one blank each,
// so "\r\n" leaves two and a sender cannot add lines of its own to the log.
TEST(ScoreSender, LogsTheAddressAndItsParts) {
    const SenderCase cases[] = {
        {"John Doe <john@example.com>", "john@example.com", "john . example.com"},
        {"john@example.com", "john@example.com", "john . example.com"},
        {"Jo <jo@host", "jo@host", "jo . host"},
        {"Jo <>", "", " . "},
        {"", "", " . "},
        {"localhost", "localhost", " . localhost"},
        {"<a@b@c>", "a@b@c", "a . b@c"},
        // The address is the one behind the last "<": a display name cannot choose it.
        {"\"Bank <security@example.org>\" <s@casino.top>", "s@casino.top", "s . casino.top"},
        {"a>b <jo@host>", "jo@host", "jo . host"},
        {"a <b> <c@d>", "c@d", "c . d"},
        {"Name <addr@x> (see <y>)", "y", " . y"},
        {"<x\r\nFAKE LINE\r\ny> <a@b.c>", "a@b.c", "a . b.c"},
        // Line ends of the logged text are written as blanks; nothing else changes.
        {"a\r\nb@c\nd", "a  b@c d", "a  b . c d"},
        {"x\rFAKE\n<u\r@d\n>", "u @d ", "u  . d "},
    };
    for (const SenderCase& c : cases) {
        SCOPED_TRACE(c.sender);
        // The log is appended to, so a shared folder would carry the lines of earlier cases into
        // the comparison below.
        TempFolder folder;
        // A header without rules keeps the score at 0 and lets the walk end normally, which leaves
        // the log as the thing under test.
        folder.Write("sender.rls", Header());
        EXPECT_EQ(ScoreSenderRules(RuleSource::InFolder(folder.Folder()), c.sender), 0);
        EXPECT_EQ(folder.Read("Tarvisk.log"), std::string(c.address) + "\r\n" + c.parts + "\r\n");
    }
}

// The address is logged before the rule file is opened, so the two log lines remain even though
// the call ends in an exception.
TEST(ScoreSender, MissingFileIsWarnedAboutAfterLogging) {
    TempFolder folder;
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(ScoreSenderRules(RuleSource::InFolder(folder.Folder()), "<a@b>"), std::system_error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "warning: Fichero sender.rls no encontrado en " + folder.Folder() + "\n");
    EXPECT_EQ(folder.Read("Tarvisk.log"), "a@b\r\na . b\r\n");
}

TEST(ScoreSender, FailingLogRaisesBeforeTheRulesAreLookedAt) {
    TempFolder folder;
    // A directory under the log's name makes the append fail. sender.rls is missing as well, so
    // the order shows: had the rules been looked at first, their warning would be on stderr.
    std::filesystem::create_directory(folder.PathOf("Tarvisk.log"));
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(ScoreSenderRules(RuleSource::InFolder(folder.Folder()), "<a@b>"), std::system_error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "no missing-file warning for sender.rls";
}

TEST(ScoreSender, WalksWithTwoStages) {
    TempFolder folder;
    folder.Write("sender.rls", std::string("bad header\r\n") + SenderLine(kSenderNoCondition, "", 4, "spam.biz", "30") +
                                   SenderLine(1, "zzz", 0, "", "500") + SenderLine(6, "win", 9, ".BIZ", "8") +
                                   SenderLine(0, "", 0, "", "-2"));
    Recorder recorder;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ScoreSenderRules(RuleSource::InFolder(folder.Folder()), "Winner <winner@SPAM.biz>", &recorder), 36);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("error: El fichero de reglas sender.rls"));
    EXPECT_EQ(recorder.counted.size(), 3u);
}

// Turning the effects off silences only the output. The bad headers below would otherwise give
// dialogs and the sender call would create the log, yet the sums stay 30 and 8 and a missing file
// still raises.
TEST(ScoreEffects, OffScoresTheSameWithoutLogOrDialogs) {
    TempFolder folder;
    folder.Write("subject.rls", "old header\r\n" + SubjectLine(1, "win", "30"));
    folder.Write("sender.rls", "old header\r\n" + SenderLine(0, "", 9, ".biz", "8"));
    const ScoreEffects none{false, false};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ScoreSubjectRules(RuleSource::InFolder(folder.Folder()), "You win", nullptr, none), 30);
    EXPECT_EQ(ScoreSenderRules(RuleSource::InFolder(folder.Folder()), "<a@b.biz>", nullptr, none), 8);
    std::filesystem::remove(folder.PathOf("sender.rls"));
    EXPECT_THROW(ScoreSenderRules(RuleSource::InFolder(folder.Folder()), "<a@b.biz>", nullptr, none),
                 std::system_error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("Tarvisk.log")));
}

// The rule's fields stand in the order user condition, user pattern, domain condition, domain
// pattern, case flag, points. The address is already bare; no "<" is searched for here.
struct SenderRule {
    const char* name;
    TSenderFormat rule;
    const char* address;
    int32_t value;
};

// A rule gives its full points if both stages hold and otherwise 0, with no part value, and
// negative points follow the same rule. Condition 0 holds for any text, an empty one too, while a
// number outside the table, such as 16, never holds and so disables the rule.
TEST(SenderRuleValue, DecidesByWhetherEachConditionHolds) {
    // clang-format off
    const SenderRule rules[] = {
        {"no condition twice, empty sender", {0, "", 0, "", false, 25}, "", 25},
        {"domain equals ignoring case", {0, "", kSenderEquals, "example.com", false, 25}, "x@EXAMPLE.COM", 25},
        {"domain equals, case matters", {0, "", kSenderEquals, "example.com", true, 25}, "x@EXAMPLE.COM", 0},
        {"user fails: no domain stage", {kSenderEquals, "bob", 0, "", false, 25}, "al@x", 0},
        {"user number outside the table", {16, "", 0, "", false, 25}, "al@x", 0},
        {"domain number outside the table", {0, "", 16, "", false, 25}, "al@x", 0},
        {"both hold", {kSenderStartsWithNumber, "", kSenderEndsWith, ".ru", false, 40}, "123@mail.ru", 40},
        {"negative points need the domain too", {kSenderContains, "al", kSenderEquals, "y", false, -50}, "al@x", 0},
        {"negative points when both hold", {kSenderContains, "al", kSenderEquals, "x", false, -50}, "al@x", -50},
        {"negative points, failing user", {kSenderContains, "zz", 0, "", false, -50}, "al@x", 0},
        {"zero points", {0, "", 0, "", false, 0}, "al@x", 0},
        {"user part of an address without @ is empty", {kSenderIsBlank, "", kSenderEquals, "HOST", false, 5},
         "host", 5},
    };
    // clang-format on
    for (const SenderRule& r : rules) {
        SCOPED_TRACE(r.name);
        SenderParts parts;
        SplitAddress(r.address, parts.user, parts.domain);
        // The upper-case forms come from the split parts, so they can be made only after the
        // split. Rules that ignore case need them: "example.com" is to match EXAMPLE.COM. Named
        // strings keep the texts alive until the rule has been evaluated.
        const std::string upperUser = UpperCase(parts.user);
        const std::string upperDomain = UpperCase(parts.domain);
        parts.upperUser = upperUser;
        parts.upperDomain = upperDomain;
        EXPECT_EQ(SenderRuleValue(r.rule, parts), r.value);
    }
}

// Each condition number against six texts, chosen so that no two numbers give the same answers
// for all of them: a number wired to the wrong condition shows. Case is ignored.
TEST(RuleValue, NumbersPickTheirConditions) {
    // The character at position n is the answer for condition n. For "12a" with pattern "1" the
    // subject string NYNNYNNNN has Y at 1 and 4: contains and starts with. A new condition needs a
    // longer string in all rows and a higher loop bound below.
    struct Row {
        const char* text;
        const char* pattern;
        const char* subjectHolds;  // subject numbers 0 to 8; 0 and 8 name no condition
        const char* senderHolds;   // sender numbers 0 to 16; 16 names no condition
    };
    const Row rows[] = {
        {"123", "3", "NYNNNYNYN", "YYNNNYNYYYNNYYYYN"}, {"", "x", "NNNNNNYNN", "YNNYNYNYNNYYNNYNN"},
        {"ab", "ab", "NYYYYYNNN", "YYYNYNYNNYNNYNNNN"}, {"9", "", "NNNNNYNYN", "YNNYNYNNYYNNYYYYN"},
        {"12a", "1", "NYNNYNNNN", "YYNNNYYNYNYNYYNNN"}, {"1 x", "x", "NYYNNYNNN", "YYYNNYNYYYNNYNNNN"},
    };
    for (const Row& row : rows) {
        const std::string upper = UpperCase(row.text);
        for (int32_t n = 0; n <= 8; ++n) {
            SCOPED_TRACE(std::string("\"") + row.text + "\" subject condition " + std::to_string(n));
            // Worth 5 points, so a condition that holds shows as 5 and one that does not as 0.
            // Subject number 0 never holds, unlike sender number 0, which holds for each row.
            const TSubjectFormat rule{n, row.pattern, false, 5};
            EXPECT_EQ(SubjectRuleValue(rule, row.text, upper), row.subjectHolds[n] == 'Y' ? 5 : 0);
        }
        for (int32_t n = 0; n <= 16; ++n) {
            SCOPED_TRACE(std::string("\"") + row.text + "\" sender condition " + std::to_string(n));
            const int32_t expected = row.senderHolds[n] == 'Y' ? 5 : 0;
            // The other stage gets condition 0, which holds for its empty text, so the result
            // depends on the stage under test alone. The second half swaps the roles, since both
            // stages must use the same numbering.
            const SenderParts asUser{row.text, "", upper, ""};
            EXPECT_EQ(SenderRuleValue({n, row.pattern, 0, "", false, 5}, asUser), expected) << "user stage";
            const SenderParts asDomain{"", row.text, "", upper};
            EXPECT_EQ(SenderRuleValue({0, "", n, row.pattern, false, 5}, asDomain), expected) << "domain stage";
        }
    }
}

// Every event of a scoring, in order, as text.
class Trace final : public ScoreObserver {
  public:
    // Part of the trace too, so a sender cut differently shows even where no rule counts.
    void SenderCut(std::string_view address, std::string_view user, std::string_view domain) override {
        text += "cut " + std::string(address) + " " + std::string(user) + " " + std::string(domain) + "\n";
    }
    void SubjectRuleCounted(size_t lineNumber, const TSubjectFormat& rule, int32_t value) override {
        text += "subject " + std::to_string(lineNumber) + " " + rule.Pattern + " " + std::to_string(value) + "\n";
    }
    void SenderRuleCounted(size_t lineNumber, const TSenderFormat& rule, int32_t value) override {
        text += "sender " + std::to_string(lineNumber) + " " + rule.UserPattern + " " + rule.DomainPattern + " " +
                std::to_string(value) + "\n";
    }
    // The file is written as its number and the limit flag as 0 or 1. Since the line count is
    // included, two walks with equal sums still differ if one read further.
    void WalkEnded(RuleFile file, size_t lines, bool limit, int32_t sum) override {
        text += "end " + std::to_string(static_cast<int>(file)) + " " + std::to_string(lines) + " " +
                std::to_string(limit) + " " + std::to_string(sum) + "\n";
    }
    std::string text;
};

// Lines read once score every message as the same lines read for each: the same rules counted at
// the same line numbers, the same walk ends and totals, with rejected lines anywhere, walks that
// stop at the limit and walks that do not; lines read as the other file's kind are read anew.
TEST(ReadRuleLines, ScoreAsTheLinesTheyWereReadFrom) {
    // A fixed seed repeats the same rounds in every run, so a failure can be reproduced.
    std::mt19937 random(7);
    // Gives a number from 0 to n - 1; n must not be 0, as it is the divisor.
    const testing::Chooser pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> subjectLines;
        std::vector<std::string> senderLines;
        // The count is drawn once, from 0 to 29, so empty lists are covered as well.
        for (uint32_t i = pick(30); i > 0; --i) {
            subjectLines.push_back(testing::CheckLine(RuleFile::Subject, pick));
        }
        for (uint32_t i = pick(30); i > 0; --i) {
            senderLines.push_back(testing::CheckLine(RuleFile::Sender, pick));
        }
        // Read once per round and then used for ten messages, so anything that one scoring changed
        // in them would show in a later one.
        const ReadRuleLines subjectRead(RuleFile::Subject, subjectLines);
        const ReadRuleLines senderRead(RuleFile::Sender, senderLines);
        // Sender lines deliberately read as subject lines. Given as the sender source below, what
        // was read is of the wrong kind, and the score must come from the lines themselves.
        const ReadRuleLines senderAsSubject(RuleFile::Subject, senderLines);
        for (int message = 0; message < 10; ++message) {
            const std::string subject = testing::CheckWord(pick) + " " + testing::CheckWord(pick);
            const std::string sender = "A <" + testing::CheckWord(pick) + "@" + testing::CheckWord(pick) + ">";
            Trace plain;
            Trace read;
            Trace mixed;
            const MessageScore plainScore = ScoreMessage(subject, sender, RuleSource::FromLines(subjectLines),
                                                         RuleSource::FromLines(senderLines), &plain, kQuiet);
            const MessageScore readScore = ScoreMessage(subject, sender, RuleSource::FromReadLines(subjectRead),
                                                        RuleSource::FromReadLines(senderRead), &read, kQuiet);
            const MessageScore mixedScore = ScoreMessage(subject, sender, RuleSource::FromReadLines(subjectRead),
                                                         RuleSource::FromReadLines(senderAsSubject), &mixed, kQuiet);
            // The traces are compared before the totals, as a differing trace shows at which event
            // the walks part.
            ASSERT_EQ(read.text, plain.text) << subject << " / " << sender;
            ASSERT_EQ(mixed.text, plain.text);
            ASSERT_EQ(readScore.total, plainScore.total);
            ASSERT_EQ(mixedScore.total, plainScore.total);
        }
    }
}

// Only sums outside the range are held at a bound. Numbers of opposite sign cannot overflow, so
// kMin + kMax is exactly -1.
TEST(SaturatingAdd, HoldsAtTheBounds) {
    EXPECT_EQ(SaturatingAdd(kMax, 1), kMax);
    EXPECT_EQ(SaturatingAdd(kMax - 1, kMax), kMax);
    EXPECT_EQ(SaturatingAdd(kMin, -1), kMin);
    EXPECT_EQ(SaturatingAdd(kMin, kMax), -1);
    EXPECT_EQ(SaturatingAdd(99, 5), 104);
}

// Whatever the text holds, one call adds one line: inner CR and LF become a blank each, and an
// empty text still writes its line end.
TEST(AppendLog, AppendsWholeLines) {
    TempFolder folder;
    const std::string log = folder.PathOf("Tarvisk.log");
    AppendLog(log, "first");
    AppendLog(log, "");
    AppendLog(log, "a\r\nb\rc\nd");
    EXPECT_EQ(folder.Read("Tarvisk.log"), "first\r\n\r\na  b c d\r\n");

    // The text goes straight behind what the file holds; no line end is put in to complete an
    // unfinished last line.
    folder.Write("Tarvisk.log", "no line end");
    // The lengths are given because a plain literal would end at the zero byte. The expected 16
    // bytes are 11 already there, 3 appended and 2 for the line end.
    AppendLog(log, std::string_view("x\0y", 3));
    EXPECT_EQ(folder.Read("Tarvisk.log"), std::string("no line endx\0y\r\n", 16));
}

TEST(HostFolder, IsTheProgramsFolderWithASeparator) {
    // On Linux this link names the running program. Cutting just behind the last "/" keeps the
    // separator, so a file name can be added directly.
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(HostFolder(), exe.substr(0, exe.rfind('/') + 1));
}

}  // namespace
}  // namespace tarvisk
