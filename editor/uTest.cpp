#include "editor/uTest.h"

#include <exception>

#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"
#include "editor/uFunciones.h"
#include "editor/uMain.h"

namespace tarvisk::editor {

namespace {

// Walks the data rows of a table as a scorer walks the lines of its file: the limit is tested
// before each row, and a row that the reader rejects is skipped. valueOf(row, value) reads one row
// and answers false for a rejected one.
template <typename ValueOf>
TableScore WalkRows(const StringGrid& grid, ValueOf valueOf) {
    TableScore table;
    for (int32_t row = 1; row < grid.RowCount(); ++row) {
        if (table.score >= SpamScoreLimit) {
            table.reachedLimit = true;
            break;
        }
        table.lastRow = row;
        int32_t value = 0;
        if (!valueOf(row, value)) {
            continue;
        }
        if (value != 0) {
            table.rows.push_back(row);
        }
        table.score = SaturatingAdd(table.score, value);
    }
    return table;
}

std::string TableText(const char* name, const TableScore& table) {
    std::string text = std::string(name) + ": " + std::to_string(table.score);
    if (table.rows.empty()) {
        text += ", no row added points";
    } else {
        text += table.rows.size() == 1 ? ", row " : ", rows ";
        for (size_t i = 0; i < table.rows.size(); ++i) {
            text += (i == 0 ? "" : ", ") + std::to_string(table.rows[i]);
        }
    }
    if (table.reachedLimit) {
        text += "; stopped at " + std::to_string(SpamScoreLimit) + " after row " + std::to_string(table.lastRow);
    }
    return text + "\r\n";
}

}  // namespace

TestScore ScoreTables(const StringGrid& gridAsunto,
                      const StringGrid& gridSender,
                      std::string_view subject,
                      std::string_view sender) {
    TestScore result;
    const PreparedSubject preparedSubject = PrepareSubject(subject);
    TSubjectFormat subjectRule;
    result.subject = WalkRows(gridAsunto, [&](int32_t row, int32_t& value) {
        if (!ParseSubjectLine(SubjectRowLine(gridAsunto, row), subjectRule)) {
            return false;
        }
        value = SubjectRuleValue(subjectRule, preparedSubject.text, preparedSubject.upper);
        return true;
    });
    result.total = result.subject.score;
    if (result.total >= SpamScoreLimit) {
        return result;
    }

    result.senderScored = true;
    const PreparedSender preparedSender = PrepareSender(sender);
    const SenderParts parts = preparedSender.Parts();
    TSenderFormat senderRule;
    result.sender = WalkRows(gridSender, [&](int32_t row, int32_t& value) {
        if (!ParseSenderLine(SenderRowLine(gridSender, row), senderRule)) {
            return false;
        }
        value = SenderRuleValue(senderRule, parts);
        return true;
    });
    result.total = SaturatingAdd(result.total, result.sender.score);
    return result;
}

std::string TestScoreText(const TestScore& score) {
    std::string text = "Score: " + std::to_string(score.total) + "\r\n";
    text += TableText("Subject", score.subject);
    if (score.senderScored) {
        text += TableText("Sender", score.sender);
    } else {
        text += "Sender: not scored, the subject reached " + std::to_string(SpamScoreLimit) + "\r\n";
    }
    return text;
}

TfrmTest::TfrmTest(const TfrmTestControls& controls, const StringGrid& gridAsunto, const StringGrid& gridSender)
    : c_(controls), gridAsunto_(gridAsunto), gridSender_(gridSender) {}

void TfrmTest::btnTestScoreClick() {
    try {
        const TestScore score =
            ScoreTables(gridAsunto_, gridSender_, c_.txtTestSubject.Text(), c_.txtTestSender.Text());
        c_.txtTestResult.SetText(TestScoreText(score));
        c_.marks.MarkRows(kSubjectPage, score.subject.rows);
        c_.marks.MarkRows(kSenderPage, score.sender.rows);
    } catch (const std::exception& error) {
        c_.application.ShowError(error.what());
    }
}

}  // namespace tarvisk::editor
