// The editing commands: Select, Add, Modify, Delete, Kill and Close, on fakes of the controls.
#include <gtest/gtest.h>

#include "editor/SpinText.h"
#include "editor/uFunciones.h"
#include "tests/editor/EditorFixture.h"

namespace tarvisk::editor::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Sets the fake controls as a user would, calls the form's handlers and compares the tables, the
// controls and the saved files. SetUp has already run FormCreate, so each table starts with one
// empty row and both files hold only their header. The active tab decides which table Add, Modify
// and Delete change, while Save writes both files. The tests at the end need no form: they check
// the conversions of the case column and the text rules of the points box.
class EditorCommandsTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        form_.FormCreate();
    }
    void ShowSender() { w_.pestanyas.active = kSenderPage; }
    void EditSubject(std::string_view condition, std::string_view pattern, bool caseMatters, std::string_view points) {
        // An empty condition leaves the list with nothing chosen, the state in which Add and
        // Modify must refuse to act.
        w_.cmbAsunto.Choose(condition);
        w_.txtAsunto.text = pattern;
        w_.chkAsuntoMay.checked = caseMatters;
        // The text goes straight into the box without the correction made when it loses the focus,
        // so a test can also leave it empty.
        w_.speAsunto.text = points;
    }
    void EditSender(std::string_view user,
                    std::string_view userPattern,
                    std::string_view domain,
                    std::string_view domainPattern,
                    bool caseMatters,
                    std::string_view points) {
        w_.cmbSenderUser.Choose(user);
        w_.txtSenderUser.text = userPattern;
        w_.cmbSenderDomain.Choose(domain);
        w_.txtSenderDomain.text = domainPattern;
        w_.chkSenderMay.checked = caseMatters;
        w_.speSender.text = points;
    }
};

TEST_F(EditorCommandsTest, SelectSubjectRowFillsTheEditControls) {
    const struct {
        std::vector<std::string> cells;
        // The place in the list, counted from 0, not the number written to the file. The subject
        // list has no "No Condition", so "Contains" is item 0 but is saved as 1, and "IsBlank" is
        // item 5 but is saved as 6.
        int32_t itemIndex;
        const char* pattern;
        bool caseMatters;
        const char* points;
    } cases[] = {
        {{"Contains", "abc", "Y", "15"}, 0, "abc", true, "15"},
        {{"IsBlank", "", "N", "-50"}, 5, "", false, "-50"},
        {{"", "", "", ""}, 6, "", false, ""},  // the empty row picks IsUpperCase
        {{"contains", "x", "y", "+5"}, 6, "x", false, "+5"},
        {{"9", "odd", "Yes", "99999"}, 6, "odd", false, "99999"},  // no range check here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cells[0]);
        w_.gridAsunto.Fill({{"Equals", "first", "Y", "1"}, c.cells});
        w_.gridAsunto.SetRow(2);
        // Starts as the opposite of what is expected, so a handler that never touches the box
        // fails.
        w_.chkAsuntoMay.checked = !c.caseMatters;
        form_.gridAsuntoClick();
        EXPECT_EQ(w_.cmbAsunto.index, c.itemIndex);
        EXPECT_EQ(w_.txtAsunto.text, c.pattern);
        EXPECT_EQ(w_.chkAsuntoMay.checked, c.caseMatters);
        EXPECT_EQ(w_.speAsunto.text, c.points);
    }
}

// The sender lists begin with "No Condition", so here the item and the number in the file agree:
// "EndsWith" is 9 in both.
TEST_F(EditorCommandsTest, SelectSenderRowFillsTheEditControls) {
    w_.gridSender.Fill({{"No Condition", "", "EndsWith", "abc", "Y", "50"}, {"", "", "", "", "", ""}});
    form_.gridSenderClick();
    EXPECT_EQ(w_.cmbSenderUser.index, 0);
    EXPECT_EQ(w_.txtSenderUser.text, "");
    EXPECT_EQ(w_.cmbSenderDomain.index, 9);
    EXPECT_EQ(w_.txtSenderDomain.text, "abc");
    EXPECT_TRUE(w_.chkSenderMay.checked);
    EXPECT_EQ(w_.speSender.text, "50");

    // The controls still hold the first row's values, so the empty texts below prove that an empty
    // cell overwrites them.
    w_.gridSender.SetRow(2);
    form_.gridSenderClick();
    EXPECT_EQ(w_.cmbSenderUser.Text(), "IsUpperCase");
    EXPECT_EQ(w_.cmbSenderDomain.Text(), "IsUpperCase");
    EXPECT_EQ(w_.txtSenderDomain.text, "");
    EXPECT_FALSE(w_.chkSenderMay.checked);
    EXPECT_EQ(w_.speSender.text, "");
}

TEST_F(EditorCommandsTest, AddAppendsAfterTheLastRowAndKeepsTheControls) {
    EditSubject("StartsWith", " Re: ", true, "-7");
    form_.btnAddClick();
    // The second click adds an equal row: the controls keep their values after an Add, and
    // duplicates are not refused.
    form_.btnAddClick();
    // The empty row of the fresh table stays in front; the current row does not move.
    EXPECT_EQ(w_.gridAsunto.Rows(),
              (Rows{{"", "", "", ""}, {"StartsWith", " Re: ", "Y", "-7"}, {"StartsWith", " Re: ", "Y", "-7"}}));
    EXPECT_EQ(w_.gridAsunto.Row(), 1);
    EXPECT_EQ(w_.txtAsunto.text, " Re: ");
    EXPECT_EQ(w_.gridSender.Rows().size(), 1u);

    ShowSender();
    // Empty points do not stop an Add. The cell is stored empty.
    EditSender("Contains", "sales", "EndsWith", ".biz", false, "");
    form_.btnAddClick();
    EXPECT_EQ(w_.gridSender.Rows(),
              (Rows{{"", "", "", "", "", ""}, {"Contains", "sales", "EndsWith", ".biz", "N", ""}}));
    EXPECT_EQ(w_.gridAsunto.Rows().size(), 3u);
}

// A sender rule needs both its user and its domain condition, so each is left out in turn. Each
// gap is tried with Add and with Modify, and neither may change a row.
TEST_F(EditorCommandsTest, AddAndModifyNeedEveryConditionChosen) {
    w_.gridAsunto.Fill({{"Equals", "keep", "N", "1"}});
    w_.gridSender.Fill({{"Equals", "keep", "Equals", "keep", "N", "1"}});
    const Rows subjectBefore = w_.gridAsunto.Rows();
    const Rows senderBefore = w_.gridSender.Rows();

    EditSubject("", "text", true, "5");
    form_.btnAddClick();
    form_.btnModifyClick();
    ShowSender();
    EditSender("Contains", "u", "", "d", true, "5");
    form_.btnAddClick();
    form_.btnModifyClick();
    EditSender("", "u", "Contains", "d", true, "5");
    form_.btnAddClick();
    form_.btnModifyClick();

    EXPECT_EQ(w_.gridAsunto.Rows(), subjectBefore);
    EXPECT_EQ(w_.gridSender.Rows(), senderBefore);
}

TEST_F(EditorCommandsTest, ModifyOverwritesTheCurrentRowOfTheActiveTab) {
    w_.gridAsunto.Fill({{"Equals", "a", "N", "1"}, {"Equals", "b", "N", "2"}, {"Equals", "c", "N", "3"}});
    w_.gridAsunto.SetRow(2);
    EditSubject("ContainsWord", "B", true, "20");
    form_.btnModifyClick();
    EXPECT_EQ(w_.gridAsunto.Rows(),
              (Rows{{"Equals", "a", "N", "1"}, {"ContainsWord", "B", "Y", "20"}, {"Equals", "c", "N", "3"}}));
    EXPECT_EQ(w_.gridAsunto.Row(), 2);

    ShowSender();
    // The sender table still has only its empty first row, which is the current one, so Modify
    // fills that row and adds none.
    EditSender("notContains", "x", "IsNumeric", "", true, "4");
    form_.btnModifyClick();
    EXPECT_EQ(w_.gridSender.Rows(), (Rows{{"notContains", "x", "IsNumeric", "", "Y", "4"}}));
    EXPECT_EQ(w_.gridAsunto.Rows()[1][0], "ContainsWord");
}

// The same condition has a different number in each file: "EndsWith" is 5 for a subject but 9 for
// a sender, and "Equals" is 3 against 4. The sixth sender field has no column in the table and is
// saved empty.
TEST_F(EditorCommandsTest, ModifyOnTheEmptyRowMakesItTheOnlyRuleSaved) {
    EditSubject("EndsWith", "!!!", false, "25");
    form_.btnModifyClick();
    ShowSender();
    EditSender("No Condition", "", "Equals", "spam.example", false, "100");
    form_.btnModifyClick();
    form_.btnSaveClick();
    EXPECT_EQ(ReadFile("subject.rls"), RuleFile({Fields({"5", "!!!", "0", "25"})}));
    EXPECT_EQ(ReadFile("sender.rls"), RuleFile({Fields({"0", "", "4", "spam.example", "0", "", "100"})}));
}

TEST_F(EditorCommandsTest, DeleteRemovesTheCurrentRowWhole) {
    const Rows abc = {{"Contains", "a", "Y", "1"}, {"Equals", "b", "N", "2"}, {"EndsWith", "c", "Y", "3"}};
    const struct {
        const char* what;
        Rows rows;
        int32_t current;
        Rows after;
        int32_t currentAfter;
        // How often the grid is given the focus: once when a following row moves up into the gap,
        // not at all when the last or only row goes.
        int focus;
    } cases[] = {
        {"first", abc, 1, {abc[1], abc[2]}, 1, 1},
        {"middle", abc, 2, {abc[0], abc[2]}, 2, 1},
        {"last", abc, 3, {abc[0], abc[1]}, 2, 0},
        {"only", {abc[1]}, 1, {{"", "", "", ""}}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryGrid& grid = w_.gridAsunto;
        grid.Fill(c.rows);
        grid.SetRow(c.current);
        // The grid is shared by all cases and its counter keeps running, so it is set back before
        // each delete.
        grid.focusCount = 0;
        form_.btnDelClick();
        EXPECT_EQ(grid.Rows(), c.after);
        // The current row keeps its number while a row still stands there: deleting row 2 of 3
        // stays on 2. Deleting row 3 of 3 falls back to 2. Deleting the only row leaves one empty
        // row as row 1.
        EXPECT_EQ(grid.Row(), c.currentAfter);
        EXPECT_EQ(grid.focusCount, c.focus);
    }
    // A row added after a delete starts empty, not with the removed row's cells.
    w_.gridAsunto.SetRowCount(3);
    EXPECT_EQ(w_.gridAsunto.Rows()[1], (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(EditorCommandsTest, DeleteOnTheSenderTabThenSaveKeepsEveryRuleWhole) {
    w_.gridAsunto.Fill({{"Contains", "s", "N", "1"}});
    w_.gridSender.Fill({{"Contains", "u1", "Equals", "d1", "Y", "10"},
                        {"notEquals", "u2", "IsBlank", "", "N", "20"},
                        {"StartsWith", "u3", "IsNumeric", "d3", "N", "30"}});
    w_.gridSender.SetRow(2);
    // A mark in an edit box: Delete changes the table only and does not show the row that moves
    // up.
    w_.txtSenderUser.text = "selected before";
    ShowSender();
    form_.btnDelClick();
    EXPECT_EQ(w_.txtSenderUser.text, "selected before");
    form_.btnSaveClick();
    // Both rules left must keep all their own cells, with nothing of the "u2" row mixed in. The
    // subject file is written too, although the sender tab is active.
    EXPECT_EQ(ReadFile("sender.rls"), RuleFile({Fields({"1", "u1", "4", "d1", "1", "", "10"}),
                                                Fields({"6", "u3", "14", "d3", "0", "", "30"})}));
    EXPECT_EQ(ReadFile("subject.rls"), RuleFile({Fields({"1", "s", "0", "1"})}));
}

TEST_F(EditorCommandsTest, KillSetsMostPointsAndLocksTheBoxUntilCleared) {
    w_.gridAsunto.Fill({{"Contains", "a", "N", "15"}});
    w_.speAsunto.text = "3";
    // The handler acts on the state of the box, so the test sets that first and then calls it.
    w_.chkAsuntoKill.checked = true;
    form_.chkAsuntoKillClick();
    EXPECT_EQ(w_.speAsunto.text, "10000");
    EXPECT_FALSE(w_.speAsunto.Enabled());

    // A Select meanwhile shows the row's points and leaves the box locked.
    form_.gridAsuntoClick();
    EXPECT_EQ(w_.speAsunto.text, "15");
    EXPECT_FALSE(w_.speAsunto.Enabled());
    EXPECT_TRUE(w_.chkAsuntoKill.checked);

    // Called with the box still checked, it puts 10000 back over the 15 that Select had shown.
    // Clearing the box then only unlocks the points and brings back neither 15 nor the first 3.
    form_.chkAsuntoKillClick();
    w_.chkAsuntoKill.checked = false;
    form_.chkAsuntoKillClick();
    EXPECT_TRUE(w_.speAsunto.Enabled());
    EXPECT_EQ(w_.speAsunto.text, "10000");

    // The sender box does the same for its own points box only.
    w_.chkSenderKill.checked = true;
    form_.chkSenderKillClick();
    EXPECT_EQ(w_.speSender.text, "10000");
    EXPECT_FALSE(w_.speSender.Enabled());
    EXPECT_TRUE(w_.speAsunto.Enabled());
}

TEST_F(EditorCommandsTest, CloseNeitherAsksNorSaves) {
    w_.gridAsunto.Fill({{"Contains", "unsaved", "N", "1"}});
    form_.btnCloseClick();
    EXPECT_TRUE(w_.application.closed);
    EXPECT_TRUE(w_.application.warnings.empty());
    // The file still holds the bare header from SetUp, so the unsaved row never reached it.
    EXPECT_EQ(ReadFile("subject.rls"), RuleFile({}));
}

TEST(EditorFunctionsTest, CaseColumnConversions) {
    EXPECT_EQ(BoolToYN(true), "Y");
    EXPECT_EQ(BoolToYN(false), "N");
    // Only the exact text "Y" means true. Lower case, a leading blank or a longer word reads as
    // false.
    for (const char* text : {"y", "Yes", "", " Y", "N"}) {
        EXPECT_FALSE(YNToBool(text)) << text;
    }
    EXPECT_TRUE(YNToBool("Y"));
}

// An optional sign followed by digits alone is rewritten plainly and held within -10000 to 10000;
// any other text stays as typed. "-007" becomes "-7" and "-0" becomes "0", while " 5" is kept with
// its blank. A number too long for a 64-bit integer still ends at the limit on its own side.
TEST(EditorSpinTextTest, FocusLossCorrection) {
    const struct {
        const char* typed;
        const char* after;
    } cases[] = {
        {"15", "15"},
        {"+5", "5"},
        {"007", "7"},
        {"-007", "-7"},
        {"-0", "0"},
        {"+0000", "0"},
        {"10000", "10000"},
        {"10001", "10000"},
        {"-10001", "-10000"},
        {"+99999", "10000"},
        {"99999999999999999999999", "10000"},
        {"-99999999999999999999999", "-10000"},
        {"", ""},
        {"-", "-"},
        {"+", "+"},
        {"1.5", "1.5"},
        {"1,5", "1,5"},
        {"--5", "--5"},
        {"5-", "5-"},
        {" 5", " 5"},
        {"5 ", "5 "},
        {"abc", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorrectedSpinText(c.typed), c.after) << '"' << c.typed << '"';
    }
}

// The second argument is the decimal separator, which may be typed beside digits and signs. With a
// comma given the point is refused, and with a point given it is accepted.
TEST(EditorSpinTextTest, TypingFilter) {
    for (char ch : std::string("0123456789+-,")) {
        EXPECT_TRUE(IsSpinEditChar(ch, ',')) << ch;
    }
    // The last byte is negative where char is signed, and it must be refused like any other
    // letter.
    for (char ch : std::string(". aE\x84")) {
        EXPECT_FALSE(IsSpinEditChar(ch, ',')) << ch;
    }
    EXPECT_TRUE(IsSpinEditChar('.', '.'));
}

}  // namespace
}  // namespace tarvisk::editor::testing
