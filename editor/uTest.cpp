// The Test window's logic (a window of the editor, not a test): scoring the tables as they stand.
#include "editor/uTest.h"

#include <exception>
#include <string>
#include <vector>

#include "editor/Rows.h"
#include "editor/uMain.h"
#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"

namespace tarvisk::editor {

namespace {

// Notes, per table, the rows that added points and where the walk ended. Line n of a file is row
// n - 1 of its table, the header being line 1.
class RowRecorder final : public ScoreObserver {
  public:
    // Holds a reference, so the TestScore must outlive the recorder; ScoreTables keeps both as
    // locals, the score declared first.
    explicit RowRecorder(TestScore& score) : score_(score) {}

    void SubjectRuleCounted(size_t lineNumber, const TSubjectFormat&, int32_t) override {
        score_.subject.rows.push_back(RowOf(lineNumber));
    }
    void SenderRuleCounted(size_t lineNumber, const TSenderFormat&, int32_t) override {
        score_.sender.rows.push_back(RowOf(lineNumber));
    }
    // Called for a table whose walk took place. A table that was never walked keeps the defaults
    // of TableScore: score 0, no rows, limit not reached.
    void WalkEnded(RuleFile file, size_t linesRead, bool reachedLimit, int32_t sum) override {
        TableScore& table = file == RuleFile::Subject ? score_.subject : score_.sender;
        table.score = sum;
        table.lastRow = RowOf(linesRead);
        table.reachedLimit = reachedLimit;
    }

  private:
    static int32_t RowOf(size_t lineNumber) { return RowOfLine(lineNumber); }

    TestScore& score_;
};

// The sender text without the blanks that pasting leaves around it.
std::string_view Trimmed(std::string_view text) {
    // Once a first character is found, a last one exists too, so the length below cannot go wrong:
    // for " ab " first is 1 and last is 2, which gives length 2. Text of blanks alone gives an
    // empty view.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The rule with those conditions on the sender's user and domain parts; none without a domain.
std::optional<SenderRow> SenderRule(std::string_view sender, bool matchUser, const char* points) {
    // A rule on the user needs both parts, while a rule on the domain alone accepts an empty user.
    // Without this check an Equals condition would be made with an empty pattern.
    const PreparedSender cut = PrepareSender(Trimmed(sender));
    if (cut.domain.empty() || (matchUser && cut.user.empty())) {
        return std::nullopt;
    }
    TSenderFormat rule;
    rule.UserCondition = matchUser ? kSenderEquals : kSenderNoCondition;
    rule.UserPattern = matchUser ? cut.user : "";
    rule.DomainCondition = kSenderEquals;
    rule.DomainPattern = cut.domain;
    // The points are set on the row as text, after FromRule has filled it from the rule, so they
    // replace whatever points the row had.
    SenderRow row = SenderRow::FromRule(rule);
    row.points = points;
    return row;
}

// Gives one line for a table, for example "Subject: 0, no row added points". When rows did add
// points, each is named in the order in which it counted.
std::string TableText(const char* name, const TableScore& table) {
    std::string text = std::string(name) + ": " + std::to_string(table.score);
    if (table.rows.empty()) {
        text += ", no row added points";
    }
    for (int32_t row : table.rows) {
        text += ", " + RowAndLine(row);
    }
    // The last row looked at is named because the rows after it had no part in the score, even if
    // they would match.
    if (table.reachedLimit) {
        text += "; stopped at " + std::to_string(SpamScoreLimit) + " after " + RowAndLine(table.lastRow);
    }
    return text + "\r\n";
}

}  // namespace

TestScore ScoreTables(const StringGrid& gridAsunto,
                      const StringGrid& gridSender,
                      std::string_view subject,
                      std::string_view sender) {
    // The result is filled from two sides: the recorder writes the per-table parts while
    // ScoreMessage runs, and the return value supplies the total and whether the sender was
    // scored.
    TestScore result;
    RowRecorder recorder(result);
    const std::vector<std::string> subjectLines = SubjectTableLines(gridAsunto);
    const std::vector<std::string> senderLines = SenderTableLines(gridSender);
    const MessageScore score = ScoreMessage(subject, sender, RuleSource::FromLines(subjectLines),
                                            RuleSource::FromLines(senderLines), &recorder, kQuiet);
    result.senderScored = score.senderScored;
    result.total = score.total;
    return result;
}

std::string TestScoreText(const TestScore& score) {
    std::string text = "Score: " + std::to_string(score.total) + "\r\n";
    text += TableText("Subject", score.subject);
    // An unscored sender table holds only defaults. Printed by TableText it would read as if its
    // rows had been tried without a match, so it gets a line of its own.
    if (score.senderScored) {
        text += TableText("Sender", score.sender);
    } else {
        text += "Sender: not scored, the subject reached " + std::to_string(SpamScoreLimit) + "\r\n";
    }
    return text;
}

std::optional<SenderRow> BlockSenderRule(std::string_view sender) {
    return SenderRule(sender, true, "100");
}

std::optional<SenderRow> BlockDomainRule(std::string_view sender) {
    return SenderRule(sender, false, "100");
}

// Matches just as BlockSenderRule does, but takes points away: a row of 100 and this one, both
// counted, add up to 0. It has no effect when the walk reaches the limit in an earlier row.
std::optional<SenderRow> AllowSenderRule(std::string_view sender) {
    return SenderRule(sender, true, "-100");
}

TfrmTest::TfrmTest(const TfrmTestControls& controls, const StringGrid& gridAsunto, const StringGrid& gridSender)
    : c_(controls), gridAsunto_(gridAsunto), gridSender_(gridSender) {}

void TfrmTest::btnTestScoreClick() {
    try {
        // Scoring comes before any output, so if it throws, the earlier result and marks stay as
        // they are.
        const TestScore score =
            ScoreTables(gridAsunto_, gridSender_, c_.txtTestSubject.Text(), c_.txtTestSender.Text());
        c_.txtTestResult.SetText(TestScoreText(score));
        c_.marks.MarkRows(kSubjectPage, score.subject.rows);
        // Also called when the sender was not scored: the empty list then clears the marks of an
        // earlier test.
        c_.marks.MarkRows(kSenderPage, score.sender.rows);
    } catch (const std::exception& error) {
        c_.application.ShowError(error.what());
    }
}

// The shared path of the three rule buttons, which differ only in the function they pass. The rule
// is only shown in the Sender tab's controls; no table is changed here.
void TfrmTest::TakeSenderRule(std::optional<SenderRow> (*makeRule)(std::string_view)) {
    try {
        const std::optional<SenderRow> row = makeRule(c_.txtTestSender.Text());
        // Without a usable address the Sender tab is left untouched.
        if (!row) {
            c_.application.ShowError("Type or paste a sender with an address, such as Bob <bob@example.com>.");
            return;
        }
        c_.senderTab.ShowSenderRule(*row);
    } catch (const std::exception& error) {
        c_.application.ShowError(error.what());
    }
}

void TfrmTest::btnBlockSenderClick() {
    TakeSenderRule(BlockSenderRule);
}

void TfrmTest::btnBlockDomainClick() {
    TakeSenderRule(BlockDomainRule);
}

void TfrmTest::btnAllowSenderClick() {
    TakeSenderRule(AllowSenderRule);
}

}  // namespace tarvisk::editor
