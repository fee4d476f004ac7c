/*
 * Implements the controls for running work and showing its results, and the dialogs that pick
 * their input. A picked path comes back as UTF-8, or empty when there is none, and InputsBox adds
 * it as a line to a wide edit control, so that names in any script survive. CreateInputsRow hands
 * every control of a row to the layout but returns only the box, since the buttons report to the
 * parent window by their ids.
 */
#include "editor/win32/WorkControls.h"

#include <commdlg.h>
#include <shlobj.h>

#include "platform/Wide_win32.h"

namespace tarvisk::editor::win32 {

namespace {

constexpr int kProgressRange = 1000;

}  // namespace

Progress::Progress(HWND parent, int id, const RECT& bounds)
    : hwnd_(CreateChild(parent, PROGRESS_CLASSA, "", 0, 0, id, bounds, nullptr)) {
    ::SendMessageA(hwnd_, PBM_SETRANGE32, 0, kProgressRange);
}

void Progress::SetProgress(size_t done, size_t total) {
    int position = 0;
    if (total != 0) {
        // 3 of 4 gives position 750, and a done beyond total stays at the full 1000. Dividing as
        // double first avoids an overflow of done times the range.
        position = static_cast<int>(static_cast<double>(done < total ? done : total) / static_cast<double>(total) *
                                    kProgressRange);
    } else {
        // Each call moves the bar by 20 of 1000, so it starts again from 0 at every 50th call.
        unknownStep_ = (unknownStep_ + 20) % kProgressRange;
        position = unknownStep_;
    }
    ::SendMessageA(hwnd_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

StatusText::StatusText(HWND parent, int id, const RECT& bounds, HFONT font)
    : hwnd_(CreateChild(parent, WC_EDITA, "", ES_MULTILINE | ES_READONLY | WS_VSCROLL, 0, id, bounds, font)) {
    ::ShowScrollBar(hwnd_, SB_VERT, FALSE);
}

void StatusText::SetText(std::string_view text) {
    // The text goes in first, because the line count below is taken from the control.
    SetWindowTextBytes(hwnd_, text);
    // The scroll bar only for a status longer than the box shows.
    RECT client;
    ::GetClientRect(hwnd_, &client);
    HDC dc = ::GetDC(hwnd_);
    // A fresh DC holds the system font, so the box's own font is selected for measuring, and the
    // old one is put back before the DC is released.
    HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(hwnd_, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(hwnd_, dc);
    const LRESULT lines = ::SendMessageA(hwnd_, EM_GETLINECOUNT, 0, 0);
    ::ShowScrollBar(hwnd_, SB_VERT, lines * metrics.tmHeight > client.bottom ? TRUE : FALSE);
}

PushButton::PushButton(HWND parent, int id, const char* caption, bool isDefault, const RECT& bounds, HFONT font)
    : hwnd_(CreateChild(parent,
                        WC_BUTTONA,
                        caption,
                        static_cast<DWORD>(isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP,
                        0,
                        id,
                        bounds,
                        font)) {}

ReportBox::ReportBox(HWND parent, int id, const RECT& bounds, HFONT font)
    : hwnd_(CreateChild(
          parent,
          WC_EDITA,
          "",
          ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
          WS_EX_CLIENTEDGE,
          id,
          bounds,
          font)) {
    // The learner's report of a large mailbox is long; the box's default limit is 32 KiB.
    ::SendMessageA(hwnd_, EM_SETLIMITTEXT, 0, 0);
}

// ES_WANTRETURN lets Enter start a new line in the box instead of pressing the window's default
// button.
InputsBox::InputsBox(HWND parent, int id, const RECT& bounds, HFONT font)
    : hwnd_(CreatePathEdit(parent,
                           ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP,
                           id,
                           bounds,
                           font)) {}

PathBox::PathBox(HWND parent, int id, const RECT& bounds, HFONT font)
    : hwnd_(CreatePathEdit(parent, ES_AUTOHSCROLL | WS_TABSTOP, id, bounds, font)) {}

void InputsBox::Append(const std::string& path) {
    std::string text = Text();
    // The user may have typed a last line without ending it. The path then still gets its own
    // line, and no blank line appears when the end is already there.
    if (!text.empty() && !text.ends_with("\r\n")) {
        text += "\r\n";
    }
    SetText(text + path + "\r\n");
}

void InputsBox::AppendChosenFile(HWND owner) {
    const std::string path = BrowseMailFile(owner);
    if (!path.empty()) {
        Append(path);
    }
}

void InputsBox::AppendChosenFolder(HWND owner, const char* title) {
    const std::string path = BrowseMailFolder(owner, title);
    if (!path.empty()) {
        Append(path);
    }
}

std::unique_ptr<InputsBox> CreateInputsRow(HWND parent,
                                           Layout& layout,
                                           const char* label,
                                           int top,
                                           int boxId,
                                           int fileButtonId,
                                           int folderButtonId,
                                           HFONT font) {
    layout.Add(CreateChild(parent, WC_STATICA, label, SS_LEFT, 0, -1, Bounds(8, top, 624, 16), font), Anchor::TopWide);
    // The box ends at top + 18 + 50 and the lower button at top + 44 + 24, both 68 below top. The
    // label and the buttons share the right edge 632 (8 + 624 and 536 + 96).
    auto box = std::make_unique<InputsBox>(parent, boxId, Bounds(8, top + 18, 520, 50), font);
    layout.Add(box->Handle(), Anchor::TopWide);
    layout.Add(CreateChild(parent, WC_BUTTONA, "Add file...", BS_PUSHBUTTON | WS_TABSTOP, 0, fileButtonId,
                           Bounds(536, top + 18, 96, 24), font),
               Anchor::RightTop);
    layout.Add(CreateChild(parent, WC_BUTTONA, "Add folder...", BS_PUSHBUTTON | WS_TABSTOP, 0, folderButtonId,
                           Bounds(536, top + 44, 96, 24), font),
               Anchor::RightTop);
    return box;
}

HFONT CreateReportFont() {
    return ::CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
}

std::string BrowseFile(HWND owner, const wchar_t* filter) {
    // Room for a long path; the dialog says so when the one chosen is longer still.
    std::wstring path(32 * 1024, L'\0');
    OPENFILENAMEW open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = owner;
    open.lpstrFilter = filter;
    open.lpstrFile = path.data();
    open.nMaxFile = static_cast<DWORD>(path.size());
    // OFN_NOCHANGEDIR keeps the process's current directory, on which relative paths depend, as it
    // was before the dialog.
    open.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // FALSE means a cancel or a failure, such as a path too long for the buffer; both give an
    // empty result.
    if (::GetOpenFileNameW(&open) == FALSE) {
        return "";
    }
    // The buffer keeps its full size after the call, so it is cut at the NUL that ends the path.
    path.resize(path.find(L'\0'));
    return platform::Utf8Text(path);
}

std::string BrowseMailFile(HWND owner) {
    // The filter list ends at two NULs in a row; the second is the literal's own terminator. A
    // copy made as an ordinary C string would stop after the first description.
    return BrowseFile(owner, L"Mail (mbox, saved messages)\0*.mbox;*.mbx;*.eml;*.msg;*.txt\0All files\0*.*\0");
}

std::string BrowseMailFolder(HWND owner, const char* title) {
    wchar_t path[MAX_PATH] = {};
    // browse holds only a pointer to the title, so this string must live until the dialog returns.
    const std::wstring wideTitle = platform::WideText(title);
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    // The dialog writes the folder's display name here, which needs MAX_PATH characters; the full
    // path replaces it below.
    browse.pszDisplayName = path;
    browse.lpszTitle = wideTitle.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = ::SHBrowseForFolderW(&browse);
    if (chosen == nullptr) {
        return "";
    }
    // The item list is the caller's to free, so the result is kept first and the list is freed
    // whether or not the item has a path.
    const bool found = ::SHGetPathFromIDListW(chosen, path) != FALSE;
    ::CoTaskMemFree(chosen);
    return found ? platform::Utf8Text(path) : std::string();
}

}  // namespace tarvisk::editor::win32
