// The editor window's controls held in memory, and a window made of them, so that the editor's logic
// runs without a window: in its tests and its benchmarks. Each control keeps what it was given and
// what it was asked, for the caller to look at.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/Controls.h"
#include "editor/StringTable.h"
#include "editor/uMain.h"
#include "rules/RuleFormat.h"

namespace tarvisk::editor {

// Cells, row count and current row live in a StringTable; only the requests for focus are noted
// here. Row 0 is the heading, so Rows and Fill begin at row 1.
class MemoryGrid final : public StringGrid {
  public:
    explicit MemoryGrid(int32_t colCount) : table_(colCount) {}
    int32_t RowCount() const override { return table_.RowCount(); }
    void SetRowCount(int32_t count) override { table_.SetRowCount(count); }
    int32_t ColCount() const override { return table_.ColCount(); }
    std::string Cell(int32_t col, int32_t row) const override { return table_.Cell(col, row); }
    void SetCell(int32_t col, int32_t row, std::string_view text) override { table_.SetCell(col, row, text); }
    int32_t Row() const override { return table_.Row(); }
    void SetRow(int32_t row) override { table_.SetRow(row); }
    void SetFocus() override { ++focusCount; }

    // The data rows, each as its cells.
    std::vector<std::vector<std::string>> Rows() const {
        std::vector<std::vector<std::string>> rows;
        for (int32_t row = 1; row < RowCount(); ++row) {
            rows.emplace_back();
            for (int32_t col = 0; col < ColCount(); ++col) {
                rows.back().push_back(Cell(col, row));
            }
        }
        return rows;
    }
    // Fills the data rows with the given cells, making the first current.
    void Fill(const std::vector<std::vector<std::string>>& rows) {
        // One more than the data, for the heading: two rows make a count of 3 and fill grid rows 1
        // and 2. The count is set first so that the rows exist before their cells are written. An
        // entry shorter than the column count leaves its remaining cells unwritten.
        SetRowCount(static_cast<int32_t>(rows.size()) + 1);
        for (size_t row = 0; row < rows.size(); ++row) {
            for (size_t col = 0; col < rows[row].size(); ++col) {
                SetCell(static_cast<int32_t>(col), static_cast<int32_t>(row + 1), rows[row][col]);
            }
        }
        SetRow(1);
    }

    // Counts every call of SetFocus, so a caller can tell one request from two, or from none.
    int focusCount = 0;

  private:
    StringTable table_;
};

// A list whose choice is held as an index, -1 meaning that nothing is chosen, in which case Text
// is empty.
class MemoryDropDown final : public DropDownList {
  public:
    explicit MemoryDropDown(std::span<const ConditionInfo> conditions) : items_(ConditionNames(conditions)) {}
    std::string Text() const override { return index >= 0 ? std::string(items_[static_cast<size_t>(index)]) : ""; }
    // An index outside the list becomes -1: with three items, 2 is kept, while 3 and -5 both clear
    // the choice. Text checks only for a negative index before it looks up the item, so it relies
    // on this upper limit.
    void SetItemIndex(int32_t i) override { index = i >= 0 && i < static_cast<int32_t>(items_.size()) ? i : -1; }
    // Chooses the item with this text, as the user would.
    void Choose(std::string_view text) {
        // Cleared first, so a text that is not in the list leaves nothing chosen instead of the
        // former item. The loop does not stop at a match, so of equal items the last would win.
        index = -1;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i] == text) {
                index = static_cast<int32_t>(i);
            }
        }
    }

    // Open to callers, who may read it or set it directly; a value set that way skips the range
    // check of SetItemIndex and must be -1 or a valid position.
    int32_t index = -1;

  private:
    // Views, not copies: the characters of the condition names must outlive this control.
    std::vector<std::string_view> items_;
};

class MemoryEdit final : public EditBox {
  public:
    std::string Text() const override { return text; }
    void SetText(std::string_view t) override { text = t; }
    std::string text;
};

// The value is held as text and never parsed or limited here, so a test can put in something that
// is not a number and see how the logic takes it.
class MemorySpin final : public SpinEdit {
  public:
    std::string Text() const override { return text; }
    void SetText(std::string_view t) override { text = t; }
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool e) override { enabled = e; }
    std::string text = "0";
    bool enabled = true;
};

class MemoryCheck final : public CheckBox {
  public:
    bool Checked() const override { return checked; }
    void SetChecked(bool c) override { checked = c; }
    bool checked = false;
};

class MemoryListBox final : public ListBox {
  public:
    void SetItems(const std::vector<std::string>& texts) override {
        items = texts;
        // The old index belonged to the old items, so new ones start with nothing chosen. A caller
        // plays the user's choice by setting index afterwards.
        index = -1;
    }
    int32_t ItemIndex() const override { return index; }
    std::vector<std::string> items;
    int32_t index = -1;
};

class MemoryChart final : public ChartView {
  public:
    void SetChart(const reports::Chart& c) override {
        chart = c;
        // Lets a caller tell a chart that was set again with equal content from one that was not
        // set at all.
        ++setCount;
    }
    reports::Chart chart;
    int setCount = 0;
};

// Keeps only the latest pair; earlier steps of the progress are overwritten.
class MemoryProgress final : public ProgressBar {
  public:
    void SetProgress(size_t d, size_t t) override {
        done = d;
        total = t;
    }
    size_t done = 0;
    size_t total = 0;
};

class MemoryButton final : public Button {
  public:
    void SetEnabled(bool e) override { enabled = e; }
    bool enabled = true;
};

class MemoryPages final : public PageControl {
  public:
    int32_t ActivePageIndex() const override { return active; }
    void SetActivePageIndex(int32_t index) override { active = index; }
    int32_t active = kSubjectPage;
};

// Messages are collected in the order shown and never wait for an answer, so the logic runs
// straight on after them. Close only raises a flag, which leaves the controls there to be looked
// at afterwards.
class MemoryApplication final : public Application {
  public:
    void ShowWarning(std::string_view text) override { warnings.emplace_back(text); }
    void ShowError(std::string_view text) override { errors.emplace_back(text); }
    void Close() override { closed = true; }
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
    bool closed = false;
};

// Notes the rows that a tool window selects in the main window.
class MemoryRowSelector final : public RowSelector {
  public:
    // Each call adds an entry, repeated ones too, so both the order and the number of selections
    // can be checked.
    void SelectRow(RuleFile file, int32_t row) override { selected.emplace_back(file, row); }
    std::vector<std::pair<RuleFile, int32_t>> selected;
};

// Every control of the main window in its state at start.
struct MemoryWindow {
    MemoryApplication application;
    MemoryPages pestanyas;
    // The column count given here is fixed at construction and also sets how many cells Rows
    // returns for each data row.
    MemoryGrid gridAsunto{kSubjectColumns};
    MemoryDropDown cmbAsunto{kSubjectConditions};
    MemoryEdit txtAsunto;
    MemoryCheck chkAsuntoMay;
    MemorySpin speAsunto;
    MemoryCheck chkAsuntoKill;
    MemoryGrid gridSender{kSenderColumns};
    MemoryDropDown cmbSenderUser{kSenderConditions};
    MemoryEdit txtSenderUser;
    MemoryDropDown cmbSenderDomain{kSenderConditions};
    MemoryEdit txtSenderDomain;
    MemoryCheck chkSenderMay;
    MemorySpin speSender;
    MemoryCheck chkSenderKill;

    // The set is built from this window's own members, so the window has to stay in place for as
    // long as the set is used. The order must match the fields of TfrmMainControls: several
    // controls share a type, and two text boxes or two check boxes swapped here would still
    // compile.
    TfrmMainControls Controls() {
        return {application,     pestanyas,     gridAsunto, cmbAsunto,     txtAsunto,     chkAsuntoMay,
                speAsunto,       chkAsuntoKill, gridSender, cmbSenderUser, txtSenderUser, cmbSenderDomain,
                txtSenderDomain, chkSenderMay,  speSender,  chkSenderKill};
    }
};

}  // namespace tarvisk::editor
