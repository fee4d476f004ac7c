// The Windows headers as the editor's window code uses them, and a few helpers shared by its
// control wrappers. Only files in this folder include it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h must come first.
#include <commctrl.h>

#include <string>
#include <string_view>

namespace tarvisk::editor::win32 {

// A child control at a position in its parent's client area, with the given font.
HWND CreateChild(HWND parent,
                 const char* className,
                 const char* text,
                 DWORD style,
                 DWORD exStyle,
                 int id,
                 const RECT& bounds,
                 HFONT font);

// The window's text as bytes of the ANSI code page.
std::string WindowText(HWND hwnd);

// Sets the window's text; the bytes stop at the first NUL, as every Windows text does.
void SetWindowTextBytes(HWND hwnd, std::string_view text);

// A child edit control made through the wide call, so that it holds any character: a box for
// paths, which may name folders in any script. Its text goes in and out as UTF-8.
HWND CreatePathEdit(HWND parent, DWORD style, int id, const RECT& bounds, HFONT font);
std::string WindowTextUtf8(HWND hwnd);
void SetWindowTextUtf8(HWND hwnd, std::string_view text);

// "MS Sans Serif" with a character height in pixels, bold or not.
HFONT CreateUiFont(int height, bool bold);

// A RECT from the left, top, width and height that the window's layout table uses.
inline RECT Bounds(int left, int top, int width, int height) {
    return RECT{left, top, left + width, top + height};
}

// How a window class of this program looks where its window's children leave room.
enum class ClassLook {
    kBare,  // no background or cursor of its own: the window paints itself, or has no area
    kFace,  // the dialog face colour and the arrow cursor
};

// Registers a window class of this program unless it is registered already; the icons may be null.
void RegisterWindowClass(const char* className,
                         WNDPROC proc,
                         ClassLook look,
                         HICON bigIcon = nullptr,
                         HICON smallIcon = nullptr);

// The window procedure of a window that belongs to an object of Owner, which passes itself as the
// creation parameter: the object learns its handle (hwnd_) at WM_NCCREATE and from then on gets
// every message in Owner::HandleMessage. Without an object, as after DestroyOwnedWindow, the
// defaults answer.
template <class Owner>
LRESULT CALLBACK OwnedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* owner = static_cast<Owner*>(create->lpCreateParams);
        owner->hwnd_ = hwnd;
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    }
    auto* owner = reinterpret_cast<Owner*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (owner == nullptr) {
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return owner->HandleMessage(message, wParam, lParam);
}

// A small window over owner, with a caption, a close box and a sizing border and a client area of
// width by height, whose messages go to self (see OwnedWindowProc); not shown yet.
template <class Owner>
HWND CreateToolWindow(const char* className, const char* caption, int width, int height, HWND owner, Owner* self) {
    RegisterWindowClass(className, OwnedWindowProc<Owner>, ClassLook::kFace);
    constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    constexpr DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT frame{0, 0, width, height};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return ::CreateWindowExA(exStyle, className, caption, style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                             frame.bottom - frame.top, owner, nullptr, ::GetModuleHandleA(nullptr), self);
}

// The frame size of a window of this style whose client area is width by height.
SIZE FrameSize(HWND window, int width, int height);

// Shows a hidden tool window beside owner, within the screen's work area, and brings it to the
// front. It keeps clear of owner's tables, of its Save and Close buttons and of the other tool
// windows that owner shows: on the side (right, below, left, above, in that order when they are
// alike) and at the place where it covers least of them, and least of the rest of owner, shrunk
// towards least (its smallest frame size) where that lets it keep clear. A window that is shown
// already stays where the user put it.
void ShowBeside(HWND owner, HWND window, SIZE least);

// The descendant of window with the control identifier id; null when there is none.
HWND Descendant(HWND window, int id);

// The keyboard of a visible tool window (Tab, Enter, Escape, Alt+letter) for a message to it or one
// of its controls; true when handled.
bool ToolWindowKeys(HWND window, MSG& msg);

// Destroys the window if it still exists, first parting it from the object kept in its user data,
// which is being destroyed and must not hear the window's last messages.
void DestroyOwnedWindow(HWND hwnd);

// Replaces a control's window procedure, keeping the old one in a property for CallOriginal.
void Subclass(HWND hwnd, WNDPROC proc, void* owner);
// The owner object given to Subclass.
void* SubclassOwner(HWND hwnd);
LRESULT CallOriginal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tarvisk::editor::win32
