// The Test dialog on the Windows API: a small window beside the main window in which the user types
// a subject and a sender and sees what the tables, as they stand now, would score; the rows that
// added points are marked in the main window's tables. Its Block and Allow buttons put a rule for
// the sender into the main window's Sender tab. It stays open beside the main window, so a rule
// can be changed and tried again without closing it.
#pragma once

#include <memory>
#include <vector>

#include "editor/Controls.h"
#include "editor/uTest.h"
#include "editor/win32/EditBox.h"
#include "editor/win32/Grid.h"
#include "editor/win32/ToolWindow.h"
#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

// Identifiers of the Test button on the main window and of the dialog's controls.
enum TestControlId : int {
    kIdBtnTest = 300,
    kIdTxtTestSubject,
    kIdTxtTestSender,
    kIdTxtTestResult,
    kIdBtnTestScore,
    kIdBtnTestClose,
    kIdBtnBlockSender,
    kIdBtnBlockDomain,
    kIdBtnAllowSender,
};

inline constexpr const char* kTestWindowClass = "TfrmTest";
inline constexpr const char* kTestWindowCaption = "Test";

// Marks rows of the two grids in their mark colour, apart from the selection, so the current row
// and a highlighted range stay as they are.
class GridMarks final : public MatchMarks {
  public:
    GridMarks(Grid& gridAsunto, Grid& gridSender) : grids_{&gridAsunto, &gridSender} {}
    void MarkRows(int32_t page, const std::vector<int32_t>& rows) override;

  private:
    Grid* grids_[2];
};

// The read-only, multi-line box that shows the result.
class ResultBox final : public EditBox {
  public:
    ResultBox(HWND parent, int id, const RECT& bounds, HFONT font);
    HWND Handle() const { return hwnd_; }
    std::string Text() const override { return WindowText(hwnd_); }
    void SetText(std::string_view text) override { SetWindowTextBytes(hwnd_, text); }

  private:
    HWND hwnd_;
};

class TestDialog final : public ToolWindow {
  public:
    // A dialog owned by the main window, scoring on its two grids and handing the rules of its
    // Block and Allow buttons to senderTab; not shown yet.
    TestDialog(HWND owner, Application& application, SenderRuleTarget& senderTab, Grid& gridAsunto, Grid& gridSender);
    // Shows the dialog beside the main window, with the texts of the last time, and scores them.
    void Open();

  private:
    void OnButton(int id) override;
    void OnCommand(int id, int code) override;
    // The marks belong to the result on show: they go with it.
    void OnHidden() override;

    std::unique_ptr<Edit> txtTestSubject_;
    std::unique_ptr<Edit> txtTestSender_;
    std::unique_ptr<ResultBox> txtTestResult_;
    std::unique_ptr<GridMarks> marks_;
    std::unique_ptr<TfrmTest> form_;
};

}  // namespace tarvisk::editor::win32
