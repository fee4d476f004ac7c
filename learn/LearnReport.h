// The learner's report (UTF-8): false positives first, then the table of spam caught and ham
// flagged before and after, on the training mail and on held-out mail, then the rules with their
// hits and points.
#pragma once

#include <string>
#include <vector>

#include "learn/Learn.h"
#include "learn/LearnCorpus.h"
#include "learn/LearnMeasure.h"
#include "learn/LearnRuleSet.h"

namespace tarvisk::learn {

// "12 of 500  2.40%"
std::string CountAndShare(size_t count, size_t of);

// Every ham message that reached the threshold, with its subject, sender and the rules that added
// points; a title line first. Empty when there is none.
std::string FormatFalsePositives(const std::string& title, const LearnCorpus& corpus, const Measurement& measurement);

// The per-rule hits of rule lines, one row per rule: points, spam hits, ham hits, where and what.
// firstLine skips rules above it (the existing ones, when listing what was proposed). A rule that
// added points to no message but holds on some (heldOn) says so: its walk stopped at the score
// limit before it on every one.
std::string FormatRuleHits(const Measurement& measurement,
                           size_t firstSubjectLine,
                           size_t firstSenderLine,
                           const HeldOn& heldOn = {});

std::string FormatLearnTable(const LearnTable& table);

// "Current rules in WHERE: 11 subject, 0 sender": the lines of result.current that the readers
// accept. No line end.
std::string FormatCurrentRules(const std::string& where, const LearnResult& result);

// The whole report of one learning: the current rules' false positives and hits, the table, the
// proposed rules with their hits, and the proposal's false positives.
std::string FormatLearnResult(const LearnCorpus& corpus, const LearnResult& result, const SearchSettings& settings);

// What the search would choose at each of a few ham rates, and what that caught in the folds: the
// trade a user makes with --max-ham-rate.
std::string FormatCurve(const std::vector<CurvePoint>& curve);

// One line per message of corpus, in its order: its fold, "spam" or "ham", its subject and its
// sender, separated by tabs; a tab or line break inside a text is written as a blank. Another
// filter can be judged in the same folds from it.
std::string FormatFolds(const LearnCorpus& corpus, const std::vector<std::vector<uint32_t>>& folds);

}  // namespace tarvisk::learn
