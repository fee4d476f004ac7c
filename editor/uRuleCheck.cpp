/*
 * Lists the problems of the two rule tables and of the last load, and leads from a listed problem
 * to its row. CheckTables runs the rule checker over the grids' lines, then adds what the load
 * left out. Refresh keeps the items in items_ and shows their texts in the same order, so
 * lstFindingsClick can use the list's index to find the item. A row of 0 marks an item with no
 * grid row to go to.
 */
#include "editor/uRuleCheck.h"

#include <exception>
#include <utility>

#include "editor/FileStore.h"
#include "editor/Rows.h"
#include "reports/RuleCheck.h"

namespace tarvisk::editor {

namespace {

const char* TableName(RuleFile file) {
    return file == RuleFile::Subject ? "Subject" : "Sender";
}

void AddTableFindings(std::vector<CheckItem>& items, RuleFile file, std::vector<std::string> lines) {
    lines.insert(lines.begin(), std::string(RulesFileHeader));
    const reports::FileCheck check = reports::CheckRuleLines(file, lines);
    for (const reports::Finding& finding : check.findings) {
        const int32_t row = finding.line >= 2 ? RowOfLine(finding.line) : 0;
        std::string text = TableName(file);
        if (row != 0) {
            text.append(" ").append(RowAndLine(row));
        }
        text.append(": ").append(finding.problem);
        items.push_back({file, row, std::move(text)});
    }
}

// These items describe the file on disk, not the grid, so they have row 0 and a click on them
// selects nothing. The conditions are tested independently, so one file can give several kinds of
// item.
void AddDropped(std::vector<CheckItem>& items, RuleFile file, const LoadLoss& loss) {
    const std::string name(RuleFileName(file));
    if (loss.notLoaded) {
        items.push_back({file, 0, name + ": not loaded in full; the first Save keeps it in " + BackupPathFor(name)});
    }
    if (loss.wrongHeader) {
        std::string text = name;
        text.append(": not loaded, its first line is not the header; the first Save keeps it in ")
            .append(name)
            .append(".bak");
        items.push_back({file, 0, std::move(text)});
        for (const std::string& cause : loss.headerCauses) {
            items.push_back({file, 0, name + " line 1: " + cause});
        }
    }
    for (const DroppedLine& dropped : loss.lines) {
        std::string text = name;
        text.append(" line ").append(std::to_string(dropped.line)).append(", not loaded: ").append(dropped.reason);
        items.push_back({file, 0, std::move(text)});
    }
}

}  // namespace

std::vector<CheckItem> CheckTables(const StringGrid& gridAsunto,
                                   const StringGrid& gridSender,
                                   const LoadLoss& subjectLoss,
                                   const LoadLoss& senderLoss) {
    std::vector<CheckItem> items;
    // Findings in the rows come first, subject before sender, and the load losses follow in the
    // same order.
    AddTableFindings(items, RuleFile::Subject, SubjectTableLines(gridAsunto));
    AddTableFindings(items, RuleFile::Sender, SenderTableLines(gridSender));
    AddDropped(items, RuleFile::Subject, subjectLoss);
    AddDropped(items, RuleFile::Sender, senderLoss);
    return items;
}

TfrmCheck::TfrmCheck(const TfrmCheckControls& controls,
                     const StringGrid& gridAsunto,
                     const StringGrid& gridSender,
                     const LoadLoss& subjectLoss,
                     const LoadLoss& senderLoss)
    : c_(controls),
      gridAsunto_(gridAsunto),
      gridSender_(gridSender),
      subjectLoss_(subjectLoss),
      senderLoss_(senderLoss) {}

void TfrmCheck::Refresh() {
    try {
        // The tables are checked anew on each call, so edits made since the last one are taken in;
        // the old items are replaced as a whole.
        items_ = CheckTables(gridAsunto_, gridSender_, subjectLoss_, senderLoss_);
        std::vector<std::string> texts;
        texts.reserve(items_.size() + 1);
        for (const CheckItem& item : items_) {
            texts.push_back(item.text);
        }
        // This text has no item behind it: items_ is empty then, so a click on it fails the bounds
        // test in lstFindingsClick.
        if (texts.empty()) {
            texts.emplace_back("No problems: every row adds its points as it reads.");
        }
        c_.lstFindings.SetItems(texts);
    } catch (const std::exception& error) {
        c_.application.ShowError(error.what());
    }
}

void TfrmCheck::lstFindingsClick() {
    try {
        const int32_t index = c_.lstFindings.ItemIndex();
        // The index is tested for a negative value before the cast, which would otherwise turn it
        // into a huge number, and against the size before the item's row is read.
        if (index >= 0 && static_cast<size_t>(index) < items_.size() && items_[static_cast<size_t>(index)].row > 0) {
            const CheckItem& item = items_[static_cast<size_t>(index)];
            c_.rows.SelectRow(item.file, item.row);
        }
    } catch (const std::exception& error) {
        c_.application.ShowError(error.what());
    }
}

}  // namespace tarvisk::editor
