// A pen and a brush selected into a device context for the length of a scope: the old ones are put
// back and the new ones freed after (a stock brush is never freed).
#pragma once

#include <windows.h>

namespace tarvisk::editor::win32 {

class DrawingTools {
  public:
    DrawingTools(HDC dc, HPEN pen, HBRUSH brush)
        : dc_(dc), pen_(pen), brush_(brush), oldPen_(::SelectObject(dc, pen)), oldBrush_(::SelectObject(dc, brush)) {}
    // A solid pen of width and a solid brush.
    DrawingTools(HDC dc, COLORREF line, COLORREF fill, int width = 1)
        : DrawingTools(dc, ::CreatePen(PS_SOLID, width, line), ::CreateSolidBrush(fill)) {}
    ~DrawingTools() {
        ::SelectObject(dc_, oldPen_);
        ::SelectObject(dc_, oldBrush_);
        ::DeleteObject(pen_);
        if (brush_ != ::GetStockObject(NULL_BRUSH)) {
            ::DeleteObject(brush_);
        }
    }
    DrawingTools(const DrawingTools&) = delete;
    DrawingTools& operator=(const DrawingTools&) = delete;

  private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ oldPen_;
    HGDIOBJ oldBrush_;
};

}  // namespace tarvisk::editor::win32
