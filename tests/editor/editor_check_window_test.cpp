// The Check window's logic on fake controls: the check of tarvisk-host --check on the tables as they
// stand, the lines the load left out, and a click on a finding selecting its row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/uRuleCheck.h"
#include "tests/editor/EditorFixture.h"

namespace tarvisk::editor::testing {
namespace {

using ::testing::ElementsAre;

class CheckWindowTest : public EditorTest {
  protected:
    TfrmCheck& Check() {
        check_ =
            std::make_unique<TfrmCheck>(TfrmCheckControls{w_.application, list_, form_}, w_.gridAsunto, w_.gridSender,
                                        form_.DroppedAtLoad(RuleFile::Subject), form_.DroppedAtLoad(RuleFile::Sender));
        return *check_;
    }
    FakeListBox list_;
    std::unique_ptr<TfrmCheck> check_;
};

TEST_F(CheckWindowTest, ListsTheFindingsOfTheUnsavedTablesAndTheLinesNotLoaded) {
    WriteFile("subject.rls", RuleFile({Fields({"1", "cheap", "0", "20"}), "rejected"}));
    WriteFile("sender.rls", RuleFile({}));
    form_.FormCreate();
    w_.gridAsunto.Fill({{"Contains", "cheap", "N", "20"},
                        {"IsBlank", "x", "N", "5"},
                        {"Contains", "cheap", "N", "20"},
                        {"Equals", "a", "N", ""}});
    w_.gridSender.Fill({{"Equals", "bob@spam.example", "No Condition", "", "N", "0"}});
    Check().Refresh();
    EXPECT_THAT(
        list_.items,
        ElementsAre("Subject row 2 (line 3): pattern ignored: IsBlank takes no pattern, so \"x\" has no effect",
                    "Subject row 3 (line 4): duplicate of line 2: the same rule adds its points a second time",
                    "Subject row 4 (line 5): ignored: field 4 (points) is empty",
                    "Sender row 1 (line 2): user pattern \"bob@spam.example\" holds \"@\": the user part is the "
                    "address before its first \"@\" and never holds one; the domain belongs in the domain pattern",
                    "Sender row 1 (line 2): never adds points: 0 points",
                    "subject.rls line 3, not loaded: no field separator: not a subject rule line"));
}

TEST_F(CheckWindowTest, ChoosingAFindingSelectsItsRowOnItsTab) {
    form_.FormCreate();
    w_.gridSender.Fill(
        {{"Equals", "a", "Equals", "b.example", "N", "10"}, {"No Condition", "", "StartsWith", "", "Y", "30"}});
    Check().Refresh();
    ASSERT_EQ(list_.items.size(), 2u) << "the empty subject row and the empty StartsWith";
    list_.index = 1;
    check_->lstFindingsClick();
    EXPECT_EQ(w_.pestanyas.active, kSenderPage);
    EXPECT_EQ(w_.gridSender.Row(), 2);
    EXPECT_EQ(w_.cmbSenderDomain.Text(), "StartsWith");
    EXPECT_EQ(w_.speSender.text, "30");
    EXPECT_TRUE(w_.application.errors.empty());
}

TEST_F(CheckWindowTest, CleanTablesSayNoProblemsAndAClickDoesNothing) {
    form_.FormCreate();
    w_.gridAsunto.Fill({{"Contains", "cheap", "N", "20"}});
    w_.gridSender.Fill({{"No Condition", "", "EndsWith", ".biz", "N", "8"}});
    Check().Refresh();
    EXPECT_THAT(list_.items, ElementsAre("No problems: every row adds its points as it reads."));
    list_.index = 0;
    w_.gridAsunto.SetRow(1);
    check_->lstFindingsClick();
    EXPECT_EQ(w_.pestanyas.active, kSubjectPage);
}

}  // namespace
}  // namespace tarvisk::editor::testing
