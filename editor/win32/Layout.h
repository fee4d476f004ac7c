// Anchors: how the controls of one parent follow it when the window is resized.
#pragma once

#include <vector>

#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

enum class Anchor {
    TopLeft,      // keeps its place and size
    AllSides,     // grows and shrinks with the parent
    LeftBottom,   // keeps its distance from the bottom edge
    RightBottom,  // keeps its distance from the right and bottom edges
    TopWide,      // keeps its place and height, and grows and shrinks in width with the parent
    RightTop,     // keeps its distance from the right edge and its top
    // Two controls one above the other that share what the parent grows in height, and both grow in
    // width with it: the upper keeps its top, the lower keeps its distance from the bottom edge.
    UpperHalf,
    LowerHalf,
};

class Layout {
  public:
    // designWidth and designHeight: the parent's client size for which the bounds were given.
    Layout(int designWidth, int designHeight) : designWidth_(designWidth), designHeight_(designHeight) {}

    void Add(HWND control, const RECT& bounds, Anchor anchor) { items_.push_back({control, bounds, anchor}); }
    // The same for a control that stands where the design puts it.
    void Add(HWND control, Anchor anchor);
    // Moves the controls for the parent's new client size.
    void Arrange(int width, int height) const;

  private:
    struct Item {
        HWND control;
        RECT bounds;
        Anchor anchor;
    };
    int designWidth_;
    int designHeight_;
    std::vector<Item> items_;
};

}  // namespace tarvisk::editor::win32
