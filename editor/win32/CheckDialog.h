// The Check window on the Windows API: a list of what the rule check finds in the tables as they
// stand, beside the main window; choosing a finding selects its row there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/Controls.h"
#include "editor/uRuleCheck.h"
#include "editor/win32/Grid.h"
#include "editor/win32/ToolWindow.h"
#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

// Identifiers of the Check button on the main window and of the window's controls.
enum CheckControlId : int {
    kIdBtnCheck = 320,
    kIdLstFindings,
    kIdBtnCheckAgain,
    kIdBtnCheckClose,
};

inline constexpr const char* kCheckWindowClass = "TfrmCheck";
inline constexpr const char* kCheckWindowCaption = "Check";

// A list box of single-line items, scrolled sideways for the long ones.
class FindingList final : public ListBox {
  public:
    FindingList(HWND parent, int id, const RECT& bounds, HFONT font);
    HWND Handle() const { return hwnd_; }
    void SetItems(const std::vector<std::string>& items) override;
    int32_t ItemIndex() const override;

  private:
    HWND hwnd_;
};

class CheckDialog final : public ToolWindow {
  public:
    // A window owned by the main window, checking its two grids and what its load left out; not
    // shown yet.
    CheckDialog(HWND owner,
                Application& application,
                RowSelector& rows,
                const Grid& gridAsunto,
                const Grid& gridSender,
                const LoadLoss& subjectLoss,
                const LoadLoss& senderLoss);
    // Shows the window over the main window and checks the tables as they are now.
    void Open();

  private:
    void OnButton(int id) override;
    void OnCommand(int id, int code) override;

    std::unique_ptr<FindingList> lstFindings_;
    std::unique_ptr<TfrmCheck> form_;
};

}  // namespace tarvisk::editor::win32
