#include "editor/uImport.h"

#include <exception>
#include <memory>
#include <optional>

#include "editor/Rows.h"
#include "toolbox/Import.h"

namespace tarvisk::editor {

namespace {

bool IsEmptyRow(const StringGrid& grid, int32_t row) {
    for (int32_t col = 0; col < grid.ColCount(); ++col) {
        if (!grid.Cell(col, row).empty()) {
            return false;
        }
    }
    return true;
}

// Appends rows to a table, the lone empty row of a table that holds nothing else taken first;
// answers the first row written, 0 when none was.
template <typename Row, typename Rule>
int32_t AppendRows(StringGrid& grid, const std::vector<Rule>& rules) {
    if (rules.empty()) {
        return 0;
    }
    int32_t row = grid.RowCount() == 2 && IsEmptyRow(grid, 1) ? 1 : grid.RowCount();
    const int32_t first = row;
    grid.SetRowCount(row + static_cast<int32_t>(rules.size()));
    for (const Rule& rule : rules) {
        Row::FromRule(rule).ToCells(grid, row++);
    }
    return first;
}

// "row 5 (line 6)", "rows 5 to 9 (lines 6 to 10)" or "nothing".
std::string RowsText(int32_t first, size_t count) {
    if (count == 0) {
        return "nothing";
    }
    if (count == 1) {
        return RowAndLine(first);
    }
    const int32_t last = first + static_cast<int32_t>(count) - 1;
    std::string text = "rows ";
    text.append(std::to_string(first)).append(" to ").append(std::to_string(last));
    text.append(" (lines ").append(std::to_string(LineOfRow(first))).append(" to ");
    return text.append(std::to_string(LineOfRow(last))).append(")");
}

}  // namespace

TfrmImport::TfrmImport(const TfrmImportControls& controls, FileStore& files) : c_(controls), files_(files) {}

void TfrmImport::btnImportClick() {
    try {
        const std::string path = c_.txtImportFile.Text();
        if (path.empty()) {
            c_.txtImportResult.SetText(
                "Name the file to import: Thunderbird's msgFilterRules.dat, SpamAssassin's "
                "user_prefs or a Sieve script.");
            return;
        }
        const std::string text = ReadAllBytes(*files_.OpenForReading(path));
        const std::optional<toolbox::ImportFormat> format = toolbox::DetectImportFormat(path, text);
        if (!format) {
            c_.txtImportResult.SetText(path +
                                       " is not Thunderbird filters (msgFilterRules.dat), SpamAssassin "
                                       "user_prefs or a Sieve script; nothing was imported.");
            return;
        }
        const toolbox::ImportResult result = toolbox::ImportRules(*format, text);
        const int32_t firstSubject = AppendRows<SubjectRow>(c_.gridAsunto, result.subjectRules);
        const int32_t firstSender = AppendRows<SenderRow>(c_.gridSender, result.senderRules);
        std::string summary = "Added to the Subject table: " + RowsText(firstSubject, result.subjectRules.size()) +
                              "; to the Sender table: " + RowsText(firstSender, result.senderRules.size()) +
                              ". They are not saved until Save.\r\n";
        summary.append(toolbox::ImportSummary(path, *format, result));
        c_.txtImportResult.SetText(summary);
    } catch (const std::exception& error) {
        c_.application.ShowError(error.what());
    }
}

}  // namespace tarvisk::editor
