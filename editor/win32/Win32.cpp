#include "editor/win32/Win32.h"

#include <algorithm>

#include "platform/Wide_win32.h"

namespace tarvisk::editor::win32 {

namespace {

constexpr const char* kOriginalProc = "TarviskOriginalProc";
constexpr const char* kOwner = "TarviskOwner";

}  // namespace

HWND CreateChild(HWND parent,
                 const char* className,
                 const char* text,
                 DWORD style,
                 DWORD exStyle,
                 int id,
                 const RECT& bounds,
                 HFONT font) {
    HWND hwnd =
        ::CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, bounds.left, bounds.top,
                          bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleA(nullptr), nullptr);
    if (hwnd != nullptr && font != nullptr) {
        ::SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return hwnd;
}

std::string WindowText(HWND hwnd) {
    const int length = ::GetWindowTextLengthA(hwnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int got = ::GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

void SetWindowTextBytes(HWND hwnd, std::string_view text) {
    const std::string terminated(text);
    ::SetWindowTextA(hwnd, terminated.c_str());
}

HWND CreatePathEdit(HWND parent, DWORD style, int id, const RECT& bounds, HFONT font) {
    HWND hwnd =
        ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | style, bounds.left, bounds.top,
                          bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    if (hwnd != nullptr && font != nullptr) {
        ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return hwnd;
}

std::string WindowTextUtf8(HWND hwnd) {
    const int length = ::GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return platform::Utf8Text(text);
}

void SetWindowTextUtf8(HWND hwnd, std::string_view text) {
    const std::wstring wide = platform::WideText(text.substr(0, text.find('\0')));
    ::SetWindowTextW(hwnd, wide.c_str());
}

HFONT CreateUiFont(int height, bool bold) {
    // A negative height asks for the character height, as the window's design gives it.
    return ::CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                         "MS Sans Serif");
}

void RegisterWindowClass(const char* className, WNDPROC proc, ClassLook look, HICON bigIcon, HICON smallIcon) {
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    WNDCLASSEXA window{};
    window.cbSize = sizeof window;
    if (::GetClassInfoExA(instance, className, &window) != FALSE) {
        return;
    }
    window = WNDCLASSEXA{};
    window.cbSize = sizeof window;
    window.lpfnWndProc = proc;
    window.hInstance = instance;
    window.hIcon = bigIcon;
    window.hIconSm = smallIcon;
    if (look == ClassLook::kFace) {
        window.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        window.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    }
    window.lpszClassName = className;
    ::RegisterClassExA(&window);
}

void DestroyOwnedWindow(HWND hwnd) {
    if (hwnd != nullptr && ::IsWindow(hwnd)) {
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd);
    }
}

void Subclass(HWND hwnd, WNDPROC proc, void* owner) {
    ::SetPropA(hwnd, kOwner, owner);
    const LONG_PTR original = ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    ::SetPropA(hwnd, kOriginalProc, reinterpret_cast<HANDLE>(original));
}

void* SubclassOwner(HWND hwnd) {
    return ::GetPropA(hwnd, kOwner);
}

LRESULT CallOriginal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto original = reinterpret_cast<WNDPROC>(::GetPropA(hwnd, kOriginalProc));
    if (message == WM_NCDESTROY) {
        ::RemovePropA(hwnd, kOriginalProc);
        ::RemovePropA(hwnd, kOwner);
    }
    return ::CallWindowProcA(original, hwnd, message, wParam, lParam);
}

void ShowOver(HWND owner, HWND window) {
    if (!::IsWindowVisible(window)) {
        // Centred over the owner the first time and whenever it comes back.
        RECT over;
        RECT self;
        ::GetWindowRect(owner, &over);
        ::GetWindowRect(window, &self);
        const int width = self.right - self.left;
        const int height = self.bottom - self.top;
        ::SetWindowPos(window, nullptr, over.left + (over.right - over.left - width) / 2,
                       over.top + (over.bottom - over.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ::ShowWindow(window, SW_SHOW);
    }
    ::SetForegroundWindow(window);
}

void ShowBeside(HWND owner, HWND window) {
    if (!::IsWindowVisible(window)) {
        RECT over;
        RECT self;
        ::GetWindowRect(owner, &over);
        ::GetWindowRect(window, &self);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoA(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& work = monitor.rcWork;
        const LONG width = self.right - self.left;
        const LONG height = self.bottom - self.top;
        const POINT sides[] = {
            {over.right, over.top},
            {over.left, over.bottom},
            {over.left - width, over.top},
            {over.left, over.top - height},
        };
        POINT best{};
        LONG bestCovered = -1;
        for (POINT at : sides) {
            // Kept on the screen; where it does not fit beside owner, it moves over owner's edge.
            at.x = std::max(work.left, std::min(at.x, work.right - width));
            at.y = std::max(work.top, std::min(at.y, work.bottom - height));
            const RECT placed{at.x, at.y, at.x + width, at.y + height};
            RECT covered{};
            ::IntersectRect(&covered, &placed, &over);
            const LONG area = (covered.right - covered.left) * (covered.bottom - covered.top);
            if (bestCovered < 0 || area < bestCovered) {
                best = at;
                bestCovered = area;
            }
        }
        ::SetWindowPos(window, nullptr, best.x, best.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ::ShowWindow(window, SW_SHOW);
    }
    ::SetForegroundWindow(window);
}

bool ToolWindowKeys(HWND window, MSG& msg) {
    if (window == nullptr || !::IsWindowVisible(window) || (msg.hwnd != window && !::IsChild(window, msg.hwnd))) {
        return false;
    }
    return ::IsDialogMessageA(window, &msg) != FALSE;
}

}  // namespace tarvisk::editor::win32
