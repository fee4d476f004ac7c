// Learning rules from labelled mail in one call: the current rules measured on it, the candidates
// found in it, the settings chosen on held-out mail, and the proposal (the current rules followed
// by the learned ones) measured on it too. Reading the mail and the rule files, writing the
// proposal and printing are the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "learn/LearnCandidates.h"
#include "learn/LearnCorpus.h"
#include "learn/LearnMeasure.h"
#include "learn/LearnRuleSet.h"
#include "learn/LearnSearch.h"

namespace tarvisk::learn {

// Spam caught and ham flagged before and after, on the training mail and on held-out mail.
struct LearnTable {
    Outcome beforeTraining;
    Outcome afterTraining;
    Outcome afterFolds;  // each fold scored by rules fitted on the others
    Outcome afterLater;  // fitted on the earlier mail, scoring the later
    size_t folds = 0;
    double laterShare = 0;
    int32_t threshold = 100;
    Recurrence laterHam;  // how much of the later ham comes from senders of the earlier
};

struct LearnResult {
    RuleLines current;   // the current rule lines, in file order, those the readers reject among them
    RuleLines proposed;  // current, then the learned rules
    RuleLines rejected;  // the lines of current that the readers reject, carried over as they stand
    Measurement before;  // current on the mail
    Measurement after;   // proposed on the mail
    HeldOn heldOn;       // what each learned rule of proposed holds on
    size_t candidates = 0;
    SearchResult search;
    LearnTable table;
    std::vector<std::vector<uint32_t>> folds;  // the folds the cut was chosen in
};

// Learns from corpus, which holds spam and ham, on top of the current rule lines (lines[0] is line
// 2 of its file; lines the readers reject count for nothing but are carried into the proposal as
// they stand, so that a rule the user may still mend is not lost), with settings' threshold, rule
// cap and ham limit. The learned rules follow the current ones in the layout of
// learn/LearnRuleSet.h. Progress is told now and then, on the calling thread; an exception it
// raises (a cancel) ends the learning and is passed on.
LearnResult LearnRules(const LearnCorpus& corpus,
                       const RuleLines& current,
                       const SearchSettings& settings,
                       const LearnProgress& progress = {});

}  // namespace tarvisk::learn
