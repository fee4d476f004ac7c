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

// "MS Sans Serif" with a character height in pixels, bold or not.
HFONT CreateUiFont(int height, bool bold);

// A RECT from the left, top, width and height that the window's layout table uses.
inline RECT Bounds(int left, int top, int width, int height) {
    return RECT{left, top, left + width, top + height};
}

// Replaces a control's window procedure, keeping the old one in a property for CallOriginal.
void Subclass(HWND hwnd, WNDPROC proc, void* owner);
// The owner object given to Subclass.
void* SubclassOwner(HWND hwnd);
LRESULT CallOriginal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tarvisk::editor::win32
