// The rows of the two rule tables as records: which column holds what, reading a row from its grid
// cells, writing it to them, and the rule line that Save writes for it. This is the one place that
// knows the tables' column order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/Controls.h"
#include "rules/RuleFormat.h"

namespace tarvisk::editor {

// The columns of the subject table (gridAsunto), left to right.
enum class SubjectColumn : int32_t { Condition, Pattern, CaseMatters, Points };
inline constexpr int32_t kSubjectColumns = 4;

// The columns of the sender table (gridSender), left to right.
enum class SenderColumn : int32_t { UserCondition, UserPattern, DomainCondition, DomainPattern, CaseMatters, Points };
inline constexpr int32_t kSenderColumns = 6;

// One row of the subject table, as the table shows it: the condition's name (a number without a
// name shows as itself) and the points as typed.
struct SubjectRow {
    std::string condition;
    std::string pattern;
    bool caseMatters = false;
    std::string points;

    // The row that loading shows for a rule read from the file.
    static SubjectRow FromRule(const TSubjectFormat& rule);
    // The cells of a data row of grid.
    static SubjectRow FromCells(const StringGrid& grid, int32_t row);
    // Writes the row over the cells of a data row of grid.
    void ToCells(StringGrid& grid, int32_t row) const;
    // The condition number Save writes: 7 for a text not in the table.
    int32_t ConditionNumber() const;
    // The line that Save writes for the row (no line end).
    std::string Line() const;

    bool operator==(const SubjectRow&) const = default;
};

// One row of the sender table, like SubjectRow.
struct SenderRow {
    std::string userCondition;
    std::string userPattern;
    std::string domainCondition;
    std::string domainPattern;
    bool caseMatters = false;
    std::string points;

    static SenderRow FromRule(const TSenderFormat& rule);
    static SenderRow FromCells(const StringGrid& grid, int32_t row);
    void ToCells(StringGrid& grid, int32_t row) const;
    // The condition numbers Save writes: 15 for a text not in the table.
    int32_t UserConditionNumber() const;
    int32_t DomainConditionNumber() const;
    std::string Line() const;

    bool operator==(const SenderRow&) const = default;
};

// Data row r of a table is saved as line r + 1 of its file, the header being line 1.
constexpr size_t LineOfRow(int32_t row) {
    return static_cast<size_t>(row) + 1;
}
constexpr int32_t RowOfLine(size_t line) {
    return static_cast<int32_t>(line) - 1;
}
// How the windows name a row, with the file line that the reports of tarvisk-host name:
// "row 11 (line 12)".
std::string RowAndLine(int32_t row);

// Appends rules to the two tables as unsaved rows, the lone empty row of a table that holds nothing
// else taken first, and answers what was added in the windows' words: "Added to the Subject table:
// row 5 (line 6); to the Sender table: nothing" (or "rows 5 to 9 (lines 6 to 10)").
std::string AppendRows(StringGrid& gridAsunto,
                       const std::vector<TSubjectFormat>& subjectRules,
                       StringGrid& gridSender,
                       const std::vector<TSenderFormat>& senderRules);

// The lines that Save writes for the data rows of a table, in row order: line r - 1 of the result
// is data row r, which is line r + 1 of the file.
std::vector<std::string> SubjectTableLines(const StringGrid& gridAsunto);
std::vector<std::string> SenderTableLines(const StringGrid& gridSender);

// Whether the table holds nothing but the one empty row of a new table, where rows added go.
bool OnlyAnEmptyRow(const StringGrid& grid);

}  // namespace tarvisk::editor
