// The pictures of the bitmap buttons and the program's icon, drawn with GDI at run time so that no
// image file has to ship or be kept in step with the code.
#pragma once

#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

// None: a button of caption only.
enum class Picture { None, Add, Delete, Modify, Save, Close };

inline constexpr int kPictureSize = 16;

// Draws a 16 x 16 picture with its top-left corner at (x, y); in grey when not enabled, which is
// the second of its two states.
void DrawPicture(HDC dc, Picture picture, int x, int y, bool enabled);

// The program's icon, an envelope crossed out, size pixels square. The caller destroys it.
HICON CreateProgramIcon(int size);

}  // namespace tarvisk::editor::win32
