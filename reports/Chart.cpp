/*
 * Turns counts and scores into Panels: axes, bars, points, guides and notes in the data's own
 * units, with the words that go with them. The histograms take one set of bins from BinsFor, sort
 * scores into it with BinOf and use its ends as their shared x axis. The trade and rule panels are
 * filled straight from their inputs. Value axes get their step through NiceStep and their ticks
 * through TicksEvery, while ChartNumber writes tick figures and percentages. Nothing is kept
 * between calls, so the panel functions can be called in any order.
 */
#include "reports/Chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "reports/ReportText.h"

namespace tarvisk::reports {

namespace {

// Colours that stay apart for the common kinds of colour blindness (Okabe and Ito's), each with a
// pattern of its own.
constexpr std::array<Look, 6> kLooks = {{
    {0x0072B2, Pattern::Solid, Stroke::Solid, Marker::Circle},
    {0xD55E00, Pattern::Diagonal, Stroke::Dashed, Marker::Square},
    {0x009E73, Pattern::Cross, Stroke::Dotted, Marker::Triangle},
    {0xE69F00, Pattern::BackDiagonal, Stroke::Solid, Marker::Diamond},
    {0xCC79A7, Pattern::DiagonalCross, Stroke::Dashed, Marker::Circle},
    {0x56B4E9, Pattern::Hollow, Stroke::Dotted, Marker::Square},
}};

// Limits the span divided by the width, before the edges are lined up with the threshold. Lining
// up can add one bin: 39 points below the threshold and 41 from it on make a span of 80 and a
// width of 2, hence 20 + 21 = 41 bins.
constexpr size_t kMaxBins = 40;
constexpr int64_t kMinSpan = 20;  // points that a histogram spans at the least
// Counted in code points, and only for the names on the axis; the bars' own texts keep the rule's
// full words.
constexpr size_t kRuleWordsShown = 80;

std::string Messages(size_t count) {
    return Counted(count, "message", "messages");
}

// A share as a percentage, with two digits after the point below 10% so that a small rate shows.
std::string Percent(size_t part, size_t whole) {
    if (whole == 0) {
        return "0%";
    }
    const double share = 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    // ChartNumber drops trailing zeros, so 1 of 300 reads "0.33%", 1 of 8 "12.5%" and 1 of 4
    // "25%".
    return ChartNumber(share, share < 10 ? 2 : 1) + "%";
}

double Share(size_t part, size_t whole) {
    // Unrounded, for plotting. The 0 for an empty whole also keeps NaN out of TradePanel, where a
    // NaN coordinate would never compare equal to another.
    return whole == 0 ? 0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

// Ticks at every multiple of step from low to high, each written with the digits that step needs.
std::vector<Tick> TicksEvery(double low, double high, double step) {
    // For a step of 0.05, -log10 is about 1.3, which rounds up to 2 digits. The 1e-9 keeps a step
    // of 0.1 at one digit if its logarithm comes out a hair off.
    const int digits = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    std::vector<Tick> ticks;
    // Each tick is a multiple of step, not a running sum, so rounding errors do not pile up. The
    // tolerances save a tick at either end: 3 * 0.1 is slightly more than 0.3 in floating point
    // and would otherwise be lost from an axis ending there.
    for (double n = std::ceil(low / step - 1e-9); n * step <= high + step * 1e-9; ++n) {
        ticks.push_back({n * step, ChartNumber(n * step, digits)});
    }
    return ticks;
}

// A count axis from 0 to a round number at or above most.
Axis CountAxis(std::string title, size_t most) {
    const double step = NiceStep(std::max<double>(static_cast<double>(most), 1), 5);
    // Messages come whole, so a step below 1 is raised to 1. A most of 37 gives a step of 10 and
    // an axis to 40; a most of 0 still gives an axis from 0 to 1, never one of zero length.
    const double step1 = std::max(step, 1.0);
    Axis axis{std::move(title), 0, std::max(std::ceil(static_cast<double>(most) / step1), 1.0) * step1, {}};
    axis.ticks = TicksEvery(axis.low, axis.high, step1);
    return axis;
}

// The first count code points of a UTF-8 text, an ellipsis in place of the rest.
std::string Shortened(const std::string& text, size_t count) {
    size_t points = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a code point and are not counted, so the cut falls
        // just before a leading byte. A text of exactly count code points comes back whole.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && points++ == count) {
            return text.substr(0, i) + "\u2026";
        }
    }
    return text;
}

}  // namespace

Look SeriesLook(size_t n) {
    // The looks repeat after the table's end: series 6 looks like series 0.
    return kLooks[n % kLooks.size()];
}

double NiceStep(double span, size_t count) {
    // Written as a negation so that a NaN span is caught too.
    if (!(span > 0) || count == 0) {
        return 1;
    }
    const double raw = span / static_cast<double>(count);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        // A span of 30 for 8 ticks gives raw 3.75 and power 1, so 5 is the first multiple that is
        // large enough. The tolerance stops a raw value a rounding error above 2 from jumping to
        // 5.
        if (m * power >= raw * (1 - 1e-9)) {
            return m * power;
        }
    }
    return 10 * power;
}

std::string ChartNumber(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    std::string number = text;
    // Without a decimal point the zeros are significant: "100" must not become "1". With one,
    // "12.00" shrinks to "12." and then to "12".
    if (number.find('.') != std::string::npos) {
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.') {
            number.pop_back();
        }
    }
    // A small negative value such as -0.001 at two digits prints as "-0.00", which the trimming
    // above turns into "-0".
    return number == "-0" ? "0" : number;
}

// Needs at least one bin, since Count() - 1 would wrap round on none; BinsFor always puts one at
// or above the threshold. The two early returns also keep the division to non-negative numbers,
// where it rounds down.
size_t ScoreBins::BinOf(int64_t score) const {
    if (score < low) {
        return 0;
    }
    if (score >= high) {
        return Count() - 1;
    }
    return static_cast<size_t>((score - low) / width);
}

ScoreBins BinsFor(const std::vector<ScoreSeries>& series, int32_t threshold) {
    // Widened to 64 bits so that adding or subtracting the reach cannot overflow near the ends of
    // int32_t.
    const int64_t t = threshold;
    int64_t lowest = t;
    int64_t highest = t;
    bool any = false;
    for (const ScoreSeries& one : series) {
        for (int32_t score : one.scores) {
            lowest = std::min<int64_t>(lowest, score);
            highest = std::max<int64_t>(highest, score);
            any = true;
        }
    }
    // With no scores at all the bins cover 200 points around the threshold, which makes 40 bins of
    // width 5.
    if (!any) {
        lowest = t - kScoreReach / 2;
        highest = t + kScoreReach / 2 - 1;
    }
    // The whole points covered, first to last, within reach of the threshold and never too few.
    int64_t first = std::max(lowest, t - kScoreReach);
    int64_t last = std::min(highest, t + kScoreReach - 1);
    // With a threshold of 100 and scores from 98 to 103 the span is 6, so it grows to 90 to 109.
    // The min and max only ever widen, so a side that already reaches further stays.
    if (last + 1 - first < kMinSpan) {
        first = std::min(first, t - kMinSpan / 2);
        last = std::max(last, t + kMinSpan / 2 - 1);
    }
    const int64_t span = last + 1 - first;
    ScoreBins bins;
    bins.width = [span] {
        for (int64_t power = 1;; power *= 10) {
            for (int64_t m : {1, 2, 5}) {
                // The division rounds up. A span of 124 needs 62 bins at width 2 but 25 at width
                // 5, so 5 is taken. The clipping above limits the span to 400, so the search ends
                // at width 10 at the latest.
                if ((span + m * power - 1) / (m * power) <= static_cast<int64_t>(kMaxBins)) {
                    return m * power;
                }
            }
        }
    }();
    // Edges counted from the threshold, so that every bin lies wholly below it or at and above it.
    bins.low = t - (t - first + bins.width - 1) / bins.width * bins.width;
    // Both edges round outwards, so no score within reach is left out. For a threshold of 100,
    // scores from 37 to 160 and width 5, low is 100 - 13 * 5 = 35 and high is 100 + 13 * 5 = 165.
    bins.high = t + (last + 1 - t + bins.width - 1) / bins.width * bins.width;
    return bins;
}

std::vector<Panel> ScoreHistograms(const std::vector<ScoreSeries>& series, int32_t threshold, size_t column) {
    const ScoreBins bins = BinsFor(series, threshold);
    const size_t binCount = bins.Count();
    std::vector<std::vector<size_t>> counts(series.size(), std::vector<size_t>(binCount, 0));
    for (size_t s = 0; s < series.size(); ++s) {
        for (int32_t score : series[s].scores) {
            ++counts[s][bins.BinOf(score)];
        }
    }
    Axis x{"score (points)", static_cast<double>(bins.low), static_cast<double>(bins.high), {}};
    // Ticks fall on multiples of their own step, not on bin edges: from 35 to 165 the step is 20
    // and the ticks run from 40 to 160. The threshold is shown by its guide instead.
    const double tickStep =
        std::max(NiceStep(static_cast<double>(bins.high - bins.low), 8), static_cast<double>(bins.width));
    x.ticks = TicksEvery(x.low, x.high, tickStep);

    std::vector<Panel> panels;
    for (size_t s = 0; s < series.size(); ++s) {
        const std::vector<int32_t>& scores = series[s].scores;
        size_t below = 0;
        size_t above = 0;
        size_t reached = 0;
        // Clipped scores are counted again from the raw values, because the end bins have already
        // mixed them with scores that belong there.
        for (int32_t score : scores) {
            below += score < bins.low ? 1 : 0;
            above += score >= bins.high ? 1 : 0;
            reached += score >= threshold ? 1 : 0;
        }
        Panel panel;
        panel.title = series[s].name + " (" + Messages(scores.size()) + ")";
        panel.x = x;
        panel.y = CountAxis("messages", *std::max_element(counts[s].begin(), counts[s].end()));
        panel.series = {{series[s].name, SeriesLook(s)}};
        panel.column = column;
        panel.guides = {{true, static_cast<double>(threshold), "threshold " + std::to_string(threshold)}};
        if (scores.empty()) {
            panel.notes.push_back("no messages");
        } else {
            panel.notes.push_back(std::to_string(reached) + " of " + Messages(scores.size()) + " at or above " +
                                  std::to_string(threshold) + " (" + Percent(reached, scores.size()) + ")");
        }
        if (below != 0) {
            panel.notes.push_back(std::to_string(below) + " below " + std::to_string(bins.low) +
                                  " counted in the first bar");
        }
        if (above != 0) {
            panel.notes.push_back(std::to_string(above) + " at " + std::to_string(bins.high) +
                                  " or more counted in the last bar");
        }
        for (size_t b = 0; b < binCount; ++b) {
            if (counts[s][b] == 0) {
                continue;
            }
            const int64_t from = bins.low + static_cast<int64_t>(b) * bins.width;
            const int64_t to = from + bins.width - 1;
            std::string where;
            // An end bin that took in clipped scores is worded as open-ended, since its plain
            // range would be untrue of them. The bar is still drawn at the normal width.
            if (b == 0 && below != 0) {
                where = "below " + std::to_string(to + 1) + " points";
            } else if (b + 1 == binCount && above != 0) {
                where = std::to_string(from) + " points or more";
            } else {
                where = bins.width == 1 ? std::to_string(from) + " points"
                                        : std::to_string(from) + " to " + std::to_string(to) + " points";
            }
            panel.bars.push_back({0, static_cast<double>(from), static_cast<double>(from + bins.width),
                                  static_cast<double>(counts[s][b]), where + ": " + Messages(counts[s][b])});
        }
        panels.push_back(std::move(panel));
    }
    return panels;
}

Panel TradePanel(const std::vector<TradePoint>& trade, size_t column) {
    Panel panel;
    panel.title = "Spam caught against ham flagged";
    panel.column = column;
    panel.joinPoints = true;
    panel.series = {{"one point per --max-ham-rate tried", SeriesLook(0)}};
    std::vector<std::string> rates;  // per point, the rates it stands for
    double mostX = 0;
    double leastY = 100;
    for (const TradePoint& one : trade) {
        Point point;
        point.x = Share(one.hamFlagged, one.ham);
        point.y = Share(one.spamCaught, one.spam);
        point.chosen = one.chosen;
        const std::string rate = ChartNumber(100 * one.maxHamRate, 3) + "%";
        point.text = "--max-ham-rate " + rate + ": spam caught " + std::to_string(one.spamCaught) + " of " +
                     std::to_string(one.spam) + " (" + Percent(one.spamCaught, one.spam) + "), ham flagged " +
                     std::to_string(one.hamFlagged) + " of " + std::to_string(one.ham) + " (" +
                     Percent(one.hamFlagged, one.ham) + ")";
        // Rates that chose the same cut share one point: its label names them all.
        size_t same = 0;
        // Exact comparison is enough here: equal counts go through the same division and give
        // identical values.
        while (same < panel.points.size() && !(panel.points[same].x == point.x && panel.points[same].y == point.y)) {
            ++same;
        }
        if (same == panel.points.size()) {
            rates.push_back(rate);
        } else {
            // The first point at a spot collects the rates, while a later one is still added with
            // its own words but an empty entry here. That keeps rates and panel.points in step by
            // index: 0.1% and 0.2% at one spot become "0.1%, 0.2%" and "".
            rates[same] += ", " + rate;
            panel.points[same].chosen = panel.points[same].chosen || one.chosen;
            rates.emplace_back();
        }
        // Must come before the point is moved into the panel, as the note uses its text. The
        // chosen rate also counts towards mostX, so that its guide falls inside the x axis.
        if (one.chosen) {
            panel.notes.push_back("chosen: " + point.text);
            panel.guides.push_back({true, 100 * one.maxHamRate, "--max-ham-rate " + rate});
            mostX = std::max(mostX, 100 * one.maxHamRate);
        }
        mostX = std::max(mostX, point.x);
        leastY = std::min(leastY, point.y);
        panel.points.push_back(std::move(point));
    }
    // Labels wait until all rates are read, because a later rate can still join an earlier point
    // or mark it as chosen.
    for (size_t i = 0; i < panel.points.size(); ++i) {
        panel.points[i].label = rates[i].empty() ? "" : rates[i] + (panel.points[i].chosen ? " chosen" : "");
    }
    if (trade.empty()) {
        panel.notes.push_back("no held-out ham: nothing to choose by");
    }
    // Room to the right of the farthest point for its label.
    const double xStep = NiceStep(mostX > 0 ? mostX * 1.25 : 1, 5);
    // A little room beyond 0% ham and 100% spam, so that a point there stands clear of the axes.
    const double xHigh = std::max(std::ceil(mostX * 1.25 / xStep), 1.0) * xStep;
    panel.x = {"ham flagged (% of held-out ham)", -xHigh * 0.03, xHigh, TicksEvery(0, xHigh, xStep)};
    // The axis starts at a multiple of ten at least 5 below the lowest point, held between 0 and
    // 90: a lowest of 87 gives 80. With no points, leastY is still 100 and the axis starts at 90.
    const double yLow = std::min(std::max(std::floor((leastY - 5) / 10) * 10, 0.0), 90.0);
    panel.y = {"spam caught (% of held-out spam)", yLow, 100 + (100 - yLow) * 0.04,
               TicksEvery(yLow, 100, NiceStep(100 - yLow, 5))};
    return panel;
}

Panel TopRulesPanel(std::vector<RuleBar> rules, int32_t threshold, size_t column) {
    const size_t hit = static_cast<size_t>(
        std::count_if(rules.begin(), rules.end(), [](const RuleBar& rule) { return rule.added != 0; }));
    std::stable_sort(rules.begin(), rules.end(), [](const RuleBar& a, const RuleBar& b) { return a.added > b.added; });
    // After the descending sort the rules that added nothing are last, so one cut drops both them
    // and those beyond kTopRules. Rules with equal counts keep the order they came in.
    rules.resize(std::min(hit, kTopRules));

    Panel panel;
    panel.title = hit > rules.size() ? "The " + std::to_string(rules.size()) + " of " + std::to_string(hit) +
                                           " rules that added points most often"
                                     : "The rules that added points";
    panel.column = column;
    panel.barsLieDown = true;
    const std::string reachedWords = "of those, reached " + std::to_string(threshold);
    panel.series = {{"added points to", SeriesLook(0)}, {reachedWords, SeriesLook(1)}};
    size_t most = 0;
    for (size_t i = 0; i < rules.size(); ++i) {
        const RuleBar& rule = rules[i];
        const double at = static_cast<double>(i);
        // Rule i owns the stretch from i to i + 1 of the y axis: the first 0.34 is left for its
        // name, then come two bars of 0.30 and a gap of 0.06. Rule 2 has its bars at 2.34 to 2.64
        // and 2.64 to 2.94.
        panel.bars.push_back({0, at + 0.34, at + 0.64, static_cast<double>(rule.added),
                              rule.words + ": added points to " + Messages(rule.added), true});
        panel.bars.push_back(
            {1, at + 0.64, at + 0.94, static_cast<double>(rule.reached),
             rule.words + ": " + std::to_string(rule.reached) + " of them reached " + std::to_string(threshold), true});
        most = std::max(most, rule.added);
    }
    if (rules.empty()) {
        panel.notes.push_back("no rule added points to any message");
    }
    panel.x = CountAxis("messages", most);
    // Kept at least 1 long, so that a panel without rules still has an axis that positions can be
    // divided by.
    panel.y = {"rule", 0, std::max<double>(static_cast<double>(rules.size()), 1), {}};
    for (size_t i = 0; i < rules.size(); ++i) {
        panel.y.ticks.push_back({static_cast<double>(i), Shortened(rules[i].words, kRuleWordsShown)});
    }
    // Up to five rules weigh as much as an ordinary panel; ten weigh 2 and so get twice the share
    // of the column's height.
    panel.weight = std::max(1.0, static_cast<double>(rules.size()) / 5);
    return panel;
}

}  // namespace tarvisk::reports
