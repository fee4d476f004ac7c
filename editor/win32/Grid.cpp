#include "editor/win32/Grid.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <windowsx.h>

namespace tarvisk::editor::win32 {

namespace {

constexpr int kRowHeight = 16;

}  // namespace

Grid::Grid(HWND parent, int id, const RECT& bounds, HFONT font, const std::vector<int>& columnWidths, bool columnSizing)
    : table_(static_cast<int32_t>(columnWidths.size())), columnSizing_(columnSizing) {
    hwnd_ = CreateChild(parent, WC_LISTVIEWA, "",
                        LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP | WS_BORDER, 0,
                        id, bounds, font);
    ListView_SetExtendedListViewStyle(hwnd_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // A list view's rows are as high as its small icons; an empty image list of that height sets it.
    HIMAGELIST rowHeight = ImageList_Create(1, kRowHeight, ILC_COLOR, 0, 1);
    ListView_SetImageList(hwnd_, rowHeight, LVSIL_SMALL);
    char noTitle[] = "";
    for (size_t col = 0; col < columnWidths.size(); ++col) {
        LVCOLUMNA column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = columnWidths[col];
        column.pszText = noTitle;
        ::SendMessageA(hwnd_, LVM_INSERTCOLUMNA, col, reinterpret_cast<LPARAM>(&column));
    }
    ListView_SetItemCountEx(hwnd_, table_.RowCount() - 1, LVSICF_NOSCROLL);
    ShowCurrentRow();
    if (!columnSizing_) {
        Subclass(ListView_GetHeader(hwnd_), FixedHeaderProc, this);
    }
}

LRESULT CALLBACK Grid::FixedHeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Not every list view lets its parent refuse a drag of a column divider, so the header itself
    // never starts one: presses on a divider go nowhere and it shows no sizing cursor.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_SETCURSOR) {
        HDHITTESTINFO hit{};
        if (message == WM_SETCURSOR) {
            ::GetCursorPos(&hit.pt);
            ::ScreenToClient(hwnd, &hit.pt);
        } else {
            hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        }
        ::SendMessageA(hwnd, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if ((hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0) {
            if (message == WM_SETCURSOR) {
                ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
                return TRUE;
            }
            return 0;
        }
    }
    return CallOriginal(hwnd, message, wParam, lParam);
}

void Grid::BeginUpdate() {
    updating_ = true;
    rowBeforeUpdate_ = table_.Row();
    countBeforeUpdate_ = table_.RowCount();
}

void Grid::EndUpdate() {
    updating_ = false;
    fromCode_ = true;
    ListView_SetItemCountEx(hwnd_, table_.RowCount() - 1, LVSICF_NOSCROLL);
    fromCode_ = false;
    ::InvalidateRect(hwnd_, nullptr, FALSE);
    if (table_.RowCount() != countBeforeUpdate_) {
        SetMarkedRows({});
    }
    // A highlighted range stays as the user left it unless the rows under it changed.
    if (table_.Row() != rowBeforeUpdate_ || table_.RowCount() != countBeforeUpdate_) {
        ShowCurrentRow();
    }
}

void Grid::SetRowCount(int32_t count) {
    const int32_t row = table_.Row();
    const int32_t before = table_.RowCount();
    table_.SetRowCount(count);
    if (updating_) {
        return;
    }
    if (table_.RowCount() != before) {
        SetMarkedRows({});
    }
    fromCode_ = true;
    ListView_SetItemCountEx(hwnd_, table_.RowCount() - 1, LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    fromCode_ = false;
    if (table_.Row() != row) {
        ShowCurrentRow();
    }
}

void Grid::SetCell(int32_t col, int32_t row, std::string_view text) {
    if (table_.SetCell(col, row, text) && row >= 1 && !updating_) {
        ListView_RedrawItems(hwnd_, row - 1, row - 1);
    }
}

void Grid::SetRow(int32_t row) {
    if (table_.SetRow(row) && !updating_) {
        ShowCurrentRow();
    }
}

void Grid::ShowCurrentRow() {
    const int item = table_.Row() - 1;
    if (item < 0) {
        return;
    }
    fromCode_ = true;
    // Clearing the selection item by item costs a walk over the whole list, so it is done only
    // when more than the current row is highlighted.
    const int focused = ListView_GetNextItem(hwnd_, -1, LVNI_FOCUSED);
    const UINT selected = ListView_GetSelectedCount(hwnd_);
    if (selected > 1 || (selected == 1 && ListView_GetItemState(hwnd_, focused, LVIS_SELECTED) == 0)) {
        ListView_SetItemState(hwnd_, -1, 0, LVIS_SELECTED);
    } else if (focused >= 0 && focused != item) {
        ListView_SetItemState(hwnd_, focused, 0, LVIS_SELECTED);
    }
    ListView_SetItemState(hwnd_, item, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    ListView_EnsureVisible(hwnd_, item, FALSE);
    fromCode_ = false;
}

void Grid::SetMarkedRows(std::vector<int32_t> rows) {
    std::sort(rows.begin(), rows.end());
    if (rows != marked_) {
        marked_ = std::move(rows);
        ::InvalidateRect(hwnd_, nullptr, FALSE);
    }
}

bool Grid::IsMarked(int32_t row) const {
    return std::binary_search(marked_.begin(), marked_.end(), row);
}

LRESULT Grid::CustomDraw(NMLVCUSTOMDRAW& draw) {
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
        return marked_.empty() ? CDRF_DODEFAULT : CDRF_NOTIFYITEMDRAW;
    }
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        const auto row = static_cast<int32_t>(draw.nmcd.dwItemSpec) + 1;
        const bool selectionShown = (draw.nmcd.uItemState & CDIS_SELECTED) != 0 && ::GetFocus() == hwnd_;
        if (IsMarked(row) && !selectionShown) {
            // A selected item would be painted in the selection's colours whatever is set here.
            draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED);
            draw.clrTextBk = kMarkColour;
            draw.clrText = ::GetSysColor(COLOR_WINDOWTEXT);
            return CDRF_NEWFONT;
        }
    }
    return CDRF_DODEFAULT;
}

bool Grid::HandleNotify(const NMHDR& header, LRESULT& result) {
    result = 0;
    switch (header.code) {
        case NM_CUSTOMDRAW:
            // The header draws itself as ever.
            if (header.hwndFrom != hwnd_) {
                return false;
            }
            result = CustomDraw(const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header)));
            return true;
        case LVN_GETDISPINFOA: {
            auto& info = const_cast<NMLVDISPINFOA&>(reinterpret_cast<const NMLVDISPINFOA&>(header));
            if ((info.item.mask & LVIF_TEXT) != 0 && info.item.cchTextMax > 0) {
                const std::string& cell = table_.Cell(info.item.iSubItem, info.item.iItem + 1);
                const size_t length = std::min(cell.size(), static_cast<size_t>(info.item.cchTextMax - 1));
                std::memcpy(info.item.pszText, cell.data(), length);
                info.item.pszText[length] = '\0';
            }
            return true;
        }
        case LVN_GETDISPINFOW: {
            auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
            if ((info.item.mask & LVIF_TEXT) != 0 && info.item.cchTextMax > 0) {
                const std::string& cell = table_.Cell(info.item.iSubItem, info.item.iItem + 1);
                const int length = ::MultiByteToWideChar(CP_ACP, 0, cell.data(), static_cast<int>(cell.size()),
                                                         info.item.pszText, info.item.cchTextMax - 1);
                info.item.pszText[length] = L'\0';
            }
            return true;
        }
        case LVN_ITEMCHANGED: {
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            const bool focusGained = (change.uNewState & LVIS_FOCUSED) != 0 && (change.uOldState & LVIS_FOCUSED) == 0;
            // Changes made from code already set the table's current row.
            if (focusGained && change.iItem >= 0 && !fromCode_) {
                table_.SetRow(change.iItem + 1);
                if (onClick_) {
                    onClick_();
                }
            }
            return true;
        }
        case NM_CLICK:
            // A click on the row that is already current selects it again, as it does in a grid.
            if (!fromCode_ && onClick_) {
                onClick_();
            }
            return true;
        case HDN_BEGINTRACKA:
        case HDN_BEGINTRACKW:
        case HDN_DIVIDERDBLCLICKA:
        case HDN_DIVIDERDBLCLICKW:
            result = columnSizing_ ? FALSE : TRUE;
            return true;
        case HDN_ITEMCHANGINGA:
        case HDN_ITEMCHANGINGW: {
            // Not every list view passes the start of a drag on; every one passes the change itself.
            const auto& change = reinterpret_cast<const NMHEADERA&>(header);
            const bool sizing = change.pitem != nullptr && (change.pitem->mask & HDI_WIDTH) != 0;
            result = sizing && !columnSizing_ ? TRUE : FALSE;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace tarvisk::editor::win32
