// Single-line text boxes: the pattern boxes, and the points boxes with their arrows.
#pragma once

#include "editor/Controls.h"
#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

class Edit final : public EditBox {
  public:
    Edit(HWND parent, int id, const RECT& bounds, HFONT font);
    HWND Handle() const { return hwnd_; }
    std::string Text() const override { return WindowText(hwnd_); }
    void SetText(std::string_view text) override { SetWindowTextBytes(hwnd_, text); }

  private:
    HWND hwnd_;
};

// A points box: an edit box with an up-down control at its right edge, range -10000 to 10000. It
// keeps its text as typed; typing lets through only signs, digits and the decimal separator, and
// losing the focus corrects the text (see SpinText.h).
class Spin final : public SpinEdit {
  public:
    Spin(HWND parent, int id, int upDownId, const RECT& bounds, HFONT font);

    HWND Handle() const { return edit_; }
    HWND UpDown() const { return upDown_; }

    // The edit box lost the focus (EN_KILLFOCUS).
    void OnKillFocus();
    // The arrows were pressed (UDN_DELTAPOS): step the number in the text, within the range.
    void OnDelta(int delta);

    std::string Text() const override { return WindowText(edit_); }
    void SetText(std::string_view text) override { SetWindowTextBytes(edit_, text); }
    bool Enabled() const override { return ::IsWindowEnabled(edit_) != FALSE; }
    void SetEnabled(bool enabled) override;

  private:
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND edit_;
    HWND upDown_;
    char decimalSeparator_;
};

}  // namespace tarvisk::editor::win32
