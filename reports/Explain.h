// Why a message got its score: the scorers of the plug-in run in this process with an observer
// that notes every rule line that added points, so an explanation and a score can never disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"

namespace tarvisk::reports {

// Where a scorer's walk through its rule file ended.
struct WalkEnd {
    size_t linesRead;
    bool reachedLimit;  // stopped at the score limit rather than at the end of the file
};

struct Explanation {
    std::vector<RuleHit> hits;  // in the order the scorers counted them; words as HitDetail says
    int32_t subjectScore = 0;
    std::optional<WalkEnd> subjectWalk;
    bool senderScored = false;  // only while the subject score is below the limit
    int32_t senderScore = 0;
    std::optional<WalkEnd> senderWalk;
    std::string address;  // the sender's address, when it was scored
    std::string user;
    std::string domain;
    std::string error;  // what ended the scoring early; the total is then 0
    int32_t total = 0;
};

// What an explanation notes of each rule that added points: the rule in words too, or only its
// place and points (all that statistics count, at a fraction of the cost).
enum class HitDetail { InWords, PlaceOnly };

// Scores a message on the rule files in folder exactly as the plug-in's scoring entry does (the
// sender only while the subject is below the limit, 0 on any error), without logging and without
// dialogs, and notes every rule that added points.
Explanation ExplainMessage(const std::string& folder,
                           std::string_view subject,
                           std::string_view sender,
                           HitDetail detail = HitDetail::InWords);

// The same on rules from the given sources.
Explanation ExplainMessage(const RuleSource& subjectRules,
                           const RuleSource& senderRules,
                           std::string_view subject,
                           std::string_view sender,
                           HitDetail detail = HitDetail::InWords);

// The rule files of a folder read once, for a run that scores on them without the plug-in, which
// reads them anew for every message. A file whose lines are all read is held in memory; one that
// cannot be opened or read, or is empty, is left in the folder, so that every message meets it as
// the plug-in's scoring would.
class HeldRules {
  public:
    explicit HeldRules(const std::string& folder);
    HeldRules(const HeldRules&) = delete;
    HeldRules& operator=(const HeldRules&) = delete;

    const RuleSource& Subject() const { return subject_; }
    const RuleSource& Sender() const { return sender_; }

  private:
    std::vector<std::string> subjectLines_;
    std::vector<std::string> senderLines_;
    std::optional<ReadRuleLines> subjectRead_;
    std::optional<ReadRuleLines> senderRead_;
    RuleSource subject_;
    RuleSource sender_;
};

// The explanation as lines of text (UTF-8): the message's subject, sender and address, one row per
// rule that added points, each scorer's sum and where it stopped, and the total, marked when it
// reaches the threshold.
std::string FormatExplanation(size_t number,
                              const std::string& origin,
                              std::string_view subject,
                              std::string_view sender,
                              const Explanation& explanation,
                              std::optional<int32_t> threshold);

}  // namespace tarvisk::reports
