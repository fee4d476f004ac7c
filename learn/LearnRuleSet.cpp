/*
 * Turns fitted weights into whole points, picks the candidates worth a line, lays the rules out as
 * text for the two files, and predicts the totals messages would get from them. MakeRuleSet and
 * WalkModel share PointsOf for rounding and WalksBefore for order, which keeps the prediction in
 * step with the rules written; a change to either affects both. A WalkModel is built once for a
 * fit and a set of messages, then given a scale and layout by Rescale before Score is called.
 * Outcome gathers the verdicts made from those scores.
 */
#include "learn/LearnRuleSet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"

namespace tarvisk::learn {

// At scale 13 a weight of 0.04 gives 0.52 and so 1 point, while 0.03 gives 0.39 and so none. The
// clamp comes before the cast, so a huge product cannot overflow the integer.
int32_t PointsOf(double weight, double scale, int32_t maxPoints) {
    const double bound = static_cast<double>(maxPoints);
    return static_cast<int32_t>(std::clamp(std::round(weight * scale), -bound, bound));
}

namespace {

// The lines a candidate is written as: two for a registered domain (itself and its subdomains).
size_t LinesOf(const Candidate& candidate) {
    return candidate.subdomainsToo ? 2 : 1;
}

}  // namespace

// Greedy choice by strength. Candidates of weight 0 are not ranked, so they stay out even when
// lines are left over.
std::vector<bool> Strongest(const CandidateTable& table, const Evidence& evidence, const Fit& fit, size_t maxLines) {
    std::vector<std::pair<double, uint32_t>> ranked;
    for (uint32_t c = 0; c < table.candidates.size(); ++c) {
        if (fit.weights[c] != 0) {
            const double support = evidence.spamHits[c] + evidence.hamHits[c];
            // The walk adds a sender's lowering rules and only about its strongest raising one, so a
            // sender rule counts for half of a subject rule as strong.
            const double walked = table.candidates[c].file == RuleFile::Sender ? 0.5 : 1.0;
            // The strength is stored negated so that an ascending sort puts the strongest first
            // and, among equals, the lower candidate number. A subject rule of weight 1 on 4
            // messages and a sender rule of weight 1 on 16 both come to 2.
            ranked.emplace_back(-std::abs(fit.weights[c]) * std::sqrt(support) * walked, c);
        }
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<bool> kept(table.candidates.size(), false);
    size_t lines = 0;
    for (const auto& [strength, c] : ranked) {
        const size_t more = LinesOf(table.candidates[c]);
        // Goes on after a candidate that does not fit: with one line left, a registered domain
        // needing two is passed over, but a weaker candidate of one line can still take it.
        if (lines + more <= maxLines) {
            kept[c] = true;
            lines += more;
        }
    }
    return kept;
}

namespace {

// The walking order of rules by weight: those that lower scores first, the most negative first, then
// the others, the largest first; the lower candidate number first among equals.
bool WalksBefore(double wa, uint32_t a, double wb, uint32_t b) {
    // Signs are compared first, and 0 counts with the raising side. Weights 3, -2, 7 and -5 are
    // walked as -5, -2, 7, 3.
    if ((wa < 0) != (wb < 0)) {
        return wa < 0;
    }
    if (wa != wb) {
        return wa < 0 ? wa < wb : wa > wb;
    }
    return a < b;
}

}  // namespace

RuleSet MakeRuleSet(const CandidateTable& table, const std::vector<double>& weights, double scale, int32_t maxPoints) {
    RuleSet rules;
    for (uint32_t c = 0; c < table.candidates.size(); ++c) {
        const int32_t points = PointsOf(weights[c], scale, maxPoints);
        // A small weight can round to 0 at this scale; it then gets no rule, though the fit gave
        // it a weight.
        if (points != 0) {
            (table.candidates[c].file == RuleFile::Subject ? rules.subject : rules.sender).push_back({c, points});
        }
    }
    for (std::vector<ProposedRule>* file : {&rules.subject, &rules.sender}) {
        // Sorts by points, while WalkModel sorts by weight. Weights 0.30 and 0.31 both give 4
        // points at scale 13 and may stand in the other order there, which changes no score
        // because equal points are interchangeable.
        std::sort(file->begin(), file->end(), [](const ProposedRule& a, const ProposedRule& b) {
            return WalksBefore(a.points, a.candidate, b.points, b.candidate);
        });
    }
    return rules;
}

namespace {

// One learned line: its text without the points (what makes two lines the same), and its points.
struct LearnedLine {
    std::string key;
    int32_t points = 0;
};

// Works because the points are the last field of a line: a key is formatted with empty points and
// so ends where the number belongs.
std::string LineOf(const LearnedLine& line) {
    return line.key + std::to_string(line.points);
}

std::string SubjectKey(const TSubjectFormat& r) {
    return FormatSubjectLine(r.Condition, r.Pattern, r.CaseMatters, "");
}

std::string SenderKey(const TSenderFormat& r) {
    return FormatSenderLine(r.UserCondition, r.UserPattern, r.DomainCondition, r.DomainPattern, r.CaseMatters, "");
}

}  // namespace

// Merges equal lines, drops those left without points, restores the order and then inserts the
// offset line. The steps depend on this sequence: the offset's place is found by the signs of the
// final, sorted points.
std::vector<std::string> LayoutLines(const CandidateTable& table,
                                   const std::vector<ProposedRule>& rules,
                                   RuleFile file,
                                   const WalkLayout& layout) {
    std::vector<LearnedLine> lines;
    std::map<std::string, size_t> seen;
    const auto add = [&](std::string key, int32_t points) {
        // The map copies the key, so it can still be moved into lines below. The value stored is
        // the place the new line is about to take, an index that stays valid as the vector grows.
        const auto [found, fresh] = seen.try_emplace(key, lines.size());
        if (fresh) {
            lines.push_back({std::move(key), points});
        } else {
            // +40 and -15 on the same line become one line of +25. A merged sum may exceed the
            // limit PointsOf applied to each part.
            lines[found->second].points = SaturatingAdd(lines[found->second].points, points);
        }
    };
    for (const ProposedRule& rule : rules) {
        const Candidate& candidate = table.candidates[rule.candidate];
        if (file == RuleFile::Subject) {
            add(SubjectKey(candidate.subject), rule.points);
        } else {
            add(SenderKey(candidate.sender), rule.points);
            if (candidate.subdomainsToo) {
                add(SenderKey(candidate.subdomains), rule.points);
            }
        }
    }
    // Merged points can cancel, as +5 and -5 do. This must come before the test for an empty list,
    // or an offset line could be written with no learned rule beside it.
    std::erase_if(lines, [](const LearnedLine& line) { return line.points == 0; });
    if (lines.empty()) {
        return {};
    }
    // Merged lines may have changed their place: negative first, the most negative first, then by
    // falling points; the same points in the order they came.
    std::stable_sort(lines.begin(), lines.end(), [](const LearnedLine& a, const LearnedLine& b) {
        if ((a.points < 0) != (b.points < 0)) {
            return a.points < 0;
        }
        return a.points < 0 ? a.points < b.points : a.points > b.points;
    });
    const LearnedLine offset =
        file == RuleFile::Subject
            ? LearnedLine{FormatSubjectLine(kSubjectEndsWith, "", false, ""), layout.subjectOffset}
            : LearnedLine{FormatSenderLine(kSenderNoCondition, "", kSenderNoCondition, "", false, ""),
                          layout.senderOffset};
    // Sender lines -30, -5, 40, 12 take the offset between -5 and 40. When no line raises scores,
    // find_if returns the end and the offset comes last. Lines of 0 are already gone, so the first
    // positive line is the first that does not lower.
    const auto at = file == RuleFile::Subject
                        ? lines.begin()
                        : std::find_if(lines.begin(), lines.end(), [](const LearnedLine& l) { return l.points > 0; });
    lines.insert(at, offset);
    std::vector<std::string> texts;
    for (const LearnedLine& line : lines) {
        texts.push_back(LineOf(line));
    }
    return texts;
}


// Does the costly work once: gathers the weighted candidates of each message and sorts them. The
// messages are copied, but existing is kept as a pointer and must outlive the model; null means
// there are no existing rules. The table is not needed afterwards.
WalkModel::WalkModel(const CandidateTable& table,
                     const std::vector<double>& weights,
                     const std::vector<uint32_t>& messages,
                     const ExistingValues* existing,
                     int32_t maxPoints)
    : maxPoints_(maxPoints), existing_(existing), messages_(messages) {
    // Maps a candidate number to its place in weights_, or -1 for a candidate without weight, so
    // that the per-rule vectors hold no unused entries.
    std::vector<int32_t> place(table.candidates.size(), -1);
    std::vector<uint32_t> candidateOf;
    for (uint32_t c = 0; c < table.candidates.size(); ++c) {
        if (weights[c] != 0) {
            place[c] = static_cast<int32_t>(weights_.size());
            weights_.push_back(weights[c]);
            candidateOf.push_back(c);
        }
    }
    // The rule lists hold places in weights_, but ties are settled by candidate number, as in
    // MakeRuleSet.
    const auto before = [&](uint32_t a, uint32_t b) {
        return WalksBefore(weights_[a], candidateOf[a], weights_[b], candidateOf[b]);
    };
    // The rules of message i are the entries from begin[i] up to begin[i + 1] of one flat vector;
    // the leading 0 makes this hold for the first message too.
    subjectBegin_.push_back(0);
    senderBegin_.push_back(0);
    for (uint32_t m : messages_) {
        const size_t subjectFrom = subjectRules_.size();
        const size_t senderFrom = senderRules_.size();
        // hits is indexed by the message's number in the corpus, while the begin vectors go by its
        // position in messages.
        for (uint32_t c : table.hits[m]) {
            if (place[c] >= 0) {
                (table.candidates[c].file == RuleFile::Subject ? subjectRules_ : senderRules_)
                    .push_back(static_cast<uint32_t>(place[c]));
            }
        }
        // Sorts just the tail added for this message; the earlier messages' runs must stay where
        // they are.
        std::sort(subjectRules_.begin() + static_cast<std::ptrdiff_t>(subjectFrom), subjectRules_.end(), before);
        std::sort(senderRules_.begin() + static_cast<std::ptrdiff_t>(senderFrom), senderRules_.end(), before);
        subjectBegin_.push_back(subjectRules_.size());
        senderBegin_.push_back(senderRules_.size());
    }
    // Points are 0 until Rescale sets them, so a Score before that would count no learned rule.
    points_.assign(weights_.size(), 0);
}

// Touches the points and the layout but not the order, which holds for a scale of 0 or more:
// rounding and clamping never swap two weights. A negative scale would reverse the walk.
void WalkModel::Rescale(double scale, const WalkLayout& layout) {
    layout_ = layout;
    for (size_t r = 0; r < weights_.size(); ++r) {
        points_[r] = PointsOf(weights_[r], scale, maxPoints_);
    }
}

// i is a position in the messages given to the constructor, not a corpus number.
int32_t WalkModel::Score(size_t i) const {
    // One file's walk: the existing rules' values, then the learned rules with the offset before
    // the first one that does not lower scores (the subject's offset comes first of all, as
    // EndsWith "" lowers every subject before any learned rule).
    const auto walk = [this, i](const std::vector<std::vector<int32_t>>* existing, const std::vector<uint32_t>& rules,
                                const std::vector<size_t>& begin, int32_t offset, bool offsetFirst) {
        int32_t sum = 0;
        const auto add = [&sum](int32_t value) {
            // The limit is tested before adding, so the value that crosses it counts in full and
            // the next is refused: 90 and then 30 give 120, and a following -50 no longer lowers
            // it.
            if (sum >= SpamScoreLimit) {
                return false;
            }
            sum = SaturatingAdd(sum, value);
            return true;
        };
        if (existing != nullptr) {
            for (int32_t value : (*existing)[messages_[i]]) {
                if (!add(value)) {
                    return sum;
                }
            }
        }
        bool offsetAdded = false;
        if (offsetFirst) {
            offsetAdded = true;
            if (!add(offset)) {
                return sum;
            }
        }
        for (size_t at = begin[i]; at < begin[i + 1]; ++at) {
            const int32_t points = points_[rules[at]];
            // MakeRuleSet writes no rule for 0 points, so the walk passes over it as well.
            if (points == 0) {
                continue;
            }
            // Reached in the sender walk alone, as the subject's offset is already added. With
            // -30, 40 and 12 the sum runs -30, 69, 109 and stops there, so the 12 is not counted.
            if (!offsetAdded && points > 0) {
                offsetAdded = true;
                if (!add(offset)) {
                    return sum;
                }
            }
            if (!add(points)) {
                return sum;
            }
        }
        // A sender that meets only lowering rules, or none, still gets the offset, because that
        // rule holds on every sender.
        if (!offsetAdded) {
            add(offset);
        }
        return sum;
    };
    const auto* subject = existing_ != nullptr ? &existing_->subject : nullptr;
    const auto* sender = existing_ != nullptr ? &existing_->sender : nullptr;
    // The sender walk is handed over as a function, not a value, so it need not run when the
    // subject decides alone. In the default layout 26 learned subject points give -25 + 26 = 1,
    // and the sender's 99 brings the total to 100.
    return CombineScores(walk(subject, subjectRules_, subjectBegin_, layout_.subjectOffset, true),
                         [&] { return walk(sender, senderRules_, senderBegin_, layout_.senderOffset, false); })
        .total;
}

// Each message raises the count of its own kind, flagged or not, so the totals can serve as the
// denominators of the shares.
void Outcome::Add(bool spamMessage, bool flagged) {
    if (spamMessage) {
        ++spam;
        spamCaught += flagged ? 1 : 0;
    } else {
        ++ham;
        hamFlagged += flagged ? 1 : 0;
    }
}

// Adds counts, not rates, so folds of different sizes weigh by their number of messages.
// SearchRules pools a cut's folds this way, starting from an Outcome of zeros.
Outcome& Outcome::operator+=(const Outcome& other) {
    spam += other.spam;
    spamCaught += other.spamCaught;
    ham += other.ham;
    hamFlagged += other.hamFlagged;
    return *this;
}

}  // namespace tarvisk::learn
