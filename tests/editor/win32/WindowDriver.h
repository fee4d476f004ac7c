// Drives the editor's real window the way a user's input does, through window messages, and reads
// back what the controls show.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/win32/ControlIds.h"
#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32::testing {

// Dispatches every message waiting for this thread.
inline void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_QUIT) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
}

struct ControlSearch {
    int id;
    HWND found;
};

inline BOOL CALLBACK MatchControl(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<ControlSearch*>(param);
    if (::GetDlgCtrlID(child) == search->id) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

// The descendant of window with the control identifier id.
inline HWND Control(HWND window, int id) {
    ControlSearch search{id, nullptr};
    ::EnumChildWindows(window, MatchControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A mouse click as the button sees it: it takes the focus, then reports BN_CLICKED.
inline void Click(HWND window, int id) {
    ::SendMessageA(Control(window, id), BM_CLICK, 0, 0);
    Pump();
}

// Types text key by key into the control, after giving it the focus.
inline void Type(HWND window, int id, const std::string& text) {
    HWND control = Control(window, id);
    ::SetFocus(control);
    ::SendMessageA(control, EM_SETSEL, 0, -1);
    ::SendMessageA(control, WM_CLEAR, 0, 0);
    for (char ch : text) {
        ::SendMessageA(control, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch)), 1);
    }
    Pump();
}

inline void Choose(HWND window, int id, int index) {
    HWND list = Control(window, id);
    ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageA(::GetParent(list), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// The items of a list box, top to bottom.
inline std::vector<std::string> ListItems(HWND list) {
    std::vector<std::string> items;
    const auto count = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        std::string text(static_cast<size_t>(::SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)), '\0');
        ::SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        items.push_back(text);
    }
    return items;
}

// Chooses item index of a list box as a click on it does.
inline void ChooseItem(HWND list, int index) {
    ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageA(::GetParent(list), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list), LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list));
    Pump();
}

inline void ShowPage(HWND window, int index) {
    ::SendMessageA(Control(window, kIdPestanyas), TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0);
    Pump();
}

// Makes data row `row` (from 1) of a grid current, as a click on it does: the list view moves its
// focus there and reports the click.
inline void SelectRow(HWND window, int gridId, int row) {
    HWND grid = Control(window, gridId);
    ::SetFocus(grid);
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED;
    ::SendMessageA(grid, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    item.state = LVIS_FOCUSED | LVIS_SELECTED;
    ::SendMessageA(grid, LVM_SETITEMSTATE, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&item));
    // A click also reports itself, which is all that is left to see when the row was current already.
    NMITEMACTIVATE click{};
    click.hdr = NMHDR{grid, static_cast<UINT_PTR>(gridId), static_cast<UINT>(NM_CLICK)};
    click.iItem = row - 1;
    ::SendMessageA(::GetParent(grid), WM_NOTIFY, static_cast<WPARAM>(gridId), reinterpret_cast<LPARAM>(&click));
    Pump();
}

// What the list view shows, row by row, asking it for every cell as it does when it paints.
inline std::vector<std::vector<std::string>> GridRows(HWND window, int gridId) {
    HWND grid = Control(window, gridId);
    HWND header = reinterpret_cast<HWND>(::SendMessageA(grid, LVM_GETHEADER, 0, 0));
    const auto columns = static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    const auto count = static_cast<int>(::SendMessageA(grid, LVM_GETITEMCOUNT, 0, 0));
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < count; ++i) {
        rows.emplace_back();
        for (int col = 0; col < columns; ++col) {
            char text[512] = {};
            LVITEMA item{};
            item.iSubItem = col;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            ::SendMessageA(grid, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            rows.back().emplace_back(text);
        }
    }
    return rows;
}

// Pumps messages until the work that a window's run button started has ended, which enables the
// button again.
inline void WaitForWork(HWND window, int runButton) {
    const DWORD start = ::GetTickCount();
    do {
        Pump();
        ::Sleep(10);
    } while (::IsWindowEnabled(Control(window, runButton)) == FALSE && ::GetTickCount() - start < 60000);
}

inline std::string Text(HWND window, int id) {
    return WindowText(Control(window, id));
}

// The list view item that has the focus, as a data row number (from 1).
inline int CurrentRow(HWND window, int gridId) {
    return static_cast<int>(
               ::SendMessageA(Control(window, gridId), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)) +
           1;
}

struct WindowSearch {
    const char* className;
    DWORD processId;
    HWND found;
};

inline BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    char name[64] = {};
    ::GetClassNameA(hwnd, name, sizeof name);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(hwnd, &processId);
    if (processId == search->processId && ::lstrcmpA(name, search->className) == 0 && ::IsWindowVisible(hwnd)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of the class that belongs to the process. Other test programs run
// beside this one on the same display, so a search by class alone could find their windows.
inline HWND TopLevelWindow(const char* className, DWORD processId) {
    WindowSearch search{className, processId, nullptr};
    ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Answers the message boxes that the program under test opens, from a thread of its own, and keeps
// what each one said.
class BoxAnswerer {
  public:
    struct Box {
        std::string caption;
        std::string text;
    };

    BoxAnswerer()
        : thread_([this] {
              HWND answered = nullptr;
              while (!stop_) {
                  HWND box = TopLevelWindow("#32770", ::GetCurrentProcessId());
                  if (box != nullptr && box != answered) {
                      Record(box);
                      answered = box;
                      ::PostMessageA(box, WM_COMMAND, IDOK, 0);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~BoxAnswerer() {
        stop_ = true;
        thread_.join();
    }

    std::vector<Box> Boxes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return boxes_;
    }

  private:
    static BOOL CALLBACK CollectText(HWND child, LPARAM param) {
        char name[16] = {};
        ::GetClassNameA(child, name, sizeof name);
        const std::string text = WindowText(child);
        if (::lstrcmpiA(name, "Static") == 0 && !text.empty()) {
            reinterpret_cast<Box*>(param)->text += text;
        }
        return TRUE;
    }

    void Record(HWND box) {
        Box seen{WindowText(box), {}};
        ::EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&seen));
        std::lock_guard<std::mutex> lock(mutex_);
        boxes_.push_back(seen);
    }

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Box> boxes_;
    std::thread thread_;
};

}  // namespace tarvisk::editor::win32::testing
