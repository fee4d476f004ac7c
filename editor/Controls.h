// The operations the editor's logic needs of its window: one small interface per kind of control,
// implemented on the Windows API (win32/) and by in-memory fakes in the tests. Nothing here knows a
// window handle, so the logic builds and runs without any window toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/Chart.h"

namespace tarvisk::editor {

// A table of text cells shown as a grid. Row 0 is the fixed header row; rows 1.. hold the data.
class StringGrid {
  public:
    virtual ~StringGrid() = default;
    // Number of rows, header row included.
    virtual int32_t RowCount() const = 0;
    // Adds empty rows at the end, or drops rows from the end.
    virtual void SetRowCount(int32_t count) = 0;
    virtual int32_t ColCount() const = 0;
    // The text of one cell; empty for a cell outside the table.
    virtual std::string Cell(int32_t col, int32_t row) const = 0;
    // Writes one cell; a cell outside the table is ignored.
    virtual void SetCell(int32_t col, int32_t row, std::string_view text) = 0;
    // The current row, the one the commands act on, whatever range is highlighted.
    virtual int32_t Row() const = 0;
    virtual void SetRow(int32_t row) = 0;
    // Gives the grid the input focus.
    virtual void SetFocus() = 0;
};

// A drop-down list whose text can only be one of its items.
class DropDownList {
  public:
    virtual ~DropDownList() = default;
    // The chosen item's text; empty while no item is chosen.
    virtual std::string Text() const = 0;
    // Chooses the item at index; an index outside the list chooses nothing.
    virtual void SetItemIndex(int32_t index) = 0;
};

class EditBox {
  public:
    virtual ~EditBox() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(std::string_view text) = 0;
};

// A numeric edit box with up and down arrows. Its text is kept as typed (see SpinText.h).
class SpinEdit {
  public:
    virtual ~SpinEdit() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(std::string_view text) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

// A check box; setting its state from code raises no click.
class CheckBox {
  public:
    virtual ~CheckBox() = default;
    virtual bool Checked() const = 0;
    virtual void SetChecked(bool checked) = 0;
};

// A list of text items, one of which the user may choose.
class ListBox {
  public:
    virtual ~ListBox() = default;
    // Shows items in place of the earlier ones, none chosen.
    virtual void SetItems(const std::vector<std::string>& items) = 0;
    // The chosen item, -1 for none.
    virtual int32_t ItemIndex() const = 0;
};

// A picture of a chart, drawn to fill the control at whatever size the window gives it.
class ChartView {
  public:
    virtual ~ChartView() = default;
    // Shows chart in place of the earlier one; a chart without panels shows nothing.
    virtual void SetChart(const reports::Chart& chart) = 0;
};

// A bar that fills as long work goes on.
class ProgressBar {
  public:
    virtual ~ProgressBar() = default;
    // done of total; a total of 0 shows work whose end is not known yet.
    virtual void SetProgress(size_t done, size_t total) = 0;
};

// A push button that can be turned off.
class Button {
  public:
    virtual ~Button() = default;
    virtual void SetEnabled(bool enabled) = 0;
};

class PageControl {
  public:
    virtual ~PageControl() = default;
    // The active tab: 0 Subject, 1 Sender.
    virtual int32_t ActivePageIndex() const = 0;
    // Brings a tab to the front, as a click on it does.
    virtual void SetActivePageIndex(int32_t index) = 0;
};

// What the program offers beyond the window's controls.
class Application {
  public:
    virtual ~Application() = default;
    // A modal box captioned "Warning" with one OK button; returns when it is closed.
    virtual void ShowWarning(std::string_view text) = 0;
    // The application's error box, captioned with the application title, for an error that ended
    // a handler.
    virtual void ShowError(std::string_view text) = 0;
    // Closes the main window, which ends the program.
    virtual void Close() = 0;
};

}  // namespace tarvisk::editor
