// What the Learn and Statistics windows share on the Windows API: a progress bar, a line of status
// text, a push button that can be turned off, a report box in a fixed-pitch font so that the
// report's columns line up, and the rows of inputs whose buttons add a file or a folder; the Import
// window takes its read-only box and its file dialog from here too.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "editor/Controls.h"
#include "editor/win32/Layout.h"
#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

class Progress final : public ProgressBar {
  public:
    Progress(HWND parent, int id, const RECT& bounds);
    HWND Handle() const { return hwnd_; }
    // Work whose end is not known yet moves the bar along on every call.
    void SetProgress(size_t done, size_t total) override;

  private:
    HWND hwnd_;
    int unknownStep_ = 0;
};

// A status of a line or two, wrapped at the box's width, its line ends shown as such; a longer one
// (the inputs that could not be read) scrolls.
class StatusText final : public EditBox {
  public:
    StatusText(HWND parent, int id, const RECT& bounds, HFONT font);
    HWND Handle() const { return hwnd_; }
    std::string Text() const override { return WindowText(hwnd_); }
    void SetText(std::string_view text) override;

  private:
    HWND hwnd_;
};

class PushButton final : public Button {
  public:
    PushButton(HWND parent, int id, const char* caption, bool isDefault, const RECT& bounds, HFONT font);
    HWND Handle() const { return hwnd_; }
    void SetEnabled(bool enabled) override { ::EnableWindow(hwnd_, enabled ? TRUE : FALSE); }

  private:
    HWND hwnd_;
};

// A read-only report of many lines, scrolled both ways, never wrapped.
class ReportBox final : public EditBox {
  public:
    ReportBox(HWND parent, int id, const RECT& bounds, HFONT font);
    HWND Handle() const { return hwnd_; }
    std::string Text() const override { return WindowText(hwnd_); }
    void SetText(std::string_view text) override { SetWindowTextBytes(hwnd_, text); }

  private:
    HWND hwnd_;
};

// A multi-line box of inputs, one file or folder per line, its text in UTF-8.
class InputsBox final : public EditBox {
  public:
    InputsBox(HWND parent, int id, const RECT& bounds, HFONT font);
    HWND Handle() const { return hwnd_; }
    std::string Text() const override { return WindowTextUtf8(hwnd_); }
    void SetText(std::string_view text) override { SetWindowTextUtf8(hwnd_, text); }
    // Adds path as a line of its own.
    void Append(const std::string& path);
    // Let the user pick a mail file, or a folder under title, and add it; nothing when cancelled.
    void AppendChosenFile(HWND owner);
    void AppendChosenFolder(HWND owner, const char* title);

  private:
    HWND hwnd_;
};

// A single-line box for a path, its text in UTF-8.
class PathBox final : public EditBox {
  public:
    PathBox(HWND parent, int id, const RECT& bounds, HFONT font);
    HWND Handle() const { return hwnd_; }
    std::string Text() const override { return WindowTextUtf8(hwnd_); }
    void SetText(std::string_view text) override { SetWindowTextUtf8(hwnd_, text); }

  private:
    HWND hwnd_;
};

// A row of inputs: label above an InputsBox, with its Add file and Add folder buttons to the right of
// the box, the whole row 68 pixels high from top; the label (over the buttons too) and the box
// widen with the parent, the buttons keep to its right edge.
std::unique_ptr<InputsBox> CreateInputsRow(HWND parent,
                                           Layout& layout,
                                           const char* label,
                                           int top,
                                           int boxId,
                                           int fileButtonId,
                                           int folderButtonId,
                                           HFONT font);

// A fixed-pitch font for reports whose columns are made with blanks.
HFONT CreateReportFont();

// Lets the user pick an existing file among those filter names (pairs of a description and its
// patterns, as the common dialog takes them); empty when cancelled.
std::string BrowseFile(HWND owner, const wchar_t* filter);

// Lets the user pick a mail file (an mbox or a saved message) or a folder; empty when cancelled.
// The pickers answer in UTF-8.
std::string BrowseMailFile(HWND owner);
std::string BrowseMailFolder(HWND owner, const char* title);

}  // namespace tarvisk::editor::win32
