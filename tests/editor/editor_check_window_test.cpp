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
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Builds the Check window on the fixture's fake controls, refreshes it and compares the lines it
// lists. A test first runs FormCreate, which loads or creates the rule files and notes the lines
// it left out, then fills the grids with unsaved rows, and only then calls Check(), which hands
// those dropped lines to the window. A click goes to the same window through check_ and shows in
// the grids, tabs and edit controls of w_. The tests of a bad first line look at the load warning
// instead, and one of them also calls CheckTables without a window.
class CheckWindowTest : public EditorTest {
  protected:
    // Each call builds a new window and drops the one before, so a test calls it once and then
    // goes on with check_.
    TfrmCheck& Check() {
        check_ =
            std::make_unique<TfrmCheck>(TfrmCheckControls{w_.application, list_, form_}, w_.gridAsunto, w_.gridSender,
                                        form_.DroppedAtLoad(RuleFile::Subject), form_.DroppedAtLoad(RuleFile::Sender));
        return *check_;
    }
    // Declared before check_, so it is destroyed after the window that fills it.
    MemoryListBox list_;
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
    // This one row gives two findings, one for its user pattern and one for its 0 points.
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
    // An assertion, because the index chosen next must exist in the list.
    ASSERT_EQ(list_.items.size(), 2u) << "the empty subject row and the empty StartsWith";
    // List items count from 0 and grid rows from 1: item 1 is the second finding, which belongs to
    // sender row 2.
    list_.index = 1;
    check_->lstFindingsClick();
    EXPECT_EQ(w_.pestanyas.active, kSenderPage);
    EXPECT_EQ(w_.gridSender.Row(), 2);
    // The edit controls show the row as well, so the click does what selecting the row by hand
    // would do.
    EXPECT_EQ(w_.cmbSenderDomain.Text(), "StartsWith");
    EXPECT_EQ(w_.speSender.text, "30");
    EXPECT_TRUE(w_.application.errors.empty());
}

// The version warning keeps its words as its first line and names the saving mistake below them;
// Check names it too, in the words of the file check.
TEST_F(CheckWindowTest, AWrongHeaderNamesItsCauseInTheWarningAndInCheck) {
    const std::string header(RulesFileHeader);
    const std::string rule = Fields({"1", "cheap", "0", "20"});
    const std::string version = "subject.rls: File version it's incorrect, please update program or file";
    const struct {
        const char* what;
        std::string bytes;
        const char* cause;  // "" for none
    } cases[] = {
        {"CR-only line ends", header + "\r" + rule + "\r", "line ends are CR alone (2 of them), as old Mac programs"},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + RuleFile({rule}),
         "begins with a UTF-8 byte-order mark (EF BB BF)"},
        {"a UTF-16 byte-order mark", "\xFF\xFE#\0 \0Q\0", "begins with a UTF-16 (little-endian) byte-order mark"},
        {"UTF-8 in the header", "# Quorvantis Anti\xE2\x80\x93Spam plug-in for The Bat! [File format v0.01.00]\r\n",
         "holds UTF-8 text: \"\x96\" is written as the bytes E2 80 93"},
        {"a Ctrl-Z before the header", "\x1A" + RuleFile({rule}), "begins with Ctrl-Z (byte 1A), which ends the file"},
        {"another version", "# an old version\r\n" + rule + "\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Warnings pile up in a window, so each case gets its own and can expect exactly one.
        MemoryWindow window;
        TfrmMain form(window.Controls(), files_);
        WriteFile("subject.rls", c.bytes);
        // A sender file with a good header adds no warning and no dropped line, which leaves the
        // subject file's finding last in the list.
        WriteFile("sender.rls", RuleFile({}));
        form.FormCreate();
        ASSERT_EQ(window.application.warnings.size(), 1u);
        const std::string& warning = window.application.warnings[0];
        const std::vector<CheckItem> items =
            CheckTables(window.gridAsunto, window.gridSender, form.DroppedAtLoad(RuleFile::Subject),
                        form.DroppedAtLoad(RuleFile::Sender));
        if (*c.cause == '\0') {
            EXPECT_EQ(warning, version);
            EXPECT_EQ(items.back().text,
                      "subject.rls: not loaded, its first line is not the header; the first Save keeps it in "
                      "subject.rls.bak");
            continue;
        }
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix: the old words, then an empty line, then the cause.
        EXPECT_EQ(warning.rfind(version + "\r\n\r\n", 0), 0u) << warning;
        EXPECT_THAT(warning, HasSubstr(c.cause));
        EXPECT_THAT(warning, Not(HasSubstr("empty"))) << "the file holds a header and rules";
        EXPECT_THAT(items.back().text, StartsWith("subject.rls line 1: "));
        EXPECT_THAT(items.back().text, HasSubstr(c.cause));
    }
}

TEST_F(CheckWindowTest, AnEmptyFileSaysSoBelowTheVersionWarning) {
    // Only the subject file is written. The absent sender file is created with its header and
    // gives no warning, so one warning is expected in all.
    WriteFile("subject.rls", "");
    form_.FormCreate();
    EXPECT_EQ(w_.application.warnings,
              std::vector<std::string>{"subject.rls: File version it's incorrect, please update program or file\r\n\r\n"
                                       "empty: the file holds no header and no rules"});
}

TEST_F(CheckWindowTest, CleanTablesSayNoProblemsAndAClickDoesNothing) {
    form_.FormCreate();
    w_.gridAsunto.Fill({{"Contains", "cheap", "N", "20"}});
    w_.gridSender.Fill({{"No Condition", "", "EndsWith", ".biz", "N", "8"}});
    Check().Refresh();
    EXPECT_THAT(list_.items, ElementsAre("No problems: every row adds its points as it reads."));
    // The "No problems" line is an item like the others and can be chosen, but no row stands
    // behind it.
    list_.index = 0;
    w_.gridAsunto.SetRow(1);
    check_->lstFindingsClick();
    EXPECT_EQ(w_.pestanyas.active, kSubjectPage);
}

}  // namespace
}  // namespace tarvisk::editor::testing
