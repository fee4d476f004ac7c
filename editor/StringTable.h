// The cells of one grid, with its current row: the model behind the Win32 grid's virtual list view
// and behind the tests' fake grid, so both keep rows the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::editor {

class StringTable {
  public:
    // A table of colCount columns holding the header row and one empty data row, row 1 current.
    explicit StringTable(int32_t colCount);

    int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
    // Adds empty rows at the end or drops rows from the end; never fewer than the header row. The
    // current row moves up onto the last row when its row was dropped.
    void SetRowCount(int32_t count);
    int32_t ColCount() const { return colCount_; }

    // The text of a cell; a cell outside the table reads as empty.
    const std::string& Cell(int32_t col, int32_t row) const;
    // Writes a cell; false (and nothing written) for a cell outside the table.
    bool SetCell(int32_t col, int32_t row, std::string_view text);

    int32_t Row() const { return row_; }
    // Makes row current when it is a data row; false otherwise.
    bool SetRow(int32_t row);

  private:
    int32_t colCount_;
    std::vector<std::vector<std::string>> rows_;
    int32_t row_ = 1;
};

}  // namespace tarvisk::editor
