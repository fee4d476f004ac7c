#include "reports/ChartScene.h"

#include <algorithm>
#include <cmath>

namespace tarvisk::reports {

namespace {

constexpr double kMargin = 8;
constexpr double kColumnGap = 20;
constexpr double kPanelGap = 14;
constexpr double kTitleSize = 15;
constexpr double kPanelTitleSize = 13;
constexpr double kTextSize = 11;
constexpr double kValueSize = 10;
constexpr double kSwatch = 11;
constexpr double kAxisRoom = 2 * kTextSize + 10;  // below a plot, for the x axis' tick texts and title
constexpr double kLeastPlot = 30;
// Widths compared with room to spare, so that a text measured for its room fits it on every
// compiler's floating point (x87 keeps more digits in its registers than in memory).
constexpr double kSlack = 0.01;
// Bold letters are wider: a bold text is reckoned as a plain one this much larger.
constexpr double kBold = 1.1;

double WidthSize(double size, bool bold) {
    return bold ? size * kBold : size;
}
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kGrid = 0xDDDDDD;
constexpr uint32_t kGuide = 0x333333;

size_t CodePoints(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The longest start of text, whole code points, that fits width with an ellipsis after it.
std::string Fitted(const std::string& text, double size, double width) {
    if (TextWidth(text, size) <= width + kSlack) {
        return text;
    }
    const size_t room = static_cast<size_t>(std::max(0.0, width / TextWidth("x", size) - 1));
    size_t points = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && points++ == room) {
            return text.substr(0, i) + "\u2026";
        }
    }
    return text;
}

// The text broken at its blanks into lines that fit width; a word too long for a line is cut.
std::vector<std::string> Wrapped(const std::string& text, double size, double width) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(' ', start);
        end = end == std::string::npos ? text.size() : end;
        const std::string word = text.substr(start, end - start);
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && TextWidth(longer, size) > width + kSlack) {
            lines.push_back(Fitted(line, size, width));
            line = word;
        } else {
            line = longer;
        }
        start = end + 1;
    }
    lines.push_back(Fitted(line, size, width));
    return lines;
}

struct Box {
    double left, top, right, bottom;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
};

bool SameAxis(const Axis& a, const Axis& b) {
    return a.title == b.title && a.low == b.low && a.high == b.high;
}

class PanelPainter {
  public:
    // tickWidth: the room for the y axis' tick texts, the same for every panel of a column so that
    // their plots line up.
    // namesX: whether the panel writes its x axis' tick texts and title; the panel above another on
    // the same x axis leaves them to the one below.
    PanelPainter(const Panel& panel, const Box& box, double tickWidth, bool namesX, std::vector<SceneMark>& marks)
        : panel_(panel), box_(box), tickWidth_(tickWidth), namesX_(namesX), marks_(marks) {}

    void Paint() {
        // The rows above the plot stop where they would leave it less than kLeastPlot: in a small
        // window the legend and the notes give way to the picture (the bars still say their figures).
        headerEnd_ = box_.bottom - (namesX_ ? kAxisRoom + 4 : 4) - 14 - kLeastPlot;
        double cursor = box_.top;
        // A panel of one series of bars shows its look beside its title instead of in a legend.
        const bool swatched = panel_.series.size() == 1 && panel_.points.empty();
        if (swatched) {
            marks_.push_back(SceneBox{box_.left, cursor + 5, kSwatch, kSwatch, panel_.series[0].look, {}});
        }
        Rows(panel_.title, kPanelTitleSize, true, cursor, swatched ? kSwatch + 6 : 0, box_.bottom);
        if (!swatched) {
            cursor = Legend(cursor);
        }
        for (const std::string& note : panel_.notes) {
            Rows(note, kTextSize, false, cursor, 0, headerEnd_);
        }
        const double tickWidth = std::min(tickWidth_, box_.Width() * 0.45);
        plot_ = {box_.left + kTextSize + 8 + tickWidth + 6, cursor + 14, box_.right - (panel_.barsLieDown ? 34 : 10),
                 box_.bottom - (namesX_ ? kAxisRoom + 4 : 4)};
        if (plot_.Height() < 10 || plot_.Width() < 10) {
            return;  // no room for a plot: the title and the notes say what there is
        }
        Axes(tickWidth);
        Bars();
        Points();
        Guides();
    }

  private:
    double X(double x) const {
        const Axis& a = panel_.x;
        return plot_.left + (x - a.low) / (a.high - a.low) * plot_.Width();
    }
    double Y(double y) const {
        const Axis& a = panel_.y;
        const double share = (y - a.low) / (a.high - a.low);
        return panel_.barsLieDown ? plot_.top + share * plot_.Height() : plot_.bottom - share * plot_.Height();
    }
    double ClipX(double x) const { return std::clamp(x, plot_.left, plot_.right); }
    double ClipY(double y) const { return std::clamp(y, plot_.top, plot_.bottom); }

    void
    Text(double x, double y, std::string text, double size, Anchor anchor, bool bold = false, bool upright = false) {
        marks_.push_back(SceneText{x, y, std::move(text), size, anchor, bold, upright, kInk});
    }

    // The text in as many rows as it takes below cursor, as far as end.
    void Rows(const std::string& text, double size, bool bold, double& cursor, double indent, double end) {
        for (std::string& row : Wrapped(text, WidthSize(size, bold), box_.Width() - indent)) {
            if (cursor + size + 4 > end) {
                return;
            }
            cursor += size + 4;
            Text(box_.left + indent, cursor, std::move(row), size, Anchor::Start, bold);
        }
    }

    // A label at baseline beside x: after it when it fits there, else before it when that keeps it
    // in the plot; else, for a point at (x, pointY), centred above the point (below it near the top),
    // and for a guide as much of it as fits before x.
    void Beside(double x, double gap, double baseline, const std::string& label, bool bold, double pointY = -1) {
        const std::string text = Fitted(label, WidthSize(kTextSize, bold), box_.Width());
        const double width = TextWidth(text, WidthSize(kTextSize, bold));
        if (x + gap + width <= box_.right) {
            Text(x + gap, baseline, text, kTextSize, Anchor::Start, bold);
        } else if (x - gap - width >= plot_.left || pointY < 0) {
            Text(std::max(x - gap, box_.left + width), baseline, text, kTextSize, Anchor::End, bold);
        } else {
            // Clear of the y axis' texts where the plot is wide enough.
            const double from = plot_.left + width <= box_.right ? plot_.left : box_.left;
            const double middle = std::clamp(x, from + width / 2, box_.right - width / 2);
            const double above = pointY - gap - 2;
            Text(middle, above - kTextSize < plot_.top ? pointY + gap + kTextSize : above, text, kTextSize,
                 Anchor::Middle, bold);
        }
    }

    void Line(std::vector<std::pair<double, double>> points, uint32_t rgb, Stroke stroke, double width) {
        SceneLine line;
        line.points = std::move(points);
        line.rgb = rgb;
        line.stroke = stroke;
        line.width = width;
        marks_.emplace_back(std::move(line));
    }

    // The series in a row or more: a swatch of each (a marker on a line when the panel has points)
    // and its name. Answers the baseline of the last row.
    double Legend(double cursor) {
        if (panel_.series.empty() || cursor + kTextSize + 4 > headerEnd_) {
            return cursor;
        }
        cursor += kTextSize + 4;
        double x = box_.left;
        for (const Series& series : panel_.series) {
            const double room = kSwatch + 6 + TextWidth(series.name, kTextSize) + 16;
            if (x > box_.left && x + room > box_.right) {
                if (cursor + kTextSize + 4 > headerEnd_) {
                    return cursor;
                }
                x = box_.left;
                cursor += kTextSize + 4;
            }
            const double middle = cursor - kTextSize / 2 + 1;
            if (panel_.points.empty()) {
                marks_.push_back(SceneBox{x, cursor - kSwatch + 1, kSwatch, kSwatch, series.look, {}});
            } else {
                Line({{x - 2, middle}, {x + kSwatch + 2, middle}}, series.look.rgb, series.look.stroke, 1.5);
                marks_.push_back(SceneDot{x + kSwatch / 2, middle, 3.5, series.look, false, {}});
            }
            Text(x + kSwatch + 6, cursor, Fitted(series.name, kTextSize, box_.right - x - kSwatch - 6), kTextSize,
                 Anchor::Start);
            x += room;
        }
        return cursor;
    }

    void Axes(double tickWidth) {
        // The grid along the values, then the ticks and their texts on both axes: every tick where there is room for
        // its text, every other or fewer where there is not.
        const auto every = [](const std::vector<Tick>& ticks, double apart, double room) {
            if (ticks.size() < 2 || apart <= 0) {
                return size_t{1};
            }
            return static_cast<size_t>(std::max(1.0, std::ceil(room / apart)));
        };
        double widest = 0;
        for (const Tick& tick : panel_.x.ticks) {
            widest = std::max(widest, TextWidth(tick.text, kTextSize));
        }
        const std::vector<Tick>& xTicks = panel_.x.ticks;
        const size_t xEvery = every(xTicks, xTicks.size() > 1 ? X(xTicks[1].at) - X(xTicks[0].at) : 0, widest + 8);
        for (size_t i = 0; i < xTicks.size(); i += xEvery) {
            const Tick& tick = xTicks[i];
            const double x = X(tick.at);
            if (!panel_.barsLieDown || panel_.points.empty()) {
                Line({{x, plot_.top}, {x, plot_.bottom}}, kGrid, Stroke::Solid, 1);
            }
            Line({{x, plot_.bottom}, {x, plot_.bottom + 4}}, kInk, Stroke::Solid, 1);
            if (namesX_) {
                Text(x, plot_.bottom + 4 + kTextSize, tick.text, kTextSize, Anchor::Middle);
            }
        }
        const std::vector<Tick>& yTicks = panel_.y.ticks;
        const double yApart = yTicks.size() > 1 ? std::abs(Y(yTicks[1].at) - Y(yTicks[0].at)) : 0;
        // Bars too thin to have their names above them still say them in their own words.
        const bool named = !panel_.barsLieDown || yApart >= 2.5 * kTextSize;
        const size_t yEvery = panel_.barsLieDown ? 1 : every(yTicks, yApart, kTextSize + 4);
        for (size_t i = 0; i < yTicks.size(); i += yEvery) {
            const Tick& tick = yTicks[i];
            const double y = Y(tick.at);
            if (panel_.barsLieDown) {
                if (named) {
                    Text(plot_.left + 4, y + kTextSize, Fitted(tick.text, kTextSize, box_.right - plot_.left - 4),
                         kTextSize, Anchor::Start);
                }
                continue;
            }
            Line({{plot_.left, y}, {plot_.right, y}}, kGrid, Stroke::Solid, 1);
            Line({{plot_.left - 4, y}, {plot_.left, y}}, kInk, Stroke::Solid, 1);
            Text(plot_.left - 6, y + kTextSize / 2 - 1, Fitted(tick.text, kTextSize, tickWidth), kTextSize,
                 Anchor::End);
        }
        Line({{plot_.left, plot_.top}, {plot_.left, plot_.bottom}, {plot_.right, plot_.bottom}}, kInk, Stroke::Solid,
             1);
        if (namesX_) {
            Text((plot_.left + plot_.right) / 2, box_.bottom - 2, Fitted(panel_.x.title, kTextSize, plot_.Width()),
                 kTextSize, Anchor::Middle);
        }
        Text(box_.left + kTextSize, (plot_.top + plot_.bottom) / 2, Fitted(panel_.y.title, kTextSize, plot_.Height()),
             kTextSize, Anchor::Middle, false, true);
    }

    void Bars() {
        for (const Bar& bar : panel_.bars) {
            const Look look = bar.series < panel_.series.size() ? panel_.series[bar.series].look : SeriesLook(0);
            double left, top, right, bottom;
            if (panel_.barsLieDown) {
                left = ClipX(X(0));
                right = ClipX(X(bar.value));
                top = ClipY(Y(bar.low));
                bottom = ClipY(Y(bar.high));
            } else {
                left = ClipX(X(bar.low));
                right = ClipX(X(bar.high));
                top = ClipY(Y(bar.value));
                bottom = ClipY(Y(0));
            }
            marks_.push_back(SceneBox{left, top, right - left, bottom - top, look, bar.text});
            if (bar.showsValue) {
                const std::string value = ChartNumber(bar.value);
                if (panel_.barsLieDown) {
                    Text(right + 3, (top + bottom) / 2 + kValueSize / 2 - 1, value, kValueSize, Anchor::Start);
                } else {
                    Text((left + right) / 2, top - 3, value, kValueSize, Anchor::Middle);
                }
            }
        }
    }

    void Points() {
        for (size_t s = 0; s < panel_.series.size() && panel_.joinPoints; ++s) {
            std::vector<std::pair<double, double>> line;
            for (const Point& point : panel_.points) {
                if (point.series == s) {
                    line.emplace_back(ClipX(X(point.x)), ClipY(Y(point.y)));
                }
            }
            if (line.size() > 1) {
                Line(std::move(line), panel_.series[s].look.rgb, panel_.series[s].look.stroke, 1.5);
            }
        }
        for (const Point& point : panel_.points) {
            const Look look = point.series < panel_.series.size() ? panel_.series[point.series].look : SeriesLook(0);
            const double x = ClipX(X(point.x));
            const double y = ClipY(Y(point.y));
            marks_.push_back(SceneDot{x, y, point.chosen ? 5.5 : 3.5, look, point.chosen, point.text});
            if (point.label.empty()) {
                continue;
            }
            // Beside the point; below it when it sits at the top.
            const double gap = point.chosen ? 13 : 7;
            Beside(x, gap, y - gap < plot_.top + kTextSize ? y + gap + kTextSize : y - 3, point.label, point.chosen, y);
        }
    }

    void Guides() {
        for (const Guide& guide : panel_.guides) {
            if (guide.vertical) {
                const double x = X(guide.at);
                if (x < plot_.left - 0.5 || x > plot_.right + 0.5) {
                    continue;
                }
                Line({{x, plot_.top - 4}, {x, plot_.bottom}}, kGuide, Stroke::Dashed, 2);
                Beside(x, 4, plot_.top - 4, guide.label, true);
            } else {
                const double y = Y(guide.at);
                if (y < plot_.top - 0.5 || y > plot_.bottom + 0.5) {
                    continue;
                }
                Line({{plot_.left, y}, {plot_.right, y}}, kGuide, Stroke::Dashed, 2);
                Text(plot_.right, y - 3, guide.label, kTextSize, Anchor::End, true);
            }
        }
    }

    const Panel& panel_;
    Box box_;
    double tickWidth_;
    bool namesX_;
    double headerEnd_ = 0;
    std::vector<SceneMark>& marks_;
    Box plot_{};
};

}  // namespace

double TextWidth(std::string_view text, double size) {
    return 0.58 * size * static_cast<double>(CodePoints(text));
}

Scene LayOut(const Chart& chart, int width, int height) {
    Scene scene{width, height, chart.title, {}};
    double top = kMargin;
    if (!chart.title.empty()) {
        top += kTitleSize;
        scene.marks.push_back(SceneText{kMargin, top,
                                        Fitted(chart.title, WidthSize(kTitleSize, true), width - 2 * kMargin),
                                        kTitleSize, Anchor::Start, true, false, kInk});
        top += 10;
    }
    size_t columns = 0;
    for (const Panel& panel : chart.panels) {
        columns = std::max(columns, panel.column + 1);
    }
    const double columnWidth = (width - 2 * kMargin - kColumnGap * static_cast<double>(columns > 0 ? columns - 1 : 0)) /
                               static_cast<double>(std::max<size_t>(columns, 1));
    for (size_t c = 0; c < columns; ++c) {
        double weights = 0;
        size_t count = 0;
        double tickWidth = 0;
        for (const Panel& panel : chart.panels) {
            if (panel.column == c) {
                weights += panel.weight;
                ++count;
                // Bars that lie down have their categories written above them, across the plot.
                for (const Tick& tick : panel.barsLieDown ? std::vector<Tick>{} : panel.y.ticks) {
                    tickWidth = std::max(tickWidth, TextWidth(tick.text, kTextSize));
                }
            }
        }
        const double left = kMargin + static_cast<double>(c) * (columnWidth + kColumnGap);
        // The panels that write their x axis get the room for it besides their share, so that the
        // plots of a column on one axis are of a height.
        std::vector<bool> namesX(chart.panels.size(), false);
        double axisRoom = 0;
        for (size_t p = 0; p < chart.panels.size(); ++p) {
            if (chart.panels[p].column != c) {
                continue;
            }
            size_t next = p + 1;
            while (next < chart.panels.size() && chart.panels[next].column != c) {
                ++next;
            }
            namesX[p] = next == chart.panels.size() || !SameAxis(chart.panels[p].x, chart.panels[next].x);
            axisRoom += namesX[p] ? kAxisRoom : 0;
        }
        const double room =
            height - kMargin - top - kPanelGap * static_cast<double>(count > 0 ? count - 1 : 0) - axisRoom;
        double y = top;
        for (size_t p = 0; p < chart.panels.size(); ++p) {
            const Panel& panel = chart.panels[p];
            if (panel.column != c) {
                continue;
            }
            const double panelHeight = std::max(0.0, room) * panel.weight / weights + (namesX[p] ? kAxisRoom : 0);
            PanelPainter(panel, {left, y, left + columnWidth, y + panelHeight}, tickWidth, namesX[p], scene.marks)
                .Paint();
            y += panelHeight + kPanelGap;
        }
    }
    return scene;
}

}  // namespace tarvisk::reports
