// A check box that the user toggles; setting its state from code raises no click.
#pragma once

#include "editor/Controls.h"
#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

class Check final : public CheckBox {
  public:
    Check(HWND parent, int id, const char* caption, const RECT& bounds, HFONT font)
        : hwnd_(CreateChild(parent, WC_BUTTONA, caption, BS_AUTOCHECKBOX | WS_TABSTOP, 0, id, bounds, font)) {}

    HWND Handle() const { return hwnd_; }
    bool Checked() const override { return ::SendMessageA(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void SetChecked(bool checked) override {
        ::SendMessageA(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }

  private:
    HWND hwnd_;
};

}  // namespace tarvisk::editor::win32
