// Charts of what the reports count: the trade that --max-ham-rate makes in the learner's folds, where
// the scores of a run fall against the threshold, and the rules that hit most. A Chart is marks in
// the data's own terms (axes with their units and ticks, bars, points, guides, notes, legends); it
// draws nothing. LayOut (reports/ChartScene.h) places it in pixels for the SVG writer and the
// editor's painter alike, so that both show the same picture. Every text is UTF-8, and every figure
// that a mark stands for is also a text, so that a reader who cannot see the marks gets them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvisk::reports {

// How a series looks. Each series differs from the others by its fill pattern, its line and its
// marker as well as by its colour, so that the chart reads in grey or on paper.
enum class Pattern { Solid, Hollow, Diagonal, BackDiagonal, Cross, DiagonalCross };
enum class Stroke { Solid, Dashed, Dotted };
enum class Marker { Circle, Square, Triangle, Diamond };

struct Look {
    uint32_t rgb = 0;  // 0xRRGGBB
    Pattern pattern = Pattern::Solid;
    Stroke stroke = Stroke::Solid;
    Marker marker = Marker::Circle;
};

// The look of the nth series of a chart: no two of the first six share a pattern, nor two of the first
// four a marker.
Look SeriesLook(size_t n);

struct Series {
    std::string name;
    Look look;
};

struct Tick {
    double at = 0;
    std::string text;
};

struct Axis {
    std::string title;  // with its unit: "score (points)"
    double low = 0;
    double high = 1;
    std::vector<Tick> ticks;
};

// A bar spans [low, high) along the panel's category axis (the x axis, or the y axis when the
// panel's bars lie down) and runs from 0 to value along the other.
struct Bar {
    size_t series = 0;
    double low = 0;
    double high = 0;
    double value = 0;
    std::string text;         // the bar in words: "100 to 109 points: 12 messages"
    bool showsValue = false;  // its value written at its end
};

struct Point {
    size_t series = 0;
    double x = 0;
    double y = 0;
    std::string label;    // written beside the point
    bool chosen = false;  // drawn larger, with a ring around it
    std::string text;     // the point in words
};

// A line across the plot at one value of an axis, such as the threshold.
struct Guide {
    bool vertical = true;  // at a value of x
    double at = 0;
    std::string label;
};

struct Panel {
    std::string title;
    Axis x;
    Axis y;
    // The bars' categories run down the y axis, their values along x; each y tick is then the name
    // of the category that begins there, written above its bars.
    bool barsLieDown = false;
    bool joinPoints = false;  // each series' points joined by a line in their order
    std::vector<Series> series;
    std::vector<Bar> bars;
    std::vector<Point> points;
    std::vector<Guide> guides;
    std::vector<std::string> notes;  // lines written above the plot: the figures that matter most
    size_t column = 0;               // panels are stacked in columns, left to right
    double weight = 1;               // a panel's share of its column's height
};

struct Chart {
    std::string title;
    std::vector<Panel> panels;
};

// The scores of one set of messages: an input of a run, or the spam or the ham of the folds.
struct ScoreSeries {
    std::string name;
    std::vector<int32_t> scores;
};

// The bins of a score histogram: whole points, [low + i × width, low + (i + 1) × width), the
// threshold always at an edge. Scores below low are counted in the first bin and scores at or above
// high in the last, so that one score far out does not squeeze the rest into one bar.
struct ScoreBins {
    int64_t low = 0;
    int64_t high = 0;
    int64_t width = 1;

    size_t Count() const { return static_cast<size_t>((high - low) / width); }
    size_t BinOf(int64_t score) const;
};

// How far a histogram reaches from the threshold each way before it clips into its end bins.
inline constexpr int64_t kScoreReach = 200;

// The bins that hold every series: from the lowest score to the highest, the threshold included,
// clipped kScoreReach either side of the threshold, in at most about 40 bins.
ScoreBins BinsFor(const std::vector<ScoreSeries>& series, int32_t threshold);

// One histogram panel per series, all on the same bins (each with its own count axis), stacked in
// column: the threshold drawn
// across each, and each panel's notes saying how many of its messages are at or above it and how
// many were clipped into the end bins.
std::vector<Panel> ScoreHistograms(const std::vector<ScoreSeries>& series, int32_t threshold, size_t column);

// One ham rate that the learner tried, and how its choice did on the held-out mail.
struct TradePoint {
    double maxHamRate = 0;  // a share, from 0 to 1
    size_t spam = 0;
    size_t spamCaught = 0;
    size_t ham = 0;
    size_t hamFlagged = 0;
    bool chosen = false;  // the rate the proposal was written at
};

// Spam caught against ham flagged, a point per rate in the order given, joined; the chosen point
// marked and its figures written as a note, the chosen rate drawn as a guide.
Panel TradePanel(const std::vector<TradePoint>& points, size_t column);

// A rule and its counts over a run.
struct RuleBar {
    std::string words;   // the rule in words, UTF-8
    size_t added = 0;    // messages it added points to
    size_t reached = 0;  // of those, the messages that reached the threshold
};

// How many rules the chart of the rules that hit most shows.
inline constexpr size_t kTopRules = 10;

// The rules that added points to the most messages, most first, as bars lying down: per rule a
// bar for the messages it added points to and one for those of them that reached the threshold.
Panel TopRulesPanel(std::vector<RuleBar> rules, int32_t threshold, size_t column);

// Step for about count ticks over span: 1, 2 or 5 times a power of ten.
double NiceStep(double span, size_t count);

// A number as the charts write it: at most digits after the point, no trailing zeros ("0.25", "12").
std::string ChartNumber(double value, int digits = 2);

}  // namespace tarvisk::reports
