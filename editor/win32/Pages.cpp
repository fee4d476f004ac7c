/*
 * Builds a tab control with one plain window per tab and keeps those windows' size and visibility
 * in step with it. The tab control alone holds the selected index: showing a sheet and selecting a
 * tab both ask it through ActivePageIndex, so there is no second copy to go stale. The sheets
 * start empty in size, and PlaceSheets and ShowActiveSheet finish them at the end of the
 * constructor.
 */
#include "editor/win32/Pages.h"

namespace tarvisk::editor::win32 {

namespace {

constexpr const char* kSheetClass = "TarviskTabSheet";

// A sheet hands what its controls report to the main window, which knows every control.
LRESULT CALLBACK SheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Controls send these messages to their direct parent, which is the sheet. The answer goes
    // back as well, since the colour messages return a brush.
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return ::SendMessageA(::GetParent(hwnd), message, wParam, lParam);
        default:
            return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

Pages::Pages(HWND parent,
             int id,
             const std::array<int, kPageCount>& sheetIds,
             const std::array<const char*, kPageCount>& captions,
             const RECT& bounds,
             HFONT tabFont,
             HFONT sheetFont) {
    RegisterWindowClass(kSheetClass, SheetProc, ClassLook::kFace);
    tab_ = CreateChild(parent, WC_TABCONTROLA, "", WS_TABSTOP | WS_CLIPSIBLINGS, 0, id, bounds, tabFont);
    for (int i = 0; i < kPageCount; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        // The structure also serves for reading captions back, hence its non-const pointer;
        // inserting only reads the text.
        item.pszText = const_cast<char*>(captions[static_cast<size_t>(i)]);
        ::SendMessageA(tab_, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        sheets_[static_cast<size_t>(i)] =
            CreateChild(parent, kSheetClass, captions[static_cast<size_t>(i)], WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                        sheetIds[static_cast<size_t>(i)], Bounds(0, 0, 0, 0), sheetFont);
        // Above the tab control, so the sheet gets the clicks on its controls.
        ::SetWindowPos(sheets_[static_cast<size_t>(i)], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    PlaceSheets();
    ShowActiveSheet();
}

int32_t Pages::ActivePageIndex() const {
    return static_cast<int32_t>(::SendMessageA(tab_, TCM_GETCURSEL, 0, 0));
}

// With no tab selected the index is -1, which matches no sheet, so both are hidden.
void Pages::ShowActiveSheet() {
    const int32_t active = ActivePageIndex();
    for (int i = 0; i < kPageCount; ++i) {
        ::ShowWindow(sheets_[static_cast<size_t>(i)], i == active ? SW_SHOW : SW_HIDE);
    }
}

void Pages::Select(int index) {
    ::SendMessageA(tab_, TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0);
    // TCM_SETCURFOCUS notifies the parent as it changes the tab, while TCM_SETCURSEL sends
    // nothing. The second is only used when the first left another tab selected.
    if (ActivePageIndex() != index) {
        ::SendMessageA(tab_, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    ShowActiveSheet();
}

void Pages::PlaceSheets() {
    // The rectangle goes from screen to parent coordinates, because the sheets are the parent's
    // children, and is then cut down to the area below the tabs. It is mapped as two points, its
    // corners.
    RECT display;
    ::GetWindowRect(tab_, &display);
    ::MapWindowPoints(nullptr, ::GetParent(tab_), reinterpret_cast<POINT*>(&display), 2);
    ::SendMessageA(tab_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    for (HWND sheet : sheets_) {
        ::SetWindowPos(sheet, nullptr, display.left, display.top, display.right - display.left,
                       display.bottom - display.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace tarvisk::editor::win32
