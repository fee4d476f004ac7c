// Proposed rules made from fitted weights, and a fast stand-in for the plug-in's walk through the
// rule files, for judging many rule sets during the search. The figures reported to the user come
// from the real scorers, not from this stand-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "learn/LearnCandidates.h"
#include "learn/LearnCorpus.h"

namespace tarvisk::learn {

struct ProposedRule {
    uint32_t candidate;
    int32_t points;
};

// The proposed rules of both files, each in the order they are written: negative points first, so
// that the stop at the score limit can never pass over them, then by falling points.
struct RuleSet {
    std::vector<ProposedRule> subject;
    std::vector<ProposedRule> sender;

    size_t Size() const { return subject.size() + sender.size(); }
};

struct PointSettings {
    double scale = 10.0;      // points per unit of weight
    int32_t minPoints = 5;    // rules worth fewer points (either way) are left out
    int32_t maxPoints = 100;  // no single rule is worth more than this, nor less than its negation
    // The weight taken off every subject rule that raises scores before it is scaled. Subject words
    // that spam favours come in crowds ("GET", "GET THE", "!", "FREE"), and their weights, fitted
    // one by one, count the same evidence many times over: so a subject gains less from each rule
    // it matches, and a ham subject that shares many weak words with spam stays below the threshold
    // unless its sender adds to it or one of its words is strong.
    double subjectMargin = 0;
    size_t maxRules = 100;  // the rules kept, by the weight they carry over the mail they hold on
};

// The weight that a candidate's points are scaled from: a subject rule that raises scores has the
// margin taken off first, down to 0.
double MarginWeight(const Candidate& candidate, double weight, const PointSettings& settings);

// The points of a margin weight at settings' scale, within the bounds; 0 when they come to fewer
// than settings.minPoints either way (or to 0), and such a rule is left out.
int32_t PointsOf(double marginWeight, const PointSettings& settings);

RuleSet MakeRuleSet(const CandidateTable& table, const std::vector<double>& weights, const PointSettings& settings);

// The values of the existing rules that hold on each message, in line order (values of 0 left out):
// they are walked before any proposed rule.
struct ExistingValues {
    std::vector<std::vector<int32_t>> subject;  // per message
    std::vector<std::vector<int32_t>> sender;
};

// A model of the scorers' walk for the search, which decides rules by their candidates' hits and has
// no rule lines to walk: the sum over values in file order, the test against the score limit coming
// before each rule, so that the rule that reaches it is the last one counted; sums saturate.
// ScoreMessage is the walk; this is only its model, which the learner's tests hold to it.
int32_t WalkSum(const std::vector<int32_t>& values);

// Scores messages as the plug-in would with the existing rules followed by the rule set that
// MakeRuleSet makes from weights, from the candidates' hits alone, at any scale: the search tries
// many scales of one fit on the same mail.
//
// What a walk adds up is the sequence of its rules' values in file order, and the order is by
// points, negative ones first; points grow with the margin weight at every scale. So each
// message's rules are put in order of their margin weights once, and a scale only sets their points.
class WalkModel {
  public:
    // The walk over messages (indices into the corpus), with existing (when not null) walked first.
    WalkModel(const CandidateTable& table,
              const std::vector<double>& weights,
              const PointSettings& settings,
              const std::vector<uint32_t>& messages,
              const ExistingValues* existing);

    // The rules and their points at another scale, settings otherwise unchanged.
    void Rescale(double scale);

    // The total of messages[i]: the subject walk, then the sender walk only while the subject is
    // below the score limit.
    int32_t Score(size_t i) const;

  private:
    struct Rule {
        uint32_t candidate;
        double weight;  // the margin weight
    };

    PointSettings settings_;
    const ExistingValues* existing_;
    std::vector<uint32_t> messages_;
    std::vector<Rule> rules_;             // every candidate that can get points, by the weight it carries
    std::vector<int32_t> points_;         // per rule of rules_, at the scale; 0 when it is left out
    std::vector<uint32_t> subjectRules_;  // per message, its subject rules (places in rules_) in order
    std::vector<uint32_t> senderRules_;
    std::vector<size_t> subjectBegin_;  // where each message's rules begin, and one past the last
    std::vector<size_t> senderBegin_;
};

struct Outcome {
    size_t spam = 0;
    size_t spamCaught = 0;  // spam messages at or above the threshold
    size_t ham = 0;
    size_t hamFlagged = 0;  // ham messages at or above the threshold

    void Add(bool spamMessage, bool flagged);
};

}  // namespace tarvisk::learn
