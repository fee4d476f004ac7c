// The charts on small fixtures: the bins of a score histogram and what falls in them, the trade
// panel and the rules that hit most, the layout within its picture, and the SVG as an XML parser
// reads it, figures and all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "reports/Chart.h"
#include "reports/ChartScene.h"
#include "reports/ChartSvg.h"
#include "tests/support/SvgTexts.h"
#include "tests/support/TempFolder.h"

namespace tarvisk::reports {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

// The ends of the 32-bit score range. Bin edges next to them, such as kMax + 10, fit only in 64
// bits, which is why the expected edges below are built from int64_t.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Keeps the order of the bars, so an ElementsAre on the result checks their number and order too.
// An empty bin has no bar and so leaves no text.
std::vector<std::string> BarTexts(const Panel& panel) {
    std::vector<std::string> texts;
    for (const Bar& bar : panel.bars) {
        texts.push_back(bar.text);
    }
    return texts;
}

TEST(ChartBins, EveryBinLiesWhollyOnOneSideOfTheThresholdAndHoldsItsEdges) {
    // Each expected ScoreBins is low, high and width, with high exclusive. For scores 0 and 150
    // the bins run from 0 to 155 by 5: 150 opens a bin of its own, so the range cannot end at 150.
    struct Case {
        std::vector<int32_t> scores;
        int32_t threshold;
        ScoreBins bins;
    } cases[] = {
        {{0, 150}, 100, {0, 155, 5}},
        {{99, 100}, 100, {90, 110, 1}},  // never fewer than 20 points wide
        {{-100, 299}, 100, {-100, 300, 10}},
        {{-100000, 100000}, 100, {-100, 300, 10}},  // clipped 200 either side
        {{3, 7}, 5, {-5, 15, 1}},
        {{}, 100, {0, 200, 5}},
        {{kMin, kMax}, kMax, {int64_t{kMax} - 200, int64_t{kMax} + 10, 10}},
        {{kMin, kMax}, kMin, {int64_t{kMin}, int64_t{kMin} + 200, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.scores) + " at " + std::to_string(c.threshold));
        const ScoreBins bins = BinsFor({{"mail", c.scores}}, c.threshold);
        EXPECT_EQ(bins.low, c.bins.low);
        EXPECT_EQ(bins.high, c.bins.high);
        EXPECT_EQ(bins.width, c.bins.width);
        // A remainder of zero makes the threshold itself a bin edge, so no bar mixes scores below
        // it with scores that reach it. From -5 by 1 with threshold 5 the distance is 10, which
        // leaves 0.
        EXPECT_EQ((c.threshold - bins.low) % bins.width, 0);
        // The clipped range reaches this limit exactly: -100 to 300 by 10 is 40 bins.
        EXPECT_LE(bins.Count(), 40u);
    }
    // A score at an edge opens the bin that starts there.
    const ScoreBins bins{90, 110, 1};
    // With width 1 the bin is the distance from low: 99 - 90 = 9, and the threshold 100 opens bin
    // 10.
    EXPECT_EQ(bins.BinOf(99), 9u);
    EXPECT_EQ(bins.BinOf(100), 10u);
    const ScoreBins wide{0, 200, 10};
    EXPECT_EQ(wide.BinOf(99), 9u);
    EXPECT_EQ(wide.BinOf(100), 10u);
    // Scores outside the range go to the nearest end bin instead of giving an index out of bounds.
    // 200 equals the exclusive high, so it falls back to bin 19, the last of 20.
    EXPECT_EQ(wide.BinOf(-1), 0u);
    EXPECT_EQ(wide.BinOf(200), 19u);
}

TEST(ChartHistogram, SeriesShareTheBinsAndSayHowManyReachTheThreshold) {
    const std::vector<Panel> panels =
        ScoreHistograms({{"spam.mbox", {99, 100, 100, 140}}, {"ham", {-20, 0, 0}}}, 100, 1);
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].title, "spam.mbox (4 messages)");
    // Both panels must have the same score axis although their scores do not overlap, or bars at
    // the same place would mean different scores.
    EXPECT_EQ(panels[0].x.low, panels[1].x.low);
    EXPECT_EQ(panels[0].x.high, panels[1].x.high);
    EXPECT_EQ(panels[0].column, 1u);
    // A score equal to the threshold counts as reaching it: 100, 100 and 140 do, 99 does not.
    EXPECT_THAT(panels[0].notes, ElementsAre("3 of 4 messages at or above 100 (75%)"));
    EXPECT_THAT(panels[1].notes, ElementsAre("0 of 3 messages at or above 100 (0%)"));
    // 99 and 100 differ by one point but lie either side of the threshold, so they get separate
    // bars. The empty bins between 104 and 140 are left out.
    EXPECT_THAT(BarTexts(panels[0]), ElementsAre("95 to 99 points: 1 message", "100 to 104 points: 2 messages",
                                                 "140 to 144 points: 1 message"));
    ASSERT_EQ(panels[0].guides.size(), 1u);
    EXPECT_EQ(panels[0].guides[0].at, 100);
    EXPECT_EQ(panels[0].guides[0].label, "threshold 100");
    EXPECT_NE(panels[0].series[0].look.pattern, panels[1].series[0].look.pattern);
}

TEST(ChartHistogram, EmptyEqualAndFarScores) {
    const std::vector<Panel> empty = ScoreHistograms({{"none", {}}}, 100, 0);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].bars.empty());
    EXPECT_THAT(empty[0].notes, ElementsAre("no messages"));
    // Even with nothing to count, the axis needs ends that differ, since a scale of zero length
    // could place nothing.
    EXPECT_LT(empty[0].y.low, empty[0].y.high);

    const std::vector<Panel> equal = ScoreHistograms({{"same", {100, 100, 100}}}, 100, 0);
    // Bins one point wide are labelled with the single score, not with a range.
    EXPECT_THAT(BarTexts(equal[0]), ElementsAre("100 points: 3 messages"));
    EXPECT_THAT(equal[0].notes, ElementsAre("3 of 3 messages at or above 100 (100%)"));
    EXPECT_GE(equal[0].y.high, 3);

    // The range is clipped to -100 up to 300 in tens. The first bar holds kMin, -5000 and -100,
    // the last holds 299, 300 and kMax. The notes count only the clipped ones, two at each end,
    // since -100 and 299 belong in those bins anyway. The share still counts them all: 3 of 7 is
    // 42.9%.
    const std::vector<Panel> far = ScoreHistograms({{"far", {kMin, -5000, -100, 0, 299, 300, kMax}}}, 100, 0);
    EXPECT_THAT(far[0].notes,
                ElementsAre("3 of 7 messages at or above 100 (42.9%)", "2 below -100 counted in the first bar",
                            "2 at 300 or more counted in the last bar"));
    EXPECT_THAT(BarTexts(far[0]), ElementsAre("below -90 points: 3 messages", "0 to 9 points: 1 message",
                                              "290 points or more: 3 messages"));
}

TEST(ChartTrade, PointsPerRateTheChosenMarkedAndOneFarOffStillOnTheAxes) {
    // Each point gives the allowed ham rate, the spam total and spam caught, the ham total and ham
    // flagged, and whether it is the chosen one.
    const Panel panel = TradePanel({{0.001, 100, 80, 1000, 1},
                                    {0.002, 100, 85, 1000, 2, true},
                                    {0.005, 100, 85, 1000, 2},
                                    {0.01, 100, 99, 1000, 300}},
                                   0);
    ASSERT_EQ(panel.points.size(), 4u);
    // The axis shows the share of ham really flagged, not the rate allowed: 300 of 1000 is 30%,
    // though this point's rate was 1%.
    EXPECT_EQ(panel.points[3].x, 30);
    EXPECT_GE(panel.x.high, 30 * 1.2);  // room for its label
    EXPECT_LT(panel.x.low, 0) << "room for a point at 0%";
    // The axis begins below zero only as margin, so its first tick is at 0. Likewise the other
    // axis goes past 100 but its last tick says 100.
    EXPECT_EQ(panel.x.ticks.front().at, 0);
    EXPECT_LE(panel.y.low, 75);
    EXPECT_GT(panel.y.high, 100);
    EXPECT_EQ(panel.y.ticks.back().text, "100");
    // Two rates that chose the same cut share one label.
    EXPECT_EQ(panel.points[1].label, "0.2%, 0.5% chosen");
    EXPECT_TRUE(panel.points[1].chosen);
    // The second and third points coincide, so the first of the two carries both rates and the
    // other keeps an empty label. Otherwise the texts would be drawn over each other.
    EXPECT_EQ(panel.points[2].label, "");
    EXPECT_THAT(panel.notes, ElementsAre("chosen: --max-ham-rate 0.2%: spam caught 85 of 100 (85%), ham flagged 2 of "
                                         "1000 (0.2%)"));
    ASSERT_EQ(panel.guides.size(), 1u);
    // The guide stands at the chosen rate turned into percent, 0.002 * 100.
    EXPECT_DOUBLE_EQ(panel.guides[0].at, 0.2);

    // A rate far below 1% still has ticks that tell apart.
    const Panel small = TradePanel({{0.0001, 10, 9, 20000, 3, true}}, 0);
    std::vector<std::string> ticks;
    for (const Tick& tick : small.x.ticks) {
        ticks.push_back(tick.text);
    }
    // Here the flagged share is 3 of 20000, or 0.015%. Ticks rounded to one or two decimals would
    // repeat or read as zero.
    EXPECT_THAT(ticks, ElementsAre("0", "0.005", "0.01", "0.015", "0.02"));

    const Panel none = TradePanel({}, 0);
    EXPECT_THAT(none.notes, ElementsAre("no held-out ham: nothing to choose by"));
    EXPECT_LT(none.x.low, none.x.high);
}

TEST(ChartRules, TheTenThatAddedPointsMostOftenMostFirst) {
    std::vector<RuleBar> rules;
    for (size_t i = 0; i < 13; ++i) {
        // Rules 0 and 12 never add points, so 11 of the 13 count. The ten shown are rules 11 down
        // to 2, and rule 1 is the one cut off.
        rules.push_back({"rule " + std::to_string(i), i < 12 ? i : 0, i / 2});
    }
    const Panel panel = TopRulesPanel(rules, 100, 1);
    EXPECT_EQ(panel.title, "The 10 of 11 rules that added points most often");
    ASSERT_EQ(panel.y.ticks.size(), 10u);
    EXPECT_EQ(panel.y.ticks.front().text, "rule 11");
    EXPECT_EQ(panel.y.ticks.back().text, "rule 2");
    // Each rule has two bars, one for the messages it added points to and one for those of them
    // that reached the threshold. For rule 11 that is 11 and 11 / 2 = 5.
    EXPECT_EQ(panel.bars[0].text, "rule 11: added points to 11 messages");
    EXPECT_EQ(panel.bars[1].text, "rule 11: 5 of them reached 100");
    EXPECT_TRUE(panel.barsLieDown);
    EXPECT_GE(panel.x.high, 11);

    const Panel long_ = TopRulesPanel({{std::string(90, 'x'), 1, 0}}, 100, 0);
    // A rule name of 90 characters is cut to its first 80 and an ellipsis.
    EXPECT_EQ(long_.y.ticks[0].text, std::string(80, 'x') + "\u2026");
    EXPECT_THAT(TopRulesPanel({{"dead", 0, 0}}, 100, 0).notes, ElementsAre("no rule added points to any message"));
}

// One chart with all three kinds of panel in columns 0 to 2, shared by the layout and SVG tests.
// It holds awkward input on purpose: scores far outside the clipped range, a point at 40% and a
// rule name with quotes and XML markup characters. The SVG test expects these exact figures, so
// changing a number here means changing them there.
Chart Sample() {
    Chart chart{
        "Learning from 300 messages",
        {TradePanel({{0.001, 200, 150, 100, 0}, {0.002, 200, 170, 100, 1, true}, {0.01, 200, 199, 100, 40}}, 0)}};
    for (Panel& panel : ScoreHistograms({{"spam", {120, 5000, 90}}, {"ham", {-500, 0, 10}}}, 100, 1)) {
        chart.panels.push_back(panel);
    }
    chart.panels.push_back(TopRulesPanel({{"Subject contains \"free\" <&>", 3, 2}}, 100, 2));
    return chart;
}

// Every mark within the picture: boxes and dots by their extent, texts by the width the layout
// reckons for them from their anchor.
TEST(ChartScene, EveryMarkStaysInThePictureAtEverySize) {
    for (const auto& [width, height] : {std::pair(960, 680), std::pair(420, 300), std::pair(200, 120)}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Scene scene = LayOut(Sample(), width, height);
        EXPECT_FALSE(scene.marks.empty());
        for (const SceneMark& mark : scene.marks) {
            if (const auto* box = std::get_if<SceneBox>(&mark)) {
                EXPECT_GE(box->x, 0);
                EXPECT_GE(box->width, 0);
                EXPECT_LE(box->x + box->width, width);
                EXPECT_LE(box->y + box->height, height);
            } else if (const auto* dot = std::get_if<SceneDot>(&mark)) {
                EXPECT_GE(dot->x - dot->radius, 0);
                EXPECT_LE(dot->x + dot->radius, width);
            } else if (const auto* text = std::get_if<SceneText>(&mark); text != nullptr && !text->upright) {
                // The left edge follows from the anchor: a centred text 40 wide at x = 50 runs
                // from 30 to 70, one anchored at its end from 10 to 50. Upright text is excluded
                // because its length runs along the height, so this sum would not apply.
                const double w = TextWidth(text->text, text->size);
                const double left = text->anchor == Anchor::Start    ? text->x
                                    : text->anchor == Anchor::Middle ? text->x - w / 2
                                                                     : text->x - w;
                // One unit of slack either side, since the width is a reckoned one.
                EXPECT_GE(left, -1) << text->text;
                EXPECT_LE(left + w, width + 1) << text->text;
                EXPECT_LE(text->y, height) << text->text;
            }
        }
    }
}

TEST(ChartSvg, ParsesAndCarriesTheFigures) {
    if (!testing::CanReadSvg()) {
        GTEST_SKIP() << "no Python to parse the SVG with";
    }
    testing::TempFolder folder;
    Chart chart = Sample();
    // 0xFF is not valid UTF-8 and 0x01 is not allowed in XML 1.0, so either one written as it
    // stands would spoil the document. Each must come out as one replacement character.
    chart.panels.push_back(ScoreHistograms({{std::string("bad \xFF\x01 name"), {1}}}, 100, 2)[0]);
    const std::string path = folder.PathOf("chart.svg");
    testing::WriteWholeFile(path, ChartSvg(chart));
    const auto texts = testing::SvgTexts(path);
    ASSERT_TRUE(texts.has_value());
    // A superset, since the picture also has tick labels and other texts. The parser undoes the
    // escaping, so the rule name with <&> matches only if it was escaped correctly. The shares
    // follow from Sample: 120 and 5000 of three spam scores reach 100, and 170 of 200 is 85%.
    EXPECT_THAT(*texts,
                IsSupersetOf({"Learning from 300 messages", "threshold 100", "score (points)", "messages",
                              "2 of 3 messages at or above 100 (66.7%)", "1 at 300 or more counted in the last bar",
                              "290 points or more: 1 message", "0.2% chosen",
                              "--max-ham-rate 0.2%: spam caught 170 of 200 (85%), ham flagged 1 of 100 (1%)",
                              "Subject contains \"free\" <&>: added points to 3 messages",
                              "ham flagged (% of held-out ham)", "spam caught (% of held-out spam)"}));
    EXPECT_THAT(*texts, Contains(HasSubstr("bad \uFFFD\uFFFD name")));

    // A bare ampersand is not well-formed XML, so the reader must return nothing here.
    testing::WriteWholeFile(path, "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>a & b</text></svg>");
    EXPECT_FALSE(testing::SvgTexts(path).has_value());  // the check itself finds a fault
}

}  // namespace
}  // namespace tarvisk::reports
