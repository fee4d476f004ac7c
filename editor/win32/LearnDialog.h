// The Learn window on the Windows API: the spam and the ham to learn from, the share of ham that may
// be flagged, a progress bar and Cancel while the learner works off the window's thread, the chart
// above the report,
// and Add proposed rules, which puts the proposal in the main window's tables, unsaved.
#pragma once

#include <memory>

#include "editor/uLearn.h"
#include "editor/win32/ChartPicture.h"
#include "editor/win32/EditBox.h"
#include "editor/win32/Grid.h"
#include "editor/win32/ToolWindow.h"
#include "editor/win32/Win32.h"
#include "editor/win32/WorkControls.h"
#include "mail/Mail.h"

namespace tarvisk::editor::win32 {

// Identifiers of the Learn button on the main window and of the window's controls.
enum LearnControlId : int {
    kIdBtnLearn = 360,
    kIdTxtLearnSpam,
    kIdBtnLearnSpamFile,
    kIdBtnLearnSpamFolder,
    kIdTxtLearnHam,
    kIdBtnLearnHamFile,
    kIdBtnLearnHamFolder,
    kIdTxtLearnHamShare,
    kIdBtnLearnRun,
    kIdBtnLearnCancel,
    kIdPrgLearn,
    kIdTxtLearnStatus,
    kIdTxtLearnReport,
    kIdChtLearn,
    kIdBtnLearnAdd,
    kIdBtnLearnClose,
};

inline constexpr const char* kLearnWindowClass = "TfrmLearn";
inline constexpr const char* kLearnWindowCaption = "Learn";

class LearnDialog final : public ToolWindow {
  public:
    // A window owned by the main window, learning from mail read through mail on its two grids'
    // rules and adding the proposal to them; not shown yet.
    LearnDialog(HWND owner, Application& application, mail::MailSource& mail, Grid& gridAsunto, Grid& gridSender);
    ~LearnDialog() override;
    void Open();

  private:
    void OnButton(int id) override;
    void OnCommand(int id, int code) override;
    bool OnTimer() override;
    // Cancel while the work runs, then Add proposed rules, or the report when there is nothing to add.
    HWND FocusHome() const override;

    Grid& gridAsunto_;
    Grid& gridSender_;
    HFONT reportFont_;
    std::unique_ptr<InputsBox> txtLearnSpam_;
    std::unique_ptr<InputsBox> txtLearnHam_;
    std::unique_ptr<Edit> txtLearnHamShare_;
    std::unique_ptr<StatusText> txtLearnStatus_;
    std::unique_ptr<ReportBox> txtLearnReport_;
    std::unique_ptr<ChartPicture> chtLearn_;
    std::unique_ptr<Progress> prgLearn_;
    std::unique_ptr<PushButton> btnLearnRun_;
    std::unique_ptr<PushButton> btnLearnCancel_;
    std::unique_ptr<PushButton> btnLearnAdd_;
    std::unique_ptr<TfrmLearn> form_;
};

}  // namespace tarvisk::editor::win32
