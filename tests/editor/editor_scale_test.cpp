// The editor's logic with rule files of 100,000 rules each: every rule loads into its row, and a
// save without changes writes the same bytes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editor/EditorFixture.h"

namespace tarvisk::editor::testing {
namespace {

// Builds both rule files in memory with the same formatting functions for each line, loads them
// through the form and compares the saved files with the originals. Equal bytes mean that no rule
// was dropped, reordered or reformatted on the way through the tables.
constexpr int32_t kRules = 100000;
using EditorScaleTest = EditorTest;

TEST_F(EditorScaleTest, LoadsAndSavesAHundredThousandRulesPerFile) {
    std::string subject = RuleFile({});
    std::string sender = RuleFile({});
    for (int32_t i = 0; i < kRules; ++i) {
        const std::string n = std::to_string(i);
        // Subject conditions run from 1 and sender conditions from 0, hence the + 1 here only. The
        // shift by 5 gives the two halves of a sender rule different conditions.
        subject += FormatSubjectLine(i % kSubjectConditionCount + 1, "subject pattern " + n, i % 2 == 0, n) + "\r\n";
        sender += FormatSenderLine(i % kSenderConditionCount, "user" + n, (i + 5) % kSenderConditionCount,
                                   "domain" + n + ".example", i % 3 == 0, n) +
                  "\r\n";
    }
    WriteFile("subject.rls", subject);
    WriteFile("sender.rls", sender);

    form_.FormCreate();
    // RowCount includes the heading row, which Rows() leaves out, so the last rule is at kRules -
    // 1 below.
    ASSERT_EQ(w_.gridAsunto.RowCount(), kRules + 1);
    ASSERT_EQ(w_.gridSender.RowCount(), kRules + 1);
    // The last i is 99999: it is odd, so the subject rule has N, and it divides by 3, so the
    // sender rule has Y.
    EXPECT_EQ(w_.gridAsunto.Rows()[kRules - 1],
              (std::vector<std::string>{"EndsWith", "subject pattern 99999", "N", "99999"}));
    EXPECT_EQ(w_.gridSender.Rows()[kRules - 1],
              (std::vector<std::string>{"IsUpperCase", "user99999", "Equals", "domain99999.example", "Y", "99999"}));
    EXPECT_TRUE(w_.application.warnings.empty());

    form_.btnSaveClick();
    EXPECT_TRUE(w_.application.errors.empty());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files, 100,000 lines each,
    // when they differ.
    EXPECT_TRUE(ReadFile("subject.rls") == subject) << "the saved subject rules differ from the loaded ones";
    EXPECT_TRUE(ReadFile("sender.rls") == sender) << "the saved sender rules differ from the loaded ones";
}

}  // namespace
}  // namespace tarvisk::editor::testing
