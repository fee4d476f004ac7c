// The list of the Check and Statistics windows: a list box of single-line items, scrolled sideways for
// the long ones, that the windows' logic fills and reads the choice of.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/Controls.h"
#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

class FindingList final : public ListBox {
  public:
    FindingList(HWND parent, int id, const RECT& bounds, HFONT font);
    HWND Handle() const { return hwnd_; }
    void SetItems(const std::vector<std::string>& items) override;
    int32_t ItemIndex() const override;

  private:
    HWND hwnd_;
};

}  // namespace tarvisk::editor::win32
