/*
 * Wraps the Windows calls that create, place, subclass and destroy the editor's windows. Text
 * takes one of two ways: ANSI bytes for ordinary controls, or UTF-8 converted to and from wide
 * text for path boxes. Subclass keeps the owner and the earlier procedure as properties on the
 * control, and CallOriginal removes them at the control's last message. ShowBeside collects the
 * rectangles to keep clear, tries the window along every edge it has listed, and takes the place
 * with the lowest cost.
 */
#include "editor/win32/Win32.h"

#include <algorithm>
#include <vector>

#include "editor/win32/ControlIds.h"

#include "platform/Wide_win32.h"

namespace tarvisk::editor::win32 {

namespace {

constexpr const char* kOriginalProc = "TarviskOriginalProc";
constexpr const char* kOwner = "TarviskOwner";

}  // namespace

HWND CreateChild(HWND parent,
                 const char* className,
                 const char* text,
                 DWORD style,
                 DWORD exStyle,
                 int id,
                 const RECT& bounds,
                 HFONT font) {
    HWND hwnd =
        ::CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, bounds.left, bounds.top,
                          bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleA(nullptr), nullptr);
    // A new control draws in the system font until it is sent another; a null font leaves it so.
    if (hwnd != nullptr && font != nullptr) {
        ::SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return hwnd;
}

std::string WindowText(HWND hwnd) {
    const int length = ::GetWindowTextLengthA(hwnd);
    // One more than the length, for the NUL that GetWindowTextA writes. The reported length may
    // exceed the real one, so the text is cut below to the count actually copied; an empty window
    // gives an empty string.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int got = ::GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

void SetWindowTextBytes(HWND hwnd, std::string_view text) {
    // A string_view need not end in a NUL, so a terminated copy is made for the call.
    const std::string terminated(text);
    ::SetWindowTextA(hwnd, terminated.c_str());
}

HWND CreatePathEdit(HWND parent, DWORD style, int id, const RECT& bounds, HFONT font) {
    HWND hwnd =
        ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | style, bounds.left, bounds.top,
                          bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    if (hwnd != nullptr && font != nullptr) {
        ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return hwnd;
}

std::string WindowTextUtf8(HWND hwnd) {
    const int length = ::GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return platform::Utf8Text(text);
}

void SetWindowTextUtf8(HWND hwnd, std::string_view text) {
    // Without a NUL, find answers npos and substr keeps the whole text.
    const std::wstring wide = platform::WideText(text.substr(0, text.find('\0')));
    ::SetWindowTextW(hwnd, wide.c_str());
}

HFONT CreateUiFont(int height, bool bold) {
    // A negative height asks for the character height, as the window's design gives it.
    return ::CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                         "MS Sans Serif");
}

void RegisterWindowClass(const char* className, WNDPROC proc, ClassLook look, HICON bigIcon, HICON smallIcon) {
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    WNDCLASSEXA window{};
    window.cbSize = sizeof window;
    if (::GetClassInfoExA(instance, className, &window) != FALSE) {
        return;
    }
    // The lookup used the structure for its output, so it is cleared before the new class is
    // described.
    window = WNDCLASSEXA{};
    window.cbSize = sizeof window;
    window.lpfnWndProc = proc;
    window.hInstance = instance;
    window.hIcon = bigIcon;
    window.hIconSm = smallIcon;
    if (look == ClassLook::kFace) {
        window.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        // A class may name a system colour in place of a brush, as the colour's index plus one.
        window.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    }
    window.lpszClassName = className;
    ::RegisterClassExA(&window);
}

void DestroyOwnedWindow(HWND hwnd) {
    // Windows destroys an owned window together with its owner, so the handle may be dead by the
    // time this is called.
    if (hwnd != nullptr && ::IsWindow(hwnd)) {
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd);
    }
}

// The owner is stored before the procedure changes, so that SubclassOwner finds it from the first
// message that proc gets.
void Subclass(HWND hwnd, WNDPROC proc, void* owner) {
    ::SetPropA(hwnd, kOwner, owner);
    const LONG_PTR original = ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    ::SetPropA(hwnd, kOriginalProc, reinterpret_cast<HANDLE>(original));
}

void* SubclassOwner(HWND hwnd) {
    return ::GetPropA(hwnd, kOwner);
}

LRESULT CallOriginal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Read before the properties go, because WM_NCDESTROY itself must still reach the original
    // procedure.
    auto original = reinterpret_cast<WNDPROC>(::GetPropA(hwnd, kOriginalProc));
    if (message == WM_NCDESTROY) {
        ::RemovePropA(hwnd, kOriginalProc);
        ::RemovePropA(hwnd, kOwner);
    }
    return ::CallWindowProcA(original, hwnd, message, wParam, lParam);
}

SIZE FrameSize(HWND window, int width, int height) {
    // AdjustWindowRectEx moves the left and top edges below zero, so the size is the difference of
    // the edges. If it turned a client area of 400 by 300 into (-8, -31, 408, 308), the frame
    // would be 416 by 339.
    RECT frame{0, 0, width, height};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrA(window, GWL_EXSTYLE)));
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

namespace {

struct ChildSearch {
    int id;
    HWND found;
};

// Stops the enumeration at the first child with the id; EnumChildWindows also visits the children
// of children.
BOOL CALLBACK MatchChild(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<ChildSearch*>(param);
    if (::GetDlgCtrlID(child) == search->id) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

struct OwnedSearch {
    HWND owner;
    HWND except;
    std::vector<RECT>* rects;
};

// Adds the frame of each visible window that search->owner owns directly, and always goes on to
// the next one.
BOOL CALLBACK CollectOwned(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<OwnedSearch*>(param);
    if (hwnd != search->except && ::GetWindow(hwnd, GW_OWNER) == search->owner && ::IsWindowVisible(hwnd)) {
        RECT r;
        ::GetWindowRect(hwnd, &r);
        search->rects->push_back(r);
    }
    return TRUE;
}

long long Overlap(const RECT& a, const RECT& b) {
    RECT both{};
    // Widened before multiplying, because the cost multiplies this area by 1000: 2560 by 1440
    // pixels gives 3,686,400,000, too much for 32 bits. Rectangles that only touch do not overlap
    // and give 0.
    return ::IntersectRect(&both, &a, &b) ? static_cast<long long>(both.right - both.left) * (both.bottom - both.top)
                                          : 0;
}

}  // namespace

HWND Descendant(HWND window, int id) {
    ChildSearch search{id, nullptr};
    ::EnumChildWindows(window, MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void ShowBeside(HWND owner, HWND window, SIZE least) {
    if (!::IsWindowVisible(window)) {
        RECT over;
        RECT self;
        ::GetWindowRect(owner, &over);
        ::GetWindowRect(window, &self);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoA(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
        // Screen coordinates without the taskbar; on a second monitor left and top need not be 0,
        // so the sums below always use both edges.
        const RECT& work = monitor.rcWork;
        // What must stay in view: the tables, Save and Close, and the tool windows shown already.
        std::vector<RECT> keepClear;
        for (int id : {kIdGridAsunto, kIdGridSender, kIdBtnSave, kIdBtnClose}) {
            HWND control = Descendant(owner, id);
            RECT r;
            if (control != nullptr && ::IsWindowVisible(control) && ::GetWindowRect(control, &r)) {
                keepClear.push_back(r);
            }
        }
        // CollectOwned appends to keepClear itself, so the tool windows get the same weight, edges
        // and starts as the tables.
        OwnedSearch owned{owner, window, &keepClear};
        ::EnumThreadWindows(::GetCurrentThreadId(), CollectOwned, reinterpret_cast<LPARAM>(&owned));

        const LONG width = self.right - self.left;
        const LONG height = self.bottom - self.top;
        // The edges that the window may stand against: each side of owner, and the right and bottom
        // sides of what must stay in view. Along an edge it starts where owner or one of those does.
        struct Edge {
            bool vertical;  // a left or right side: the window stands beside it
            bool after;     // the window lies after it (right of it, below it)
            LONG at;
        };
        // The order matters: among places of equal cost the first one tried is kept.
        std::vector<Edge> edges = {
            {true, true, over.right}, {false, true, over.bottom}, {true, false, over.left}, {false, false, over.top}};
        std::vector<LONG> startsX = {over.left, work.left};
        std::vector<LONG> startsY = {over.top, work.top};
        for (const RECT& r : keepClear) {
            edges.push_back({true, true, r.right});
            edges.push_back({false, true, r.bottom});
            startsX.insert(startsX.end(), {r.left, r.right});
            startsY.insert(startsY.end(), {r.top, r.bottom});
        }
        RECT best{};
        long long bestCost = -1;
        for (const Edge& edge : edges) {
            // The room on that side of the edge within the screen, and the window's size there.
            const LONG room = edge.vertical ? (edge.after ? work.right - edge.at : edge.at - work.left)
                                            : (edge.after ? work.bottom - edge.at : edge.at - work.top);
            for (LONG start : edge.vertical ? startsY : startsX) {
                // Shrunk across the edge to the room beside it, and along it to the screen's end,
                // never below least.
                const LONG alongRoom = edge.vertical ? work.bottom - start : work.right - start;
                // For example, with a width of 400, a least width of 300 and 250 pixels of room to
                // the right, w becomes 300. If the work area ends at 1280 and the edge is at 1030,
                // x is then moved back from 1030 to 980, 50 pixels over the edge.
                LONG w = std::max(least.cx, std::min(width, edge.vertical ? room : alongRoom));
                LONG h = std::max(least.cy, std::min(height, edge.vertical ? alongRoom : room));
                // A work area smaller than least wins over least, so the clamping of x and y below
                // always finds a place that fits.
                w = std::min(w, work.right - work.left);
                h = std::min(h, work.bottom - work.top);
                LONG x = edge.vertical ? (edge.after ? edge.at : edge.at - w) : start;
                LONG y = edge.vertical ? start : (edge.after ? edge.at : edge.at - h);
                // Kept on the screen; where it does not fit, it moves over the edge.
                x = std::max(work.left, std::min(x, work.right - w));
                y = std::max(work.top, std::min(y, work.bottom - h));
                const RECT placed{x, y, x + w, y + h};
                // What must stay in view weighs far more than the rest of owner.
                long long cost = Overlap(placed, over);
                for (const RECT& r : keepClear) {
                    // A table lies inside owner, so its pixels count in both sums: covering 10 of
                    // them costs 10 + 10,000 = 10,010, more than covering 10,000 pixels of owner
                    // elsewhere.
                    cost += 1000 * Overlap(placed, r);
                }
                // A negative bestCost means that nothing has been tried yet. The strict comparison
                // keeps the earlier place on a tie.
                if (bestCost < 0 || cost < bestCost) {
                    best = placed;
                    bestCost = cost;
                }
            }
        }
        ::SetWindowPos(window, nullptr, best.left, best.top, best.right - best.left, best.bottom - best.top,
                       SWP_NOZORDER);
        ::ShowWindow(window, SW_SHOW);
    }
    ::SetForegroundWindow(window);
}

bool ToolWindowKeys(HWND window, MSG& msg) {
    // IsDialogMessageA also translates and dispatches what it handles, so it gets only messages
    // for this window or its controls. After a true answer the caller must not dispatch the
    // message again.
    if (window == nullptr || !::IsWindowVisible(window) || (msg.hwnd != window && !::IsChild(window, msg.hwnd))) {
        return false;
    }
    return ::IsDialogMessageA(window, &msg) != FALSE;
}

}  // namespace tarvisk::editor::win32
