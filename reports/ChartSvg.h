// The chart as an SVG picture, its figures as text: each bar and point carries its words in a
// <title> and every label, tick and note is a <text>, so that a screen reader says what it shows.
#pragma once

#include <string>

#include "reports/Chart.h"
#include "reports/ChartScene.h"

namespace tarvisk::reports {

// The size of the pictures that the command line writes: within a 1024 × 768 screen.
inline constexpr int kSvgWidth = 960;
inline constexpr int kSvgHeight = 680;

// The scene as a standalone SVG document (UTF-8). Bytes of its texts that are not UTF-8, or that XML
// does not allow, become U+FFFD.
std::string SceneSvg(const Scene& scene);

// The chart laid out at width × height, as SVG.
std::string ChartSvg(const Chart& chart, int width = kSvgWidth, int height = kSvgHeight);

}  // namespace tarvisk::reports
