/*
 * Runs the life of a tool window: the constructor creates it hidden, its messages arrive in
 * HandleMessage, and closing it only hides it until the destructor destroys it. Button presses and
 * other notifications go on to the derived class, but not before ready_ is set. After a button's
 * handler, and when the timer stops, KeepFocus moves the focus off a control that can no longer
 * hold it.
 */
#include "editor/win32/ToolWindow.h"

namespace tarvisk::editor::win32 {

namespace {

// How often a window looks at its work while it runs.
constexpr UINT kTimerMs = 100;
constexpr UINT_PTR kWorkTimer = 1;

}  // namespace

ToolWindow::ToolWindow(HWND owner,
                       const char* className,
                       const char* caption,
                       int width,
                       int height,
                       int defaultId,
                       int closeId)
    : owner_(owner),
      font_(CreateUiFont(11, false)),
      layout_(width, height),
      defaultId_(defaultId),
      closeId_(closeId),
      least_{} {
    // HandleMessage can already run during this call, because WM_NCCREATE attaches the object, so
    // the members it reads are initialised first.
    hwnd_ = CreateToolWindow(className, caption, width, height, owner, this);
    // FrameSize reads the styles from hwnd_, so the window must exist by now.
    least_ = FrameSize(hwnd_, width, height);
}

void ToolWindow::SetLeastSize(int width, int height) {
    least_ = FrameSize(hwnd_, width, height);
}

void ToolWindow::ShowBesideOwner() {
    ShowBeside(owner_, hwnd_, least_);
}

void ToolWindow::KeepFocus() {
    // SetFocus would also activate this window, so nothing is done while the user works in another
    // one.
    if (!::IsWindowVisible(hwnd_) || ::GetActiveWindow() != hwnd_) {
        return;
    }
    HWND focus = ::GetFocus();
    if (focus != nullptr && ::IsChild(hwnd_, focus) && ::IsWindowEnabled(focus) && ::IsWindowVisible(focus)) {
        return;
    }
    HWND home = FocusHome();
    if (home == nullptr || !::IsWindowEnabled(home)) {
        home = ::GetDlgItem(hwnd_, defaultId_);
    }
    if (home == nullptr || !::IsWindowEnabled(home)) {
        home = ::GetDlgItem(hwnd_, closeId_);
    }
    ::SetFocus(home);
}

ToolWindow::~ToolWindow() {
    // The window goes before the font, which its controls may still be using.
    DestroyOwnedWindow(hwnd_);
    ::DeleteObject(font_);
}

void ToolWindow::WatchWork() {
    ::SetTimer(hwnd_, kWorkTimer, kTimerMs, nullptr);
}

void ToolWindow::Hide() {
    ::ShowWindow(hwnd_, SW_HIDE);
    OnHidden();
}

LRESULT ToolWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            // Controls report while they are being created, before the handlers exist.
            if (!ready_) {
                break;
            }
            const int id = LOWORD(wParam);
            // A command without a control has a null lParam and counts as a press whatever its
            // code.
            const bool pressed = HIWORD(wParam) == BN_CLICKED || lParam == 0;
            if (!pressed) {
                OnCommand(id, HIWORD(wParam));
            } else if (id == closeId_ || id == IDCANCEL) {  // IDCANCEL: Escape
                Hide();
            } else {
                OnButton(id == IDOK ? defaultId_ : id);  // IDOK: Enter
                KeepFocus();
            }
            return 0;
        }
        case WM_TIMER:
            if (ready_ && !OnTimer()) {
                ::KillTimer(hwnd_, kWorkTimer);
                KeepFocus();
            }
            return 0;
        case WM_SIZE:
            layout_.Arrange(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_GETMINMAXINFO:
            // Windows expects the size of the whole frame here, which is why least_ is not a
            // client size.
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{least_.cx, least_.cy};
            return 0;
        case DM_GETDEFID:
            // IsDialogMessage asks this to learn which button Enter presses.
            return MAKELRESULT(defaultId_, DC_HASDEFID);
        case WM_CLOSE:
            Hide();
            return 0;
        default:
            break;
    }
    return ::DefWindowProcA(hwnd_, message, wParam, lParam);
}

}  // namespace tarvisk::editor::win32
