#include "Grid.h"

#include <algorithm>
#include <cstring>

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
}

void Grid::SetRowCount(int32_t count) {
    table_.SetRowCount(count);
    ListView_SetItemCountEx(hwnd_, table_.RowCount() - 1, LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    ::InvalidateRect(hwnd_, nullptr, FALSE);
    ShowCurrentRow();
}

void Grid::SetCell(int32_t col, int32_t row, std::string_view text) {
    if (table_.SetCell(col, row, text) && row >= 1) {
        ListView_RedrawItems(hwnd_, row - 1, row - 1);
    }
}

void Grid::SetRow(int32_t row) {
    if (table_.SetRow(row)) {
        ShowCurrentRow();
    }
}

void Grid::ShowCurrentRow() {
    const int item = table_.Row() - 1;
    if (item < 0) {
        return;
    }
    fromCode_ = true;
    ListView_SetItemState(hwnd_, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(hwnd_, item, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    ListView_EnsureVisible(hwnd_, item, FALSE);
    fromCode_ = false;
}

bool Grid::HandleNotify(const NMHDR& header, LRESULT& result) {
    result = 0;
    switch (header.code) {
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
            if (focusGained && change.iItem >= 0) {
                table_.SetRow(change.iItem + 1);
                if (!fromCode_ && onClick_) {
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
        default:
            return false;
    }
}

}  // namespace tarvisk::editor::win32
