// The search for a rule set: the model, how far the subject's points are held back and the weight
// needed for the threshold are chosen on held-out mail (by
// default folds by sender domain, learn/LearnValidation.h), so that the rules proposed are judged on
// mail they were not fitted on, and the ham flagged stays within a limit.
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

// What a rule set is made with, apart from the mail it is fitted on.
struct RuleChoice {
    ModelSettings model;
    uint32_t minSpamDomains = 2;  // senders' domains whose spam a rule that raises scores must hold on
    double theta = 10;            // the summed weight that reaches the threshold
    double subjectMargin = 0;     // the weight taken off each subject rule that raises scores
};

struct SearchSettings {
    int32_t threshold = 100;
    double maxHamRate = 0.002;  // the share of ham that may reach the threshold on held-out mail
    size_t folds = 10;
    size_t maxRules = 800;
    int32_t minPoints = 5;
    std::vector<ModelSettings> models = {{4.0, 0.125}, {4.0, 0.25}, {4.0, 0.5}, {8.0, 0.125}, {8.0, 0.25}, {8.0, 0.5}};
    uint32_t minSpamDomains = 2;
    KeepGates gates;
    std::vector<double> subjectMarginChoices = {1.0, 1.5, 2.0, 2.5};
    // The summed weight that must reach the threshold, in steps of thetaStep up to thetaMax.
    double thetaStep = 0.25;
    double thetaMax = 20.0;
    // The ham rates at which the report shows what the search would choose, for the trade a user
    // makes with --max-ham-rate.
    std::vector<double> curveRates = {0.001, 0.002, 0.005, 0.01};
};

// What the search chooses at one ham rate, and how that choice did on the held-out mail.
struct CurvePoint {
    double maxHamRate = 0;
    Outcome validated;
    RuleChoice choice;
};

struct SearchResult {
    RuleSet rules;      // fitted on all the mail with the chosen settings
    Outcome validated;  // those settings on each held-out part, fitted on the rest
    RuleChoice choice;
    bool withinHamLimit = false;    // false when no setting kept the ham flagged within the limit
    std::vector<CurvePoint> curve;  // one per settings.curveRates, from the same held-out scores
};

// What every step of the search works on: the mail, its candidates, the values of the existing
// rules on it, and the settings. All of it outlives the search.
struct SearchContext {
    const LearnCorpus& corpus;
    const CandidateTable& table;
    const ExistingValues& existing;
    const SearchSettings& settings;
};

// The rule set that choice makes from the weights fitted on train.
RuleSet FitRules(const SearchContext& context, const std::vector<uint32_t>& train, const RuleChoice& choice);

// The outcome of choice on the test mail of every split, each scored by rules fitted on its train;
// progress is told before each split.
Outcome Validate(const SearchContext& context,
                 const std::vector<Split>& splits,
                 const RuleChoice& choice,
                 const LearnProgress& progress = {});

// The choice that catches the most held-out spam with at most settings.maxHamRate of the held-out
// ham flagged (or, when none does, the one that flags the least ham), and its rules fitted on all
// the mail.
SearchResult SearchRules(const SearchContext& context,
                         const std::vector<Split>& splits,
                         const LearnProgress& progress = {});

}  // namespace tarvisk::learn
