/*
 * Keeps one vector of strings per row, the header being row 0. Cell, SetCell and SetRow check
 * their indexes before use, and SetRowCount keeps row_ inside the table.
 */
#include "editor/StringTable.h"

#include <algorithm>

namespace tarvisk::editor {

namespace {

// Cell answers by reference, so the empty text needs an object that outlives the call.
const std::string kNoText;

}  // namespace

StringTable::StringTable(int32_t colCount) : colCount_(std::max(colCount, 1)) {
    SetRowCount(2);
}

void StringTable::SetRowCount(int32_t count) {
    count = std::max(count, 1);
    // Rows are dropped whole, so a row added later starts empty.
    rows_.resize(static_cast<size_t>(count), std::vector<std::string>(static_cast<size_t>(colCount_)));
    // Cutting 5 rows to 3 moves current row 4 to 2. With just the header left it becomes 0, a row
    // that SetRow itself refuses.
    if (row_ >= count) {
        row_ = count - 1;
    }
}

const std::string& StringTable::Cell(int32_t col, int32_t row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) {
        return kNoText;
    }
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

bool StringTable::SetCell(int32_t col, int32_t row, std::string_view text) {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) {
        return false;
    }
    rows_[static_cast<size_t>(row)][static_cast<size_t>(col)].assign(text);
    return true;
}

bool StringTable::SetRow(int32_t row) {
    if (row < 1 || row >= RowCount()) {
        return false;
    }
    row_ = row;
    return true;
}

}  // namespace tarvisk::editor
