// Small helpers of the editor's commands: the case column's "Y"/"N", removing a grid row, and the
// rule line that a table row is saved as.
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

// The subject line that Save writes for a row of the subject table (no line end).
std::string SubjectRowLine(const StringGrid& grid, int32_t row);

// The sender line that Save writes for a row of the sender table (no line end).
std::string SenderRowLine(const StringGrid& grid, int32_t row);

}  // namespace tarvisk::editor
