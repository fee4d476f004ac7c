/*
 * Keeps a list box in step with a vector of strings: SetItems replaces all items at once, and as
 * the box is not sorted, ItemIndex is a place in the vector last given.
 */
#include "editor/win32/FindingList.h"

#include <algorithm>

namespace tarvisk::editor::win32 {

FindingList::FindingList(HWND parent, int id, const RECT& bounds, HFONT font)
    : hwnd_(CreateChild(parent,
                        WC_LISTBOXA,
                        "",
                        LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
                        WS_EX_CLIENTEDGE,
                        id,
                        bounds,
                        font)) {}

void FindingList::SetItems(const std::vector<std::string>& items) {
    ::SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
    HDC dc = ::GetDC(hwnd_);
    // A fresh device context measures in the system font, so the list's own font is selected
    // first; otherwise the widths would not match the drawn text.
    HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(hwnd_, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (const std::string& item : items) {
        ::SendMessageA(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        SIZE size{};
        ::GetTextExtentPoint32A(dc, item.c_str(), static_cast<int>(item.size()), &size);
        // A list box does not work out its own scroll width, so the widest item sets it; an empty
        // list gives 0 + 8.
        widest = std::max(widest, size.cx);
    }
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(hwnd_, dc);
    ::SendMessageA(hwnd_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 8), 0);
    ::SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

int32_t FindingList::ItemIndex() const {
    const LRESULT index = ::SendMessageA(hwnd_, LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? -1 : static_cast<int32_t>(index);
}

}  // namespace tarvisk::editor::win32
