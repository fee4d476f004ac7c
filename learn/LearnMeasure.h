// Measures rule lines on labelled mail through the plug-in's own scorers, without log or dialogs:
// spam caught and ham flagged at a threshold, each rule's hits, and every ham message that reached
// the threshold with the rules that put it there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "learn/LearnCorpus.h"
#include "learn/LearnRuleSet.h"
#include "reports/RuleTallies.h"
#include "rules/RuleFileReader.h"
#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"

namespace tarvisk::learn {

// The rules among lines that the readers accept, in file order.
std::vector<TSubjectFormat> SubjectRulesOf(const std::vector<std::string>& lines);
std::vector<TSenderFormat> SenderRulesOf(const std::vector<std::string>& lines);

// The values of the rules that hold on each message (for the learner's fast walk).
ExistingValues ValuesOf(const LearnCorpus& corpus,
                        const std::vector<TSubjectFormat>& subject,
                        const std::vector<TSenderFormat>& sender);

struct RuleTally : reports::RuleRow {
    size_t spamHits = 0;  // messages the rule added points to
    size_t hamHits = 0;
};

struct FalsePositive {
    size_t message;  // index into the corpus
    int32_t total;
    std::vector<RuleHit> rules;  // the rules that added points, in the order they counted
};

struct Measurement {
    Outcome outcome;
    std::vector<RuleTally> rules;  // every rule line the readers accept: subject, then sender
    std::vector<FalsePositive> falsePositives;
};

// The spam and ham that rules hold on, by file and line, whether or not they added points there.
using HeldOn = std::map<std::pair<RuleFile, size_t>, std::pair<size_t, size_t>>;

Measurement MeasureRules(const LearnCorpus& corpus,
                         const RuleLines& lines,
                         int32_t threshold,
                         const LearnProgress& progress = {});

}  // namespace tarvisk::learn
