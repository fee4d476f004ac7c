// The Import window on the Windows API: the user names (or browses to) another mail tool's rule
// file, presses Import, and reads what was converted; the new rows are in the main window's tables,
// unsaved until Save.
#pragma once

#include <memory>

#include "editor/FileStore.h"
#include "editor/uImport.h"
#include "editor/win32/EditBox.h"
#include "editor/win32/Grid.h"
#include "editor/win32/TestDialog.h"
#include "editor/win32/ToolWindow.h"
#include "editor/win32/Win32.h"
#include "editor/win32/WorkControls.h"

namespace tarvisk::editor::win32 {

// Identifiers of the Import button on the main window and of the window's controls.
enum ImportControlId : int {
    kIdBtnImport = 340,
    kIdTxtImportFile,
    kIdBtnImportBrowse,
    kIdBtnImportRun,
    kIdTxtImportResult,
    kIdBtnImportClose,
};

inline constexpr const char* kImportWindowClass = "TfrmImport";
inline constexpr const char* kImportWindowCaption = "Import";

class ImportDialog final : public ToolWindow {
  public:
    // A window owned by the main window, adding rows to its two grids; not shown yet.
    ImportDialog(HWND owner, Application& application, FileStore& files, Grid& gridAsunto, Grid& gridSender);
    // Shows the window over the main window, with the path of the last time.
    void Open();

  private:
    void OnButton(int id) override;
    void OnCommand(int id, int code) override;
    // Lets the user pick the file in the system's Open dialog.
    void Browse();
    void Import();

    Grid& gridAsunto_;
    Grid& gridSender_;
    std::unique_ptr<PathBox> txtImportFile_;
    std::unique_ptr<EditBox> txtImportResult_;
    std::unique_ptr<TfrmImport> form_;
};

}  // namespace tarvisk::editor::win32
