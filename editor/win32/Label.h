// The static parts of the window: bold captions, and the blue lines under them.
#pragma once

#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

// A caption; its parent paints the background (WM_CTLCOLORSTATIC), so it shows transparent.
HWND CreateLabel(HWND parent, const char* caption, const RECT& bounds, HFONT boldFont);

// A filled blue bar, as a window of its own class so that it paints itself.
HWND CreateShape(HWND parent, const RECT& bounds);

}  // namespace tarvisk::editor::win32
