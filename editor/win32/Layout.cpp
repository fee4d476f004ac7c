/*
 * Keeps the rectangle each control was designed with and derives its new place from that whenever
 * the parent's size changes. Since the starting point is never the current place, repeated
 * resizing adds up no rounding errors.
 */
#include "editor/win32/Layout.h"

namespace tarvisk::editor::win32 {

void Layout::Add(HWND control, Anchor anchor) {
    // The rectangle comes in screen coordinates and is mapped to the parent's as two points. The
    // control must still stand at its design place here.
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    Add(control, r, anchor);
}

void Layout::Arrange(int width, int height) const {
    const int dx = width - designWidth_;
    const int dy = height - designHeight_;
    HDWP moves = ::BeginDeferWindowPos(static_cast<int>(items_.size()));
    for (const Item& item : items_) {
        RECT r = item.bounds;
        switch (item.anchor) {
            case Anchor::TopLeft:
                break;
            case Anchor::AllSides:
                r.right += dx;
                r.bottom += dy;
                break;
            case Anchor::LeftBottom:
                ::OffsetRect(&r, 0, dy);
                break;
            case Anchor::RightBottom:
                ::OffsetRect(&r, dx, dy);
                break;
            case Anchor::TopWide:
                r.right += dx;
                break;
            case Anchor::RightTop:
                ::OffsetRect(&r, dx, 0);
                break;
            case Anchor::UpperHalf:
                r.right += dx;
                // Both halves use the same dy / 2, so the gap between them stays: with dy = -81
                // the upper's bottom and the lower's top both move by -40.
                r.bottom += dy / 2;
                break;
            case Anchor::LowerHalf:
                r.right += dx;
                r.top += dy / 2;
                r.bottom += dy;
                break;
        }
        if (moves != nullptr) {
            // A null result drops the whole batch, so the remaining controls are skipped and the
            // batch is not ended.
            moves = ::DeferWindowPos(moves, item.control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                     SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (moves != nullptr) {
        ::EndDeferWindowPos(moves);
    }
}

}  // namespace tarvisk::editor::win32
