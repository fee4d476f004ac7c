/*
 * Puts the rule check's findings into a window with a list and two buttons. The dialog only builds
 * the controls and passes events on: TfrmCheck does the checking, fills the list through
 * FindingList and reacts to a chosen line. Opening the window and "Check again" both run Refresh,
 * so the list shows the tables as they were at that moment.
 */
#include "editor/win32/CheckDialog.h"

#include <algorithm>

namespace tarvisk::editor::win32 {

namespace {

// The window's client area, for which the controls' places are given.
constexpr int kClientWidth = 560;
constexpr int kClientHeight = 240;

}  // namespace

FindingList::FindingList(HWND parent, int id, const RECT& bounds, HFONT font)
    : hwnd_(CreateChild(parent,
                        WC_LISTBOXA,
                        "",
                        LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
                        WS_EX_CLIENTEDGE,
                        id,
                        bounds,
                        font)) {}

// Replaces the whole list. Redrawing is off meanwhile to avoid flicker, so it must be turned on
// again at the end.
void FindingList::SetItems(const std::vector<std::string>& items) {
    ::SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
    HDC dc = ::GetDC(hwnd_);
    // A fresh device context has the system font selected; without the list's own font the widths
    // would be wrong.
    HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(hwnd_, WM_GETFONT, 0, 0)));
    // A list box does not work out its horizontal scroll range itself, so the widest line is
    // measured here and set below with 8 pixels to spare.
    LONG widest = 0;
    for (const std::string& item : items) {
        ::SendMessageA(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        SIZE size{};
        ::GetTextExtentPoint32A(dc, item.c_str(), static_cast<int>(item.size()), &size);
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
    // LB_ERR means that no line is selected.
    return index == LB_ERR ? -1 : static_cast<int32_t>(index);
}

CheckDialog::CheckDialog(HWND owner,
                         Application& application,
                         RowSelector& rows,
                         const Grid& gridAsunto,
                         const Grid& gridSender,
                         const LoadLoss& subjectLoss,
                         const LoadLoss& senderLoss)
    : ToolWindow(owner,
                 kCheckWindowClass,
                 kCheckWindowCaption,
                 kClientWidth,
                 kClientHeight,
                 kIdBtnCheckAgain,
                 kIdBtnCheckClose) {
    lstFindings_ = std::make_unique<FindingList>(hwnd_, kIdLstFindings, Bounds(8, 8, 544, 192), font_);
    CreateChild(hwnd_, WC_BUTTONA, "Check &again", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, kIdBtnCheckAgain,
                Bounds(374, 208, 85, 25), font_);
    CreateChild(hwnd_, WC_BUTTONA, "Close", BS_PUSHBUTTON | WS_TABSTOP, 0, kIdBtnCheckClose, Bounds(467, 208, 85, 25),
                font_);
    // Comes after the list is created, because the form keeps a reference to it.
    form_ = std::make_unique<TfrmCheck>(TfrmCheckControls{application, *lstFindings_, rows}, gridAsunto, gridSender,
                                        subjectLoss, senderLoss);
    Ready();
}

void CheckDialog::Open() {
    ShowOverOwner();
    form_->Refresh();
    ::SetFocus(lstFindings_->Handle());
}

void CheckDialog::OnButton(int id) {
    // Only this button is handled here; the id of Close was given to ToolWindow in the
    // constructor.
    if (id == kIdBtnCheckAgain) {
        form_->Refresh();
    }
}

void CheckDialog::OnCommand(int id, int code) {
    // LBN_SELCHANGE comes from the user's choice, by mouse or arrow keys, and not from SetItems
    // refilling the list.
    if (id == kIdLstFindings && code == LBN_SELCHANGE) {
        form_->lstFindingsClick();
    }
}

}  // namespace tarvisk::editor::win32
