// A chart placed in pixels: what a painter draws, in order, with nothing left to decide but how
// its own toolkit draws a box, a line, a dot and a text. The SVG writer (reports/ChartSvg.h) and the
// editor's painter both draw the scene that LayOut makes, so that their pictures agree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "reports/Chart.h"

namespace tarvisk::reports {

// Pixels from the top left corner, y growing downwards.
struct SceneBox {
    double x = 0, y = 0, width = 0, height = 0;
    Look look;         // filled with its pattern in its colour, outlined in its colour
    std::string text;  // what it stands for in words, or empty for a box that is only a swatch
};

struct SceneLine {
    std::vector<std::pair<double, double>> points;
    uint32_t rgb = 0;
    Stroke stroke = Stroke::Solid;
    double width = 1;
};

struct SceneDot {
    double x = 0, y = 0, radius = 3;
    Look look;            // its marker, filled in its colour
    bool ringed = false;  // a ring around it, twice as wide, for the chosen point
    std::string text;
};

enum class Anchor { Start, Middle, End };

struct SceneText {
    double x = 0, y = 0;  // where the baseline meets the anchor
    std::string text;     // UTF-8
    double size = 11;     // the font's em in pixels
    Anchor anchor = Anchor::Start;
    bool bold = false;
    bool upright = false;  // turned a quarter anticlockwise, reading bottom to top
    uint32_t rgb = 0;
};

using SceneMark = std::variant<SceneBox, SceneLine, SceneDot, SceneText>;

struct Scene {
    int width = 0;
    int height = 0;
    std::string title;
    std::vector<SceneMark> marks;  // to be drawn in this order
};

// The width that a text of size takes, as the layout reckons it for any sans-serif font.
double TextWidth(std::string_view text, double size);

// The chart in a picture of width × height pixels: its panels in their columns, each with its title,
// legend and notes above its plot, the axes with their ticks and titles, the marks clipped to the plot.
Scene LayOut(const Chart& chart, int width, int height);

}  // namespace tarvisk::reports
