// The page control: a tab control with one sheet window per tab. The sheets are siblings of the
// tab control, laid over its display area above it, so they get the mouse and paint on top; they
// pass their children's notifications on to the main window.
#pragma once

#include <array>

#include "editor/Controls.h"
#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

class Pages final : public PageControl {
  public:
    static constexpr int kPageCount = 2;
    // Creates the tab control with the two captions and a sheet for each.
    Pages(HWND parent,
          int id,
          const std::array<int, kPageCount>& sheetIds,
          const std::array<const char*, kPageCount>& captions,
          const RECT& bounds,
          HFONT tabFont,
          HFONT sheetFont);

    HWND Handle() const { return tab_; }
    HWND Sheet(int index) const { return sheets_[static_cast<size_t>(index)]; }

    int32_t ActivePageIndex() const override;
    void SetActivePageIndex(int32_t index) override { Select(index); }
    // Shows the sheet of the selected tab and hides the other; called on TCN_SELCHANGE.
    void ShowActiveSheet();
    // Selects a tab as the user does, with the notifications the user's click would send.
    void Select(int index);
    // Lays the sheets over the tab control's display area; called after the tab control moved.
    void PlaceSheets();

  private:
    HWND tab_;
    std::array<HWND, kPageCount> sheets_{};
};

}  // namespace tarvisk::editor::win32
