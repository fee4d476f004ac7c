// Proposed rules made from fitted weights, how they sit in the two files, and a fast stand-in for
// the plug-in's walk through the files, for judging many cuts on held-out mail. The figures
// reported to the user come from the real scorers, not from this stand-in.
//
// The layout. The plug-in never scores the sender of a message whose subject reached 100, so with
// plain points a sender's rules could never save a subject that reached 100 by itself, however
// well the user knows that sender. So the learned subject rules come after a rule that holds on
// every subject (EndsWith "", -25), and the learned sender rules after the lowering ones come after
// a rule that holds on every sender and raises it (No Condition on both parts, +99): a message
// reaches 100 exactly when its learned points sum to the bar, 26 (100 - 99 + 25), while a subject
// alone needs 99 more than the bar to skip the sender. The sender's own stop at 100 comes once its
// raising rules add 1 past the +99, so a sender adds its lowering rules and its strongest raising
// one or so. A bar lower than 26 moves the first rule up (EndsWith "" +0 for a bar of 1): see
// learn/LearnSearch.h for when.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "learn/LearnCandidates.h"
#include "learn/LearnCorpus.h"
#include "learn/LearnModel.h"

namespace tarvisk::learn {

struct WalkLayout {
    int32_t subjectOffset = -25;  // the first learned subject rule, EndsWith ""
    int32_t senderOffset = 99;    // after the learned sender rules that lower scores

    // The learned points a message needs to reach threshold.
    int32_t Bar(int32_t threshold) const { return threshold - subjectOffset - senderOffset; }
    // This layout's sender offset with the subject's moved so that threshold needs bar points.
    WalkLayout WithBar(int32_t threshold, int32_t bar) const { return {threshold - senderOffset - bar, senderOffset}; }
};

struct ProposedRule {
    uint32_t candidate;
    int32_t points;
};

// The proposed rules of both files, each in the order they are written: negative points first, the
// most negative first, then by falling points (the offsets of the layout are the writer's).
struct RuleSet {
    std::vector<ProposedRule> subject;
    std::vector<ProposedRule> sender;

    size_t Size() const { return subject.size() + sender.size(); }
};

// A candidate's weight in points at scale: rounded, within ±maxPoints; 0 means no rule.
int32_t PointsOf(double weight, double scale, int32_t maxPoints);

// The candidates that may weigh when at most maxLines lines are to be written: the strongest,
// by their weight times the square root of the messages of train they hold on, a sender rule's
// halved.
std::vector<bool> Strongest(const CandidateTable& table, const Evidence& evidence, const Fit& fit, size_t maxLines);

RuleSet MakeRuleSet(const CandidateTable& table, const std::vector<double>& weights, double scale, int32_t maxPoints);

// The lines of one file's learned rules in the layout, as the file holds them (points and all): the
// rules in walking order, two lines for a registered domain, the layout's line first (subject) or
// after the rules that lower scores (sender). Two lines that are the same are one, with the points
// of both, so that no file holds a line twice. None when no rule has points.
std::vector<std::string> LayoutLines(const CandidateTable& table,
                                     const std::vector<ProposedRule>& rules,
                                     RuleFile file,
                                     const WalkLayout& layout);

// The values of the existing rules that hold on each message, in line order (values of 0 left out):
// they are walked before any proposed rule.
struct ExistingValues {
    std::vector<std::vector<int32_t>> subject;  // per message
    std::vector<std::vector<int32_t>> sender;
};

// Scores messages as the plug-in would with the existing rules followed by the rule set that
// MakeRuleSet makes from weights at a scale, in the layout, from the candidates' hits alone: the
// search tries many scales of one fit on the same mail. Points grow with the weight at every scale,
// so each message's rules are put in walking order once, and a scale only sets their points.
class WalkModel {
  public:
    WalkModel(const CandidateTable& table,
              const std::vector<double>& weights,
              const std::vector<uint32_t>& messages,
              const ExistingValues* existing,
              int32_t maxPoints);

    void Rescale(double scale, const WalkLayout& layout);

    // The total of messages[i]: the subject walk, then the sender walk only while the subject is
    // below the score limit.
    int32_t Score(size_t i) const;

  private:
    WalkLayout layout_;
    int32_t maxPoints_;
    const ExistingValues* existing_;
    std::vector<uint32_t> messages_;
    std::vector<double> weights_;         // per rule: the candidates with a weight, in any order
    std::vector<int32_t> points_;         // per rule, at the scale
    std::vector<uint32_t> subjectRules_;  // per message, its subject rules (places in weights_) in walking order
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
    Outcome& operator+=(const Outcome& other);
};

}  // namespace tarvisk::learn
