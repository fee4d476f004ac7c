// Small helpers of the editor's commands: the case column's "Y"/"N" and removing a grid row.
#pragma once

#include <string>
#include <string_view>

#include "editor/Controls.h"

namespace tarvisk::editor {

// "Y" for true, "N" for false: how the tables show a case flag.
std::string BoolToYN(bool flag);

// True exactly when text is "Y", byte for byte.
bool YNToBool(std::string_view text);

// Removes the grid's current data row, moving the rows below it up whole; the row that followed
// (or the new last row) becomes current, and a grid left without data rows gets one empty row.
void DeleteGridRow(StringGrid& grid);

}  // namespace tarvisk::editor
