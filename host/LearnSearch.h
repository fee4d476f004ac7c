// The search for a rule set: model settings and the weight needed for the threshold are chosen by
// cross-validation by message, so that the rules proposed are judged on mail they were not fitted
// on, and the ham flagged stays within a limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/LearnCandidates.h"
#include "host/LearnCorpus.h"
#include "host/LearnModel.h"
#include "host/LearnRuleSet.h"

namespace tarvisk::host {

struct SearchSettings {
    int32_t threshold = 100;
    double maxHamRate = 0.0025;  // the share of ham that may reach the threshold in cross-validation
    size_t folds = 10;
    size_t maxRules = 400;
    int32_t minPoints = 5;
    uint32_t minSpamDomains = 2;  // senders' domains whose spam a rule that raises scores must hold on
    std::vector<double> smoothingChoices = {0.5, 1.0, 2.0};
    std::vector<double> hamSmoothingChoices = {1.0, 3.0};
    // The summed weight that must reach the threshold, in steps of thetaStep up to thetaMax.
    double thetaStep = 0.25;
    double thetaMax = 20.0;
};

struct SearchResult {
    RuleSet rules;           // fitted on all the mail with the chosen settings
    Outcome crossValidated;  // those settings on each fold, fitted on the other folds
    ModelSettings model;
    double theta = 0;
    bool withinHamLimit = false;  // false when no setting kept the ham flagged within the limit
};

// A deterministic shuffle, the same on every platform.
void Shuffle(std::vector<uint32_t>& items, uint32_t seed);

// Splits the messages into folds, spam and ham dealt out separately so that every fold holds its
// share of both; the same corpus always gives the same folds.
std::vector<std::vector<uint32_t>> MakeFolds(const LearnCorpus& corpus, size_t folds, uint32_t seed);

SearchResult SearchRules(const LearnCorpus& corpus,
                         const CandidateTable& table,
                         const ExistingValues& existing,
                         const SearchSettings& settings,
                         const LearnProgress& progress = {});

}  // namespace tarvisk::host
