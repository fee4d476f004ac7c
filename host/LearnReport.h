// The learner's report (UTF-8): false positives first, then the table of spam caught and ham
// flagged before and after, on the training mail and on held-out mail, then the rules with their
// hits and points.
#pragma once

#include <string>

#include "host/LearnCorpus.h"
#include "host/LearnMeasure.h"
#include "host/LearnRuleSet.h"

namespace tarvisk::host {

// "12 of 500  2.40%"
std::string CountAndShare(size_t count, size_t of);

// Every ham message that reached the threshold, with its subject, sender and the rules that added
// points; a title line first. Empty when there is none.
std::string FormatFalsePositives(const std::string& title, const LearnCorpus& corpus, const Measurement& measurement);

// The per-rule hits of rule lines, one row per rule: points, spam hits, ham hits, where and what.
// firstLine skips rules above it (the existing ones, when listing what was proposed).
std::string FormatRuleHits(const Measurement& measurement, size_t firstSubjectLine, size_t firstSenderLine);

struct LearnTable {
    Outcome beforeTraining;
    Outcome afterTraining;
    Outcome afterByDomain;   // folds by sender domain
    Outcome afterByMessage;  // folds by message
    Outcome afterLater;      // fitted on the earlier mail, scoring the later
    size_t folds = 0;
    double laterShare = 0;
    int32_t threshold = 100;
    bool chosenByDomain = true;  // which folds chose the settings
};

std::string FormatLearnTable(const LearnTable& table);

}  // namespace tarvisk::host
