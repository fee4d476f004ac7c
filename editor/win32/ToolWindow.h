// What the editor's small windows beside the main window (Test, Check, Import, Learn, Statistics)
// share: a captioned window that the user may resize, its controls following its size, with a
// default button for Enter and a close button for Escape, shown beside its owner, keeping the
// keyboard focus on one of its controls, and only ever hidden, so that it keeps its texts for the
// next time.
#pragma once

#include "editor/win32/Layout.h"
#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

class ToolWindow {
  public:
    ToolWindow(const ToolWindow&) = delete;
    ToolWindow& operator=(const ToolWindow&) = delete;

    HWND Handle() const { return hwnd_; }
    // Keyboard navigation inside the window (Tab, Enter, Escape, Alt+letter); true when handled.
    bool PreTranslateMessage(MSG& msg) { return ToolWindowKeys(hwnd_, msg); }

  protected:
    // Creates the hidden window, owned by owner, with a client area of width by height, which is
    // also the least it may be resized to until SetLeastSize says otherwise; Enter presses
    // defaultId and Escape closeId.
    ToolWindow(HWND owner,
               const char* className,
               const char* caption,
               int width,
               int height,
               int defaultId,
               int closeId);
    virtual ~ToolWindow();

    // A button other than the close button was pressed (defaultId for Enter).
    virtual void OnButton(int id) = 0;
    // Another control's notification, such as a list's change of selection.
    virtual void OnCommand(int id, int code) = 0;
    // The window was just hidden (Escape, Close, its close box).
    virtual void OnHidden() {}
    // Starts the window's timer, which calls OnTimer every so often until it answers false.
    void WatchWork();
    // Run pressed in a window whose logic form runs its work off the window's thread (Learn,
    // Statistics): run starts the work, and the timer watches it while it runs; OnTimer then
    // answers form's Tick.
    template <typename Form>
    void RunWork(Form& form, void (Form::*run)()) {
        (form.*run)();
        if (form.Running()) {
            WatchWork();
        }
    }
    // The window's timer went off (windows whose work runs off their thread look at it so); false
    // stops the timer.
    virtual bool OnTimer() { return false; }
    // The control to take the keyboard focus when the one that had it was turned off or hidden (a
    // run button while its run goes on); null for the default button, or Close when that is off.
    virtual HWND FocusHome() const { return nullptr; }
    // Lets the window's commands through, once the derived window has made its handlers.
    void Ready() { ready_ = true; }
    // The least client size that the user may shrink the window to, and that it is shrunk to when
    // that lets it open beside the main window without covering its tables.
    void SetLeastSize(int width, int height);
    void ShowBesideOwner();

    HWND owner_;
    HWND hwnd_ = nullptr;
    HFONT font_;
    // Where the controls go as the window is resized; each window adds its controls.
    Layout layout_;

  private:
    friend LRESULT CALLBACK OwnedWindowProc<ToolWindow>(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Hide();
    // Gives the focus to FocusHome when it is nowhere, or on a control that is off.
    void KeepFocus();

    int defaultId_;
    int closeId_;
    SIZE least_;  // the frame's
    bool ready_ = false;
};

}  // namespace tarvisk::editor::win32
