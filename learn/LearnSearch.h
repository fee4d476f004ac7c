// The search for a rule set. The model is fitted in folds (learn/LearnValidation.h), each fold on
// the mail of the others; the held-out decision values of all the folds are pooled, and the cut on
// them that keeps the ham flagged within the rate's budget (rate × ham) is found through the walk,
// with each fold's rules in points as they would be written. The model fitted on all the mail is
// then written at that cut: a message flagged when its learned points reach the layout's bar.
//
// Points are weights scaled so that the summed weight the cut asks for (the cut less the bias) is
// the layout's bar, 26 points. A cut close to the bias asks for little: at a ham rate of 1% the
// folds flag most mail that no rule knows, as a user's ham mostly comes from senders and lists that
// rules do know. Scaled to 26 there, every weight would be huge and cut off at the points' bound.
// So a summed weight below minBarWeight keeps the scale of minBarWeight and lowers the bar instead,
// down to 1 point (a message that no learned rule holds on stays below the threshold): the
// subject's first rule then rises to meet it (EndsWith "" -25 for a bar of 26, +0 for 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "learn/LearnCandidates.h"
#include "learn/LearnCorpus.h"
#include "learn/LearnModel.h"
#include "learn/LearnRuleSet.h"
#include "learn/LearnValidation.h"

namespace tarvisk::learn {

struct SearchSettings {
    int32_t threshold = 100;
    double maxHamRate = 0.002;  // the share of held-out ham that may reach the threshold
    size_t folds = 10;
    size_t maxRules = 1000;     // lines written, the layout's two included
    double minBarWeight = 1.5;  // the least summed weight that the bar stands for at its full 26
    ModelSettings model;
    WalkLayout layout;  // its bar at a threshold of 100 is the bar in points at full scale
    // The ham rates at which the report shows what the search would choose, for the trade a user
    // makes with --max-ham-rate.
    std::vector<double> curveRates = {0.001, 0.002, 0.005, 0.01};
};

// What the search chooses at one ham rate, and how that choice did on the held-out mail.
struct CurvePoint {
    double maxHamRate = 0;
    Outcome validated;
    double cut = 0;  // on the decision values
};

struct SearchResult {
    RuleSet rules;      // fitted on all the mail, at the chosen cut
    Outcome validated;  // the chosen cut in the folds
    Outcome later;      // fitted on the earlier mail, scoring the later at the chosen cut
    double cut = 0;
    double bias = 0;                     // of the fit on all the mail
    double scale = 0;                    // points per unit of weight in the rules written
    WalkLayout layout;                   // of the rules written
    bool withinHamLimit = false;         // false when no cut kept the ham flagged within the limit
    std::vector<CurvePoint> curve;       // one per settings.curveRates
    std::vector<int32_t> heldOutScores;  // per message of the corpus, its score in its fold at the cut
};

// What every step of the search works on: the mail, its candidates, the values of the existing
// rules on it, and the settings. All of it outlives the search.
struct SearchContext {
    const LearnCorpus& corpus;
    const CandidateTable& table;
    const ExistingValues& existing;
    const SearchSettings& settings;
};

// Fits the folds (each split's train, scoring its test), the later split and all the mail, side by
// side, and chooses the cut. Progress is told on the calling thread; an exception it raises (a
// cancel) stops the fits at their next step and is passed on.
SearchResult SearchRules(const SearchContext& context,
                         const std::vector<Split>& splits,
                         const Split& later,
                         const LearnProgress& progress = {});

}  // namespace tarvisk::learn
