/*
 * Carries rules between their three forms: the parsed rule, the cells of a grid row and the line
 * of a rule file. SubjectRow and SenderRow stand in the middle: FromRule or FromCells makes one,
 * and ToCells or Line passes it on. Conditions are held by name in a row and turned back into
 * numbers only for the line, while points stay text throughout. Saving goes from cells to lines
 * through TableLines, and adding rules goes from rules to cells through AppendRows.
 */
#include "editor/Rows.h"

#include "editor/uFunciones.h"

namespace tarvisk::editor {

namespace {

// The enum's value is used directly as the grid's column index, so reordering SubjectColumn or
// SenderColumn moves the cells that are read and written.
template <typename Column>
std::string CellOf(const StringGrid& grid, Column column, int32_t row) {
    return grid.Cell(static_cast<int32_t>(column), row);
}

template <typename Column>
void SetCellOf(StringGrid& grid, Column column, int32_t row, std::string_view text) {
    grid.SetCell(static_cast<int32_t>(column), row, text);
}

// A number without a name shows as itself, so the user sees what the file holds.
std::string SubjectConditionCell(int32_t condition) {
    std::string name = std::to_string(condition);
    SubjectConditionName(condition, name);
    return name;
}

std::string SenderConditionCell(int32_t condition) {
    // Starts as the number, so that a condition for which no name is put in still shows something.
    std::string name = std::to_string(condition);
    SenderConditionName(condition, name);
    return name;
}

// Starts at row 1, so the heading row gives no line and the first element belongs to row 1. Every
// data row gives a line, an empty one too; nothing is checked or left out here.
template <typename Row>
std::vector<std::string> TableLines(const StringGrid& grid) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(grid.RowCount()));
    for (int32_t row = 1; row < grid.RowCount(); ++row) {
        lines.push_back(Row::FromCells(grid, row).Line());
    }
    return lines;
}

}  // namespace

SubjectRow SubjectRow::FromRule(const TSubjectFormat& rule) {
    return {SubjectConditionCell(rule.Condition), rule.Pattern, rule.CaseMatters, std::to_string(rule.Points)};
}

SubjectRow SubjectRow::FromCells(const StringGrid& grid, int32_t row) {
    // The points are taken as the cell's text, not as a number, so Line passes on what the table
    // shows.
    return {CellOf(grid, SubjectColumn::Condition, row), CellOf(grid, SubjectColumn::Pattern, row),
            YNToBool(CellOf(grid, SubjectColumn::CaseMatters, row)), CellOf(grid, SubjectColumn::Points, row)};
}

// Writes into a row that must already be there; AppendRulesAsRows enlarges the grid before it
// calls this.
void SubjectRow::ToCells(StringGrid& grid, int32_t row) const {
    SetCellOf(grid, SubjectColumn::Condition, row, condition);
    SetCellOf(grid, SubjectColumn::Pattern, row, pattern);
    SetCellOf(grid, SubjectColumn::CaseMatters, row, BoolToYN(caseMatters));
    SetCellOf(grid, SubjectColumn::Points, row, points);
}

int32_t SubjectRow::ConditionNumber() const {
    return SubjectConditionNumber(condition);
}

std::string SubjectRow::Line() const {
    return FormatSubjectLine(ConditionNumber(), pattern, caseMatters, points);
}

SenderRow SenderRow::FromRule(const TSenderFormat& rule) {
    // The user and domain conditions share one set of names, so both go through the same
    // conversion, here and on the way back to numbers.
    return {SenderConditionCell(rule.UserCondition),
            rule.UserPattern,
            SenderConditionCell(rule.DomainCondition),
            rule.DomainPattern,
            rule.CaseMatters,
            std::to_string(rule.Points)};
}

SenderRow SenderRow::FromCells(const StringGrid& grid, int32_t row) {
    return {CellOf(grid, SenderColumn::UserCondition, row),         CellOf(grid, SenderColumn::UserPattern, row),
            CellOf(grid, SenderColumn::DomainCondition, row),       CellOf(grid, SenderColumn::DomainPattern, row),
            YNToBool(CellOf(grid, SenderColumn::CaseMatters, row)), CellOf(grid, SenderColumn::Points, row)};
}

void SenderRow::ToCells(StringGrid& grid, int32_t row) const {
    SetCellOf(grid, SenderColumn::UserCondition, row, userCondition);
    SetCellOf(grid, SenderColumn::UserPattern, row, userPattern);
    SetCellOf(grid, SenderColumn::DomainCondition, row, domainCondition);
    SetCellOf(grid, SenderColumn::DomainPattern, row, domainPattern);
    SetCellOf(grid, SenderColumn::CaseMatters, row, BoolToYN(caseMatters));
    SetCellOf(grid, SenderColumn::Points, row, points);
}

int32_t SenderRow::UserConditionNumber() const {
    return SenderConditionNumber(userCondition);
}

int32_t SenderRow::DomainConditionNumber() const {
    return SenderConditionNumber(domainCondition);
}

std::string SenderRow::Line() const {
    return FormatSenderLine(UserConditionNumber(), userPattern, DomainConditionNumber(), domainPattern, caseMatters,
                            points);
}

std::string RowAndLine(int32_t row) {
    return "row " + std::to_string(row) + " (line " + std::to_string(LineOfRow(row)) + ")";
}

std::vector<std::string> SubjectTableLines(const StringGrid& gridAsunto) {
    return TableLines<SubjectRow>(gridAsunto);
}

std::vector<std::string> SenderTableLines(const StringGrid& gridSender) {
    return TableLines<SenderRow>(gridSender);
}

namespace {

// Empty means no characters at all: a single blank, or an N in the case column, makes the row
// count as filled.
bool IsEmptyRow(const StringGrid& grid, int32_t row) {
    for (int32_t col = 0; col < grid.ColCount(); ++col) {
        if (!grid.Cell(col, row).empty()) {
            return false;
        }
    }
    return true;
}

}  // namespace

// A count of 2 is the heading and one data row. Such a table holds no rule, so AppendRulesAsRows
// may write over that row.
bool OnlyAnEmptyRow(const StringGrid& grid) {
    return grid.RowCount() == 2 && IsEmptyRow(grid, 1);
}

namespace {

// Answers the first row written, 0 when none was.
template <typename Row, typename Rule>
int32_t AppendRulesAsRows(StringGrid& grid, const std::vector<Rule>& rules) {
    // Returns before the grid is touched, so adding nothing keeps a lone empty row as it is.
    if (rules.empty()) {
        return 0;
    }
    // The first row to write is also the number of rows to keep, heading included. With a lone
    // empty row, three rules start at 1 and the count becomes 4; with four filled rows the count
    // is 5, so two rules take rows 5 and 6 and the count becomes 7.
    int32_t row = OnlyAnEmptyRow(grid) ? 1 : grid.RowCount();
    const int32_t first = row;
    grid.SetRowCount(row + static_cast<int32_t>(rules.size()));
    for (const Rule& rule : rules) {
        Row::FromRule(rule).ToCells(grid, row++);
    }
    return first;
}

// How the windows name the rows that were added: "row 5 (line 6)", "rows 5 to 9 (lines 6 to 10)" or
// "nothing".
std::string RowsText(int32_t first, size_t count) {
    // Must come before first is used, since AppendRulesAsRows answers 0 when there were no rules,
    // and row 0 is the heading.
    if (count == 0) {
        return "nothing";
    }
    if (count == 1) {
        return RowAndLine(first);
    }
    // Both ends are included, hence the -1: five rules from row 5 end at row 9.
    const int32_t last = first + static_cast<int32_t>(count) - 1;
    std::string text = "rows ";
    text.append(std::to_string(first)).append(" to ").append(std::to_string(last));
    text.append(" (lines ").append(std::to_string(LineOfRow(first))).append(" to ");
    return text.append(std::to_string(LineOfRow(last))).append(")");
}

}  // namespace

std::string AppendRows(StringGrid& gridAsunto,
                       const std::vector<TSubjectFormat>& subjectRules,
                       StringGrid& gridSender,
                       const std::vector<TSenderFormat>& senderRules) {
    // Both tables are filled before the text is built, because it names the rows where the rules
    // landed, and those depend on what each grid held beforehand.
    const int32_t firstSubject = AppendRulesAsRows<SubjectRow>(gridAsunto, subjectRules);
    const int32_t firstSender = AppendRulesAsRows<SenderRow>(gridSender, senderRules);
    return "Added to the Subject table: " + RowsText(firstSubject, subjectRules.size()) +
           "; to the Sender table: " + RowsText(firstSender, senderRules.size());
}

}  // namespace tarvisk::editor
