/*
 * Makes the window's still parts: captions from the system's static control, and bars from a small
 * window class whose procedure fills the client area with one colour.
 */
#include "editor/win32/Label.h"

namespace tarvisk::editor::win32 {

namespace {

constexpr const char* kShapeClass = "TarviskShape";
constexpr COLORREF kShapeColour = RGB(0, 0, 255);

LRESULT CALLBACK ShapeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // BeginPaint also validates the window; without it Windows would keep sending WM_PAINT.
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(hwnd, &paint);
        RECT client;
        ::GetClientRect(hwnd, &client);
        HBRUSH blue = ::CreateSolidBrush(kShapeColour);
        ::FillRect(dc, &client, blue);
        ::DeleteObject(blue);
        ::EndPaint(hwnd, &paint);
        return 0;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

HWND CreateLabel(HWND parent, const char* caption, const RECT& bounds, HFONT boldFont) {
    // SS_NOPREFIX shows an ampersand in a caption as it is instead of underlining the next letter.
    return CreateChild(parent, WC_STATICA, caption, SS_LEFT | SS_NOPREFIX, 0, 0, bounds, boldFont);
}

HWND CreateShape(HWND parent, const RECT& bounds) {
    RegisterWindowClass(kShapeClass, ShapeProc, ClassLook::kBare);
    return CreateChild(parent, kShapeClass, "", 0, 0, 0, bounds, nullptr);
}

}  // namespace tarvisk::editor::win32
