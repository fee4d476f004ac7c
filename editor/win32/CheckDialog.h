// The Check window on the Windows API: a list of what the rule check finds in the tables as they
// stand, beside the main window; choosing a finding selects its row there.
#pragma once

#include <memory>

#include "editor/Controls.h"
#include "editor/uRuleCheck.h"
#include "editor/win32/FindingList.h"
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
