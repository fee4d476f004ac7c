// The window frmMain on the Windows API: every control of the editor, laid out, anchored and in tab
// order, wired to the handlers of TfrmMain.
#pragma once

#include <memory>
#include <vector>

#include "editor/FileStore.h"
#include "editor/uMain.h"
#include "editor/win32/AppServices.h"
#include "editor/win32/BitmapButton.h"
#include "editor/win32/CheckBox.h"
#include "editor/win32/CheckDialog.h"
#include "editor/win32/DropDown.h"
#include "editor/win32/EditBox.h"
#include "editor/win32/Grid.h"
#include "editor/win32/ImportDialog.h"
#include "editor/win32/Layout.h"
#include "editor/win32/LearnDialog.h"
#include "editor/win32/Pages.h"
#include "editor/win32/StatsDialog.h"
#include "editor/win32/TestDialog.h"
#include "editor/win32/Win32.h"
#include "mail/Mail.h"

namespace tarvisk::editor::win32 {

class MainWindow final {
  public:
    // Creates the window and its controls, owned by the task bar window owner (may be null), and
    // runs FormCreate, which loads the rule files through files. The Learn and Statistics windows
    // read mail through mail. The window is not shown yet.
    MainWindow(FileStore& files, mail::MailSource& mail, HWND owner, HICON bigIcon, HICON smallIcon);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND Handle() const { return hwnd_; }
    // Shows the window with the first control of the tab order focused.
    void Show(int showCommand);
    // Keyboard navigation of the window: Tab and Shift+Tab walk the tab order, Ctrl+Tab turns the
    // page, and the dialog keys (Alt+letter) work. True when msg was handled.
    bool PreTranslateMessage(MSG& msg);

  private:
    friend LRESULT CALLBACK OwnedWindowProc<MainWindow>(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    void OnCommand(int id, int code);
    bool OnNotify(const NMHDR& header, LRESULT& result);
    void Arrange();
    // The controls of the tab order, the active page's included, in order.
    std::vector<HWND> TabOrder() const;
    void MoveFocus(bool forward);

    HWND hwnd_ = nullptr;
    HFONT windowFont_;
    HFONT tabFont_;
    HFONT labelFont_;
    HWND lastFocus_ = nullptr;

    std::unique_ptr<Pages> pestanyas_;
    std::unique_ptr<Grid> gridAsunto_;
    std::unique_ptr<DropDown> cmbAsunto_;
    std::unique_ptr<Edit> txtAsunto_;
    std::unique_ptr<Check> chkAsuntoMay_;
    std::unique_ptr<Spin> speAsunto_;
    std::unique_ptr<Check> chkAsuntoKill_;
    std::unique_ptr<Grid> gridSender_;
    std::unique_ptr<DropDown> cmbSenderUser_;
    std::unique_ptr<Edit> txtSenderUser_;
    std::unique_ptr<DropDown> cmbSenderDomain_;
    std::unique_ptr<Edit> txtSenderDomain_;
    std::unique_ptr<Check> chkSenderMay_;
    std::unique_ptr<Spin> speSender_;
    std::unique_ptr<Check> chkSenderKill_;
    std::vector<std::unique_ptr<BitmapButton>> buttons_;

    Layout windowLayout_;
    Layout sheetLayouts_[Pages::kPageCount];
    std::vector<HWND> windowTabOrder_;
    std::vector<HWND> sheetTabOrders_[Pages::kPageCount];

    FileStore& files_;
    mail::MailSource& mail_;
    Win32Application application_;
    std::unique_ptr<TfrmMain> form_;
    std::unique_ptr<TestDialog> test_;      // made when the Test button is first pressed
    std::unique_ptr<CheckDialog> check_;    // made when the Check button is first pressed
    std::unique_ptr<ImportDialog> import_;  // made when the Import button is first pressed
    std::unique_ptr<LearnDialog> learn_;    // made when the Learn button is first pressed
    std::unique_ptr<StatsDialog> stats_;    // made when the Statistics button is first pressed
};

}  // namespace tarvisk::editor::win32
