// A drop-down list (a combo box whose text is always one of its items).
#pragma once

#include <string_view>
#include <vector>

#include "editor/Controls.h"
#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

class DropDown final : public DropDownList {
  public:
    // bounds give the closed box; the list opens below it. With dropsDownOnTyping, a key typed into
    // the closed box opens the list first, so the user sees the item the key chose.
    DropDown(HWND parent,
             int id,
             const RECT& bounds,
             HFONT font,
             const std::vector<std::string_view>& items,
             bool dropsDownOnTyping);

    HWND Handle() const { return hwnd_; }

    std::string Text() const override;
    void SetItemIndex(int32_t index) override;

  private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_;
};

}  // namespace tarvisk::editor::win32
