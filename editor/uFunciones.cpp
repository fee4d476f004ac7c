// Small helpers of the editor's commands: the case column's "Y"/"N" and removing a grid row.
#include "editor/uFunciones.h"

namespace tarvisk::editor {

std::string BoolToYN(bool flag) {
    return flag ? "Y" : "N";
}

bool YNToBool(std::string_view text) {
    // The match is exact: "y" and "Y " read as false.
    return text == "Y";
}

void DeleteGridRow(StringGrid& grid) {
    const int32_t row = grid.Row();
    if (row >= 1 && row < grid.RowCount()) {
        const int32_t last = grid.RowCount() - 1;
        // Going downwards copies each row before it is overwritten. With 5 rows and row 2 current,
        // rows 3 and 4 move to 2 and 3, and the count drops to 4.
        for (int32_t r = row; r < last; ++r) {
            for (int32_t col = 0; col < grid.ColCount(); ++col) {
                grid.SetCell(col, r, grid.Cell(col, r + 1));
            }
        }
        grid.SetRowCount(last);
        if (row < grid.RowCount()) {
            grid.SetRow(row);
            grid.SetFocus();
        } else if (grid.RowCount() > 1) {
            grid.SetRow(grid.RowCount() - 1);
        }
    }
    // When the only data row was removed, an empty row 1 is put back and made current, so the
    // table keeps a row to fill in.
    if (grid.RowCount() < 2) {
        grid.SetRowCount(2);
        for (int32_t col = 0; col < grid.ColCount(); ++col) {
            grid.SetCell(col, 1, "");
        }
        grid.SetRow(1);
    }
}

}  // namespace tarvisk::editor
