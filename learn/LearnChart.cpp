/*
 * Turns a finished learning result into a chart: a panel of the held-out outcomes at each ham rate
 * limit, with the chosen one marked, then score histograms of held-out spam and ham. Nothing is
 * measured again here; the corpus gives only the labels and the message counts.
 */
#include "learn/LearnChart.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tarvisk::learn {

namespace {

reports::TradePoint TradePointOf(double rate, const Outcome& outcome, bool chosen) {
    return {rate, outcome.spam, outcome.spamCaught, outcome.ham, outcome.hamFlagged, chosen};
}

}  // namespace

reports::Chart LearnChart(const LearnCorpus& corpus, const LearnResult& result, const SearchSettings& settings) {
    const SearchResult& search = result.search;
    std::vector<reports::TradePoint> trade;
    bool chosenShown = false;
    for (const CurvePoint& point : search.curve) {
        // The rates are floating-point numbers, so they are matched within a tiny tolerance and
        // not by equality.
        const bool chosen = std::abs(point.maxHamRate - settings.maxHamRate) < 1e-12;
        chosenShown = chosenShown || chosen;
        trade.push_back(TradePointOf(point.maxHamRate, point.validated, chosen));
    }
    // With no held-out ham there is no choice to show, only the rates' empty outcomes.
    const bool anyHeldOut = search.validated.spam + search.validated.ham != 0;
    if (!anyHeldOut) {
        trade.clear();
    } else if (!chosenShown) {
        // Going in before the first larger rate keeps an ascending curve ascending: 0.005 lands
        // between 0.001 and 0.01, or at the end when no rate is larger.
        const auto after = std::find_if(trade.begin(), trade.end(), [&](const reports::TradePoint& point) {
            return point.maxHamRate > settings.maxHamRate;
        });
        trade.insert(after, TradePointOf(settings.maxHamRate, search.validated, true));
    }

    reports::ScoreSeries spam{"held-out spam", {}};
    reports::ScoreSeries ham{"held-out ham", {}};
    // Scores and messages are paired by index, and the shorter list ends the loop.
    for (size_t m = 0; m < search.heldOutScores.size() && m < corpus.mail.size(); ++m) {
        (corpus.mail[m].spam ? spam : ham).scores.push_back(search.heldOutScores[m]);
    }
    reports::Chart chart;
    chart.title = "Learning from " + std::to_string(corpus.SpamCount()) + " spam and " +
                  std::to_string(corpus.HamCount()) + " ham messages in " + std::to_string(result.table.folds) +
                  " folds";
    chart.panels.push_back(reports::TradePanel(trade, 0));
    for (reports::Panel& panel : reports::ScoreHistograms({spam, ham}, settings.threshold, 1)) {
        chart.panels.push_back(std::move(panel));
    }
    return chart;
}

}  // namespace tarvisk::learn
