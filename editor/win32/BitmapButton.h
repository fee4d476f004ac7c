// A push button that shows a picture, with or without a caption. The button is owner-drawn: its
// parent passes WM_DRAWITEM on to Draw.
#pragma once

#include "editor/win32/Pictures.h"
#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

class BitmapButton final {
  public:
    // caption may be empty for a picture-only button; an "&" marks the Alt key's letter.
    BitmapButton(HWND parent, int id, const char* caption, Picture picture, const RECT& bounds, HFONT font);

    HWND Handle() const { return hwnd_; }
    void Draw(const DRAWITEMSTRUCT& item) const;

  private:
    HWND hwnd_;
    Picture picture_;
};

}  // namespace tarvisk::editor::win32
