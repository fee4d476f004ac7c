// The scorers on rule files of 100,000 rules and on a line of 100 MB: every line is read, and the
// rules behind the long line still count. What this costs in memory is measured by the scale
// benchmark.
#include <gtest/gtest.h>

#include <string>

#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"
#include "tests/support/TempFolder.h"

namespace tarvisk::testing {
namespace {

// Counts the lines a walk read.
class LineCounter final : public ScoreObserver {
  public:
    // Rule matches are ignored; only the count reported when a walk ends matters here.
    void SubjectRuleCounted(size_t, const TSubjectFormat&, int32_t) override {}
    void SenderRuleCounted(size_t, const TSenderFormat&, int32_t) override {}
    void WalkEnded(RuleFile, size_t lines, bool, int32_t) override { linesRead = lines; }
    // Each walk overwrites this at its end, so one counter can serve several scoring calls in
    // turn, provided it is checked before the next call.
    size_t linesRead = 0;
};

constexpr int kRules = 100000;

// The only matching rule in each file is the last one, so a score of 7 or 3 proves that the walk
// got that far instead of stopping early.
TEST(Scale, AHundredThousandRulesAreAllRead) {
    TempFolder folder;
    std::string subject = std::string(RulesFileHeader) + "\r\n";
    std::string sender = subject;
    // Counting from 1 writes 99,999 rules that cannot match; the one added after the loop makes
    // 100,000. With the header, a walk therefore reads kRules + 1 lines.
    for (int i = 1; i < kRules; ++i) {
        subject += FormatSubjectLine(kSubjectContains, "absent " + std::to_string(i), false, "1") + "\r\n";
        sender +=
            FormatSenderLine(kSenderEquals, "nobody" + std::to_string(i), kSenderNoCondition, "", false, "1") + "\r\n";
    }
    subject += FormatSubjectLine(kSubjectContains, "pills", false, "7") + "\r\n";
    sender += FormatSenderLine(kSenderNoCondition, "", kSenderEquals, "b.example", false, "3") + "\r\n";
    folder.Write("subject.rls", subject);
    folder.Write("sender.rls", sender);

    LineCounter counter;
    EXPECT_EQ(ScoreSubjectRules(RuleSource::InFolder(folder.Folder()), "cheap pills", &counter), 7);
    EXPECT_EQ(counter.linesRead, kRules + 1u);
    EXPECT_EQ(ScoreSenderRules(RuleSource::InFolder(folder.Folder()), "a@b.example", &counter), 3);
    EXPECT_EQ(counter.linesRead, kRules + 1u);
}

TEST(Scale, TheRulesAfterALineOf100MegabytesCount) {
    TempFolder folder;
    const std::string longPattern(100 * 1024 * 1024, 'y');
    folder.Write("subject.rls", std::string(RulesFileHeader) + "\r\n" +
                                    FormatSubjectLine(kSubjectContains, longPattern, false, "50") + "\r\n" +
                                    FormatSubjectLine(kSubjectContains, "pills", false, "5") + "\r\n");
    LineCounter counter;
    // The subject is far shorter than the long pattern, so only the rule behind it adds its 5
    // points.
    EXPECT_EQ(ScoreSubjectRules(RuleSource::InFolder(folder.Folder()), "cheap pills", &counter), 5);
    EXPECT_EQ(counter.linesRead, 3u);
    // Two extra "y" put the pattern inside a longer run, and " pills" lets the second rule match
    // too: 50 + 5 = 55.
    EXPECT_EQ(ScoreSubjectRules(RuleSource::InFolder(folder.Folder()), "yy" + longPattern + " pills", &counter), 55)
        << "the long rule matches";
}

}  // namespace
}  // namespace tarvisk::testing
