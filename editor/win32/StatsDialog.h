// The Statistics window on the Windows API: the mail to score, the threshold, a progress bar and
// Cancel while the mail is scored off the window's thread, the chart of the scores of each input and
// the rules that hit most, and below it the list of rows with their hits; choosing a line selects its
// row in the main window.
#pragma once

#include <memory>

#include "editor/uStats.h"
#include "editor/win32/ChartPicture.h"
#include "editor/win32/EditBox.h"
#include "editor/win32/FindingList.h"
#include "editor/win32/Grid.h"
#include "editor/win32/ToolWindow.h"
#include "editor/win32/Win32.h"
#include "editor/win32/WorkControls.h"
#include "mail/Mail.h"

namespace tarvisk::editor::win32 {

// Identifiers of the Statistics button on the main window and of the window's controls.
enum StatsControlId : int {
    kIdBtnStats = 380,
    kIdTxtStatsInputs,
    kIdBtnStatsFile,
    kIdBtnStatsFolder,
    kIdTxtStatsThreshold,
    kIdBtnStatsRun,
    kIdBtnStatsCancel,
    kIdPrgStats,
    kIdTxtStatsStatus,
    kIdLstStats,
    kIdChtStats,
    kIdBtnStatsClose,
};

inline constexpr const char* kStatsWindowClass = "TfrmStats";
inline constexpr const char* kStatsWindowCaption = "Statistics";

class StatsDialog final : public ToolWindow {
  public:
    // A window owned by the main window, scoring mail read through mail on its two grids' rules and
    // selecting rows through rows; not shown yet.
    StatsDialog(HWND owner,
                Application& application,
                RowSelector& rows,
                mail::MailSource& mail,
                const Grid& gridAsunto,
                const Grid& gridSender);
    ~StatsDialog() override;
    void Open();

  private:
    void OnButton(int id) override;
    void OnCommand(int id, int code) override;
    bool OnTimer() override;
    // Cancel while the work runs, then the list.
    HWND FocusHome() const override;

    HFONT reportFont_;
    std::unique_ptr<InputsBox> txtStatsInputs_;
    std::unique_ptr<Edit> txtStatsThreshold_;
    std::unique_ptr<StatusText> txtStatsStatus_;
    std::unique_ptr<FindingList> lstStats_;
    std::unique_ptr<ChartPicture> chtStats_;
    std::unique_ptr<Progress> prgStats_;
    std::unique_ptr<PushButton> btnStatsRun_;
    std::unique_ptr<PushButton> btnStatsCancel_;
    std::unique_ptr<TfrmStats> form_;
};

}  // namespace tarvisk::editor::win32
