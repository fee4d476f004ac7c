// A string grid as a virtual list view in report mode: the list view asks for the cells it draws,
// so a table of any length is shown at once. The header control stands for the fixed, untitled
// header row; list item i is data row i + 1. Whole rows are selected, ranges may be highlighted,
// and the focused item is the current row.
#pragma once

#include <functional>
#include <vector>

#include "editor/Controls.h"
#include "editor/StringTable.h"
#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

class Grid final : public StringGrid {
  public:
    // The background of a marked row: a highlighter yellow, which stands out from the window's white,
    // the grey of an inactive selection and the blue of an active one (red 255, green 221, blue 0).
    static constexpr COLORREF kMarkColour = 0x0000DDFF;

    // Creates the list view with the given column widths; resizable columns when columnSizing.
    Grid(HWND parent, int id, const RECT& bounds, HFONT font, const std::vector<int>& columnWidths, bool columnSizing);

    HWND Handle() const { return hwnd_; }
    // Whether a notification from hwnd concerns this grid: the list view or its header.
    bool Owns(HWND hwnd) const { return hwnd == hwnd_ || hwnd == ListView_GetHeader(hwnd_); }
    // Called when the user makes a row current (click or keyboard), never for changes from code.
    void OnClick(std::function<void()> handler) { onClick_ = std::move(handler); }
    // Between BeginUpdate and EndUpdate changes reach only the table; EndUpdate shows them all at
    // once, so filling a table of any length costs the list view nothing per row.
    void BeginUpdate();
    void EndUpdate();
    // Handles a notification from the list view or its header; true with result when handled.
    bool HandleNotify(const NMHDR& header, LRESULT& result);

    int32_t RowCount() const override { return table_.RowCount(); }
    void SetRowCount(int32_t count) override;
    int32_t ColCount() const override { return table_.ColCount(); }
    std::string Cell(int32_t col, int32_t row) const override { return table_.Cell(col, row); }
    void SetCell(int32_t col, int32_t row, std::string_view text) override;
    int32_t Row() const override { return table_.Row(); }
    void SetRow(int32_t row) override;
    void SetFocus() override { ::SetFocus(hwnd_); }

    // Marks data rows with kMarkColour, in place of any earlier marks, until the next marks or a
    // change of the row count, which moves rows under them. The current row shows as marked too,
    // except while the grid has the focus, where the selection shows.
    void SetMarkedRows(std::vector<int32_t> rows);
    bool IsMarked(int32_t row) const;

  private:
    static LRESULT CALLBACK FixedHeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Puts the list view's focus and selection on the current row, without raising OnClick.
    void ShowCurrentRow();
    // Paints a marked row's background; result is the answer to the list view's custom draw.
    LRESULT CustomDraw(NMLVCUSTOMDRAW& draw);

    HWND hwnd_;
    StringTable table_;
    bool columnSizing_;
    bool fromCode_ = false;
    bool updating_ = false;
    int32_t rowBeforeUpdate_ = 0;
    int32_t countBeforeUpdate_ = 0;
    std::vector<int32_t> marked_;  // sorted data rows
    std::function<void()> onClick_;
};

}  // namespace tarvisk::editor::win32
