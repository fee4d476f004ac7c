// The Test dialog's logic on fake controls: what the current tables score, which rows it marks, and
// that saving the same tables gives the plug-in's scorers the same score.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "editor/MemoryControls.h"
#include "editor/uTest.h"
#include "scoring/uCheck.h"
#include "tests/editor/EditorFixture.h"

namespace tarvisk::editor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the logic behind the Test dialog on in-memory controls and checks the result text, the
// marked rows and the row that a block or allow button prepares. Most tests fill the grids of a
// MemoryWindow, build a TestDialog over it, set the subject and sender, then press a button by
// calling its handler. Scores flow from the grids into the result edit and, through FakeMarks,
// into a map from page to marked rows. One test uses the EditorTest fixture instead: it saves the
// tables, then compares ScoreTables on the grids with ScoreMessage on the files.
class FakeMarks final : public MatchMarks {
  public:
    // Assigns instead of appending, so the map holds the last list given for a page.
    void MarkRows(int32_t page, const std::vector<int32_t>& rows) override { marked[page] = rows; }
    std::map<int32_t, std::vector<int32_t>> marked;
};

// Works on the grids and the application of the window it is given. The tests declare the
// MemoryWindow first, so it is destroyed after the dialog.
struct TestDialog {
    // Members are built in the order of their declarations: files must come before main, and form
    // last, since it is given main, the edits and marks.
    explicit TestDialog(MemoryWindow& w)
        : main(w.Controls(), files),
          form({w.application, main, subject, sender, result, marks}, w.gridAsunto, w.gridSender) {}
    LocalFileStore files;
    TfrmMain main;
    MemoryEdit subject;
    MemoryEdit sender;
    MemoryEdit result;
    FakeMarks marks;
    TfrmTest form;
};

using Rows = std::vector<std::vector<std::string>>;

TEST(TestDialog, ScoresTheTablesAndMarksTheRowsThatAddedPoints) {
    MemoryWindow w;
    const Rows subjectRows = {
        {"Contains", "cheap", "N", "30"}, {"Contains", "cheap", "Y", "500"},  // case matters: no match
        {"Contains", "buy", "N", ""},  // empty points: Save writes a line the reader drops
        {"Bogus", "", "N", "7"},       // Save writes it as IsUpperCase
        {"EndsWith", "now", "N", "-5"},
    };
    const Rows senderRows = {
        {"No Condition", "", "EndsWith", ".biz", "N", "8"},
        {"Equals", "x", "No Condition", "", "N", "0"},  // holds, but adds nothing
    };
    w.gridAsunto.Fill(subjectRows);
    w.gridSender.Fill(senderRows);
    // Row 3 is made current so that the check below notices if scoring moves the selection.
    w.gridAsunto.SetRow(3);
    TestDialog dialog(w);
    dialog.subject.text = "BUY CHEAP NOW";
    dialog.sender.text = "Shop <x@shop.biz>";

    dialog.form.btnTestScoreClick();
    EXPECT_EQ(dialog.result.text,
              "Score: 40\r\n"
              "Subject: 32, row 1 (line 2), row 4 (line 5), row 5 (line 6)\r\n"
              "Sender: 8, row 1 (line 2)\r\n");
    EXPECT_THAT(dialog.marks.marked[kSubjectPage], ElementsAre(1, 4, 5));
    EXPECT_THAT(dialog.marks.marked[kSenderPage], ElementsAre(1));
    EXPECT_EQ(w.gridAsunto.Rows(), subjectRows) << "the tables are only read";
    EXPECT_EQ(w.gridSender.Rows(), senderRows);
    EXPECT_EQ(w.gridAsunto.Row(), 3);
    EXPECT_THAT(w.application.errors, IsEmpty());

    // No rule in either table holds for these texts, so the second run has to overwrite both the
    // text and the marks of the first.
    dialog.subject.text = "hello";
    dialog.sender.text = "a@b.org";
    dialog.form.btnTestScoreClick();
    EXPECT_EQ(dialog.result.text, "Score: 0\r\nSubject: 0, no row added points\r\nSender: 0, no row added points\r\n");
    EXPECT_THAT(dialog.marks.marked[kSubjectPage], IsEmpty()) << "earlier marks are replaced";
}

// 60 + 50 = 110 passes the limit at row 2, and the score stays 110 instead of being cut to 100.
// Row 3 would match "abc" too but is not reached. The sender row has no condition on either part,
// so a total of 115 would show that the sender was scored after all.
TEST(TestDialog, StopsAtTheLimitAndLeavesTheSenderOut) {
    MemoryWindow w;
    w.gridAsunto.Fill({{"Contains", "a", "N", "60"}, {"Contains", "b", "N", "50"}, {"Contains", "c", "N", "30"}});
    w.gridSender.Fill({{"No Condition", "", "No Condition", "", "N", "5"}});
    TestDialog dialog(w);
    dialog.subject.text = "abc";
    dialog.form.btnTestScoreClick();
    EXPECT_EQ(dialog.result.text,
              "Score: 110\r\n"
              "Subject: 110, row 1 (line 2), row 2 (line 3); stopped at 100 after row 2 (line 3)\r\n"
              "Sender: not scored, the subject reached 100\r\n");
    EXPECT_THAT(dialog.marks.marked[kSenderPage], IsEmpty());
}

class TestDialogAndSave : public EditorTest {};

// What the dialog shows is what the plug-in's scorers give once Save has written the same tables.
TEST_F(TestDialogAndSave, AgreeOnEveryMessage) {
    // The rows hold values that a trip through the file could change: points with a leading zero,
    // a pattern with bytes outside printable ASCII, empty patterns, negative points and a domain
    // in capitals.
    w_.gridAsunto.Fill({{"ContainsWord", "free", "N", "20"},
                        {"StartsWith", "[SPAM]", "Y", "100"},
                        {"IsUpperCase", "", "N", "25"},
                        {"Equals", "", "N", "40"},
                        {"Contains", "a\x84\xC5\x03z", "N", "9"},
                        {"EndsWith", "!!!", "Y", "010"}});
    w_.gridSender.Fill({{"No Condition", "", "EndsWith", ".xyz", "N", "40"},
                        {"IsMostlyNumbers", "", "No Condition", "", "N", "30"},
                        {"notContains", "", "Equals", "EXAMPLE.org", "N", "-30"},
                        {"Equals", "noreply", "notContains", "example", "Y", "10"}});
    // Save has to run before the comparison, because ScoreMessage reads the rule files while
    // ScoreTables reads the grids.
    form_.btnSaveClick();
    ASSERT_THAT(w_.application.errors, IsEmpty());

    // The prefix rule alone gives "[SPAM] hello" 100 points, so that message covers the case where
    // the sender is left out, although its user part is all digits.
    const std::pair<const char*, const char*> messages[] = {
        {"Free gift!!!", "Promo <promo@deals.xyz>"},
        {"[SPAM] hello", "8823716@mail.com"},
        {"WIN NOW!!!", "<noreply@github.net>"},
        {"", "Ana <ana@example.org>"},
        {"free", ""},
        {"a\x84\xC5\x03z", "noreply@example.com"},
    };
    const RuleSource rules = RuleSource::InFolder("./");
    for (const auto& [subject, sender] : messages) {
        SCOPED_TRACE(subject);
        const TestScore score = ScoreTables(w_.gridAsunto, w_.gridSender, subject, sender);
        EXPECT_EQ(score.total, ScoreMessage(subject, sender, rules, rules, nullptr, kQuiet).total);
        // The comparison is strict: a subject that scores exactly the limit already leaves the
        // sender out.
        EXPECT_EQ(score.senderScored, score.subject.score < SpamScoreLimit);
    }
}

TEST(TestDialog, BlockAndAllowButtonsFillTheSenderTabForAdd) {
    using Make = void (TfrmTest::*)();
    const struct {
        const char* what;
        Make button;
        const char* sender;
        std::vector<std::string> row;  // the row Add then appends; empty for none
    } cases[] = {
        {"block sender",
         &TfrmTest::btnBlockSenderClick,
         "Bob <bob@spam.example>",
         {"Equals", "bob", "Equals", "spam.example", "N", "100"}},
        {"block domain",
         &TfrmTest::btnBlockDomainClick,
         "bob@spam.example",
         {"No Condition", "", "Equals", "spam.example", "N", "100"}},
        {"allow sender",
         &TfrmTest::btnAllowSenderClick,
         " Boss <boss@work.example> ",
         {"Equals", "boss", "Equals", "work.example", "N", "-100"}},
        // The address is the plug-in's: behind the last "<", so a display name cannot fake it.
        {"display name holding an address",
         &TfrmTest::btnBlockSenderClick,
         "\"a@b.example <x>\" <c@d.example>",
         {"Equals", "c", "Equals", "d.example", "N", "100"}},
        {"user up to the first @",
         &TfrmTest::btnBlockSenderClick,
         "a@b@c.example",
         {"Equals", "a", "Equals", "b@c.example", "N", "100"}},
        {"no address", &TfrmTest::btnBlockSenderClick, "", {}},
        {"no user to block", &TfrmTest::btnAllowSenderClick, "example.com", {}},
        {"a domain alone can be blocked",
         &TfrmTest::btnBlockDomainClick,
         "<example.com>",
         {"No Condition", "", "Equals", "example.com", "N", "100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryWindow w;
        TestDialog dialog(w);
        // Both controls start opposite to what the checks below expect, so passing them shows that
        // the button itself set them.
        w.chkSenderKill.checked = true;
        w.speSender.enabled = false;
        dialog.sender.text = c.sender;
        (dialog.form.*c.button)();
        // An empty row stands for a refused press: one error, and the tab does not change.
        // "example.com" has no user part, so allowing that sender is refused, while blocking the
        // domain of "<example.com>" works.
        if (c.row.empty()) {
            EXPECT_EQ(w.application.errors.size(), 1u);
            EXPECT_EQ(w.pestanyas.active, kSubjectPage);
            continue;
        }
        EXPECT_TRUE(w.application.errors.empty());
        EXPECT_EQ(w.pestanyas.active, kSenderPage);
        EXPECT_FALSE(w.chkSenderKill.checked);
        EXPECT_TRUE(w.speSender.enabled);
        // A table without rules still has one blank row, so a size of 1 with an empty first cell
        // means that no rule was added.
        EXPECT_TRUE(w.gridSender.Rows().size() == 1 && w.gridSender.Rows()[0][0].empty()) << "nothing added yet";
        dialog.main.btnAddClick();
        EXPECT_EQ(w.gridSender.Rows().back(), c.row);
    }
}

}  // namespace
}  // namespace tarvisk::editor::testing
