/*
 * Puts a list of strings into a combo box and reads or sets the choice by messages. The control
 * itself holds the items and the choice, so no second copy has to be kept in step. When the list
 * is to open on typing, the constructor routes the control's messages through Proc, which lets the
 * control act on a key before it opens the list.
 */
#include "editor/win32/DropDown.h"

#include <string>

namespace tarvisk::editor::win32 {

namespace {

constexpr int kListHeight = 240;

}  // namespace

DropDown::DropDown(HWND parent,
                   int id,
                   const RECT& bounds,
                   HFONT font,
                   const std::vector<std::string_view>& items,
                   bool dropsDownOnTyping) {
    // A combo box's creation height includes its dropped list, so a closed box 21 high is created
    // 261 high.
    RECT withList = bounds;
    withList.bottom += kListHeight;
    hwnd_ = CreateChild(parent, WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, id, withList, font);
    // The closed box keeps the design's height whatever the font makes of it.
    ::SendMessageA(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), bounds.bottom - bounds.top - 6);
    for (std::string_view item : items) {
        // CB_ADDSTRING reads up to a terminating null, which a string_view need not have.
        const std::string text(item);
        ::SendMessageA(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (dropsDownOnTyping) {
        Subclass(hwnd_, Proc, this);
    }
}

std::string DropDown::Text() const {
    const LRESULT index = ::SendMessageA(hwnd_, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) {
        return {};
    }
    const LRESULT length = ::SendMessageA(hwnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // CB_GETLBTEXT also writes a terminating null: an item of 5 characters needs 6 bytes, and the
    // resize below drops the last.
    std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    ::SendMessageA(hwnd_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length > 0 ? length : 0));
    return text;
}

void DropDown::SetItemIndex(int32_t index) {
    ::SendMessageA(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

LRESULT CALLBACK DropDown::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Codes below 0x20, such as Tab, Enter, Escape and Backspace, do not open the list.
    if (message != WM_CHAR || wParam < 0x20) {
        return CallOriginal(hwnd, message, wParam, lParam);
    }
    // The key chooses its item first; some combo boxes close their list when the choice changes,
    // so the list is opened afterwards.
    const LRESULT result = CallOriginal(hwnd, message, wParam, lParam);
    if (!::SendMessageA(hwnd, CB_GETDROPPEDSTATE, 0, 0)) {
        ::SendMessageA(hwnd, CB_SHOWDROPDOWN, TRUE, 0);
    }
    return result;
}

}  // namespace tarvisk::editor::win32
