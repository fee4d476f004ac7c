#include "editor/win32/AppServices.h"

#include <string>

#include "editor/win32/ControlIds.h"

namespace tarvisk::editor::win32 {

ApplicationWindow::ApplicationWindow(const char* title, HICON bigIcon, HICON smallIcon) {
    RegisterWindowClass(kApplicationWindowClass, Proc, ClassLook::kBare);
    // No size, at the centre of the screen: only its task bar button is ever seen.
    hwnd_ = ::CreateWindowExA(0, kApplicationWindowClass, title,
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              ::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                              nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    ::SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

ApplicationWindow::~ApplicationWindow() {
    DestroyOwnedWindow(hwnd_);
}

LRESULT CALLBACK ApplicationWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ApplicationWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    HWND main = self != nullptr ? self->main_ : nullptr;
    switch (message) {
        case WM_SETFOCUS:
            // Activated from the task bar: the main window takes over, as long as no box is open.
            if (main != nullptr && ::IsWindowVisible(main) && ::IsWindowEnabled(main)) {
                ::SetActiveWindow(main);
            }
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE && main != nullptr) {
                ::PostMessageA(main, WM_CLOSE, 0, 0);
                return 0;
            }
            break;
        case WM_CLOSE:
            if (main != nullptr) {
                ::PostMessageA(main, WM_CLOSE, 0, 0);
            }
            return 0;
        default:
            break;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND Win32Application::BoxOwner() const {
    // A box raised from a window beside the main one (Test, Check, Import) belongs to that window:
    // when the box closes, the window the user was in is active again and keeps its keyboard, so
    // its Escape and Enter still work.
    HWND active = ::GetActiveWindow();
    if (active != nullptr && main_ != nullptr && ::GetWindow(active, GW_OWNER) == main_) {
        return active;
    }
    return main_;
}

void Win32Application::ShowWarning(std::string_view text) {
    const std::string terminated(text);
    ::MessageBoxA(BoxOwner(), terminated.c_str(), "Warning", MB_OK | MB_ICONWARNING);
}

void Win32Application::ShowError(std::string_view text) {
    const std::string terminated(text);
    ::MessageBoxA(BoxOwner(), terminated.c_str(), title_, MB_OK | MB_ICONERROR);
}

void Win32Application::Close() {
    if (main_ != nullptr) {
        ::PostMessageA(main_, WM_CLOSE, 0, 0);
    }
}

}  // namespace tarvisk::editor::win32
