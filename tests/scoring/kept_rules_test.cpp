// The walk that reads only the lines that may count, held to the plain walk that reads them all:
// on random rule files, random edits between calls and random messages they give the same score,
// dialogs, log and errors; and a walk that stops at the limit reads no more of a file than the
// plain walk does.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "rules/RuleFormat.h"
#include "scoring/KeptRuleFile.h"
#include "scoring/uCheck.h"
#include "tests/support/KeptRulesCheck.h"
#include "tests/support/RuleFiles.h"
#include "tests/support/TempFolder.h"

namespace tarvisk::testing {
namespace {

std::string CaptureDialogs(const std::function<void()>& run) {
    ::testing::internal::CaptureStderr();
    run();
    return ::testing::internal::GetCapturedStderr();
}

TEST(KeptRules, ScoreAsThePlainWalkOnRandomFilesEditsAndMessages) {
    std::mt19937 random(20261223);
    const Chooser pick = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    for (int round = 0; round < 150; ++round) {
        TempFolder folder;
        std::string files[2] = {CheckFile(RuleFile::Subject, pick), CheckFile(RuleFile::Sender, pick)};
        const char* const names[2] = {"subject.rls", "sender.rls"};
        for (int f = 0; f < 2; ++f) {
            if (pick(20) != 0) {
                folder.Write(names[f], files[f]);
            }
        }
        for (int step = 0; step < 8; ++step) {
            if (pick(3) == 0) {
                const uint32_t f = pick(2);
                EditFile(files[f], pick);
                RewriteKeepingTime(folder, names[f], files[f]);
            }
            const std::string subject = CheckSubject(pick);
            const std::string sender = CheckSender(pick);
            SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step) + " subject '" + subject +
                         "' sender '" + sender + "'");
            const CallOutcome plain = ScoreInFolder(folder, subject, sender, true, CaptureDialogs);
            const CallOutcome kept = ScoreInFolder(folder, subject, sender, false, CaptureDialogs);
            ASSERT_EQ(kept, plain);
        }
    }
}

// Rules enough for their keys to be cut short (kLineBytesPerState), patterns longer than a key
// keeps (kMostKeyBytes) that share their first bytes, and subjects that hold some of them: a key
// cut short names more candidates, never fewer.
TEST(KeptRules, KeysCutShortMissNoRule) {
    std::mt19937 random(20270104);
    const auto text = [&random](size_t most) {
        std::string made(1 + random() % most, ' ');
        for (char& c : made) {
            c = "abAB"[random() % 4];
        }
        return made;
    };
    TempFolder folder;
    std::vector<std::string> patterns;
    std::vector<std::string> lines;
    const std::string shared(KeptRuleFile::kMostKeyBytes, 'a');
    for (int i = 0; i < 4000; ++i) {
        patterns.push_back(i % 10 == 0 ? shared + text(20) : text(i % 2 == 0 ? 12 : 40));
        lines.push_back(FormatSubjectLine(kSubjectContains + static_cast<int32_t>(random() % 5), patterns.back(),
                                          random() % 2 == 0, std::to_string(1 + random() % 9)));
    }
    folder.Write("subject.rls", RuleFile(lines));
    folder.Write("sender.rls", RuleFile({}));
    for (int message = 0; message < 200; ++message) {
        std::string subject = text(30);
        for (auto k = random() % 3; k > 0; --k) {
            subject += patterns[random() % patterns.size()] + text(5);
        }
        SCOPED_TRACE("subject '" + subject + "'");
        const CallOutcome plain = ScoreInFolder(folder, subject, "a@b", true, CaptureDialogs);
        const CallOutcome kept = ScoreInFolder(folder, subject, "a@b", false, CaptureDialogs);
        ASSERT_EQ(kept, plain);
    }
}

// The bytes that this process has read from files so far.
uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string name;
    uint64_t value = 0;
    while (io >> name >> value) {
        if (name == "rchar:") {
            return value;
        }
    }
    return 0;
}

TEST(KeptRules, AWalkThatReachesTheLimitLeavesAHugeTailUnread) {
    TempFolder folder;
    std::vector<std::string> lines(100, FormatSubjectLine(kSubjectContains, "never", false, "1"));
    lines.push_back(FormatSubjectLine(kSubjectContains, "win", false, "100"));
    lines.insert(lines.end(), 200000, FormatSubjectLine(kSubjectContains, "win", false, "5"));
    folder.Write("subject.rls", RuleFile(lines));
    const RuleSource rules = RuleSource::InFolder(folder.Folder());
    ScoreObserver listener;
    for (int call = 0; call < 3; ++call) {
        for (ScoreObserver* observer : {&listener, static_cast<ScoreObserver*>(nullptr)}) {
            SCOPED_TRACE(std::string(observer == nullptr ? "kept" : "plain") + " walk, call " + std::to_string(call));
            const uint64_t before = BytesRead();
            EXPECT_EQ(ScoreSubjectRules(rules, "you win", observer), 100);
            // Both walks read whole blocks of 16 KiB and the stopping line lies in the first, so
            // only that block is read (and the few bytes of the count itself).
            EXPECT_LT(BytesRead() - before, 2u * 16u * 1024u);
        }
    }
}

}  // namespace
}  // namespace tarvisk::testing
