/*
 * Turns fitted weights into whole-point rules, and predicts message scores from candidate hits
 * alone. MakeRuleSet and WalkModel price rules through the same MarginWeight, PointsOf and
 * Carried, so a change to how one ranks, caps or orders rules has to be made in the other too, or
 * the search would judge rules that are not the ones proposed. WalkModel ranks and sorts once in
 * its constructor; Rescale then rewrites only the points, and Score reads them.
 */
#include "learn/LearnRuleSet.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "scoring/uCheck.h"

namespace tarvisk::learn {

// With a margin of 1.5, a subject weight of 2.0 becomes 0.5 and one of 1.0 becomes 0. Sender
// weights and negative subject weights pass unchanged.
double MarginWeight(const Candidate& candidate, double weight, const PointSettings& settings) {
    return candidate.file == RuleFile::Subject && weight > 0 ? std::max(weight - settings.subjectMargin, 0.0) : weight;
}

// At scale 10 with minPoints 5, a weight of 0.44 rounds to 4 points and is dropped to 0, while
// 0.46 rounds to 5 and stays; -0.46 likewise gives -5.
int32_t PointsOf(double marginWeight, const PointSettings& settings) {
    const double scaled = std::round(marginWeight * settings.scale);
    // Clamped while still a double, because converting a value outside int32_t's range is
    // undefined.
    const auto points = static_cast<int32_t>(
        std::clamp(scaled, -static_cast<double>(settings.maxPoints), static_cast<double>(settings.maxPoints)));
    return points == 0 || std::abs(points) < settings.minPoints ? 0 : points;
}

namespace {

// The weight a candidate carries over the mail it holds on, by which the rules are ranked for the
// cap: the larger first, then the lower number.
double Carried(const Candidate& candidate, double weight) {
    // The square root lets breadth count, but less than strength: weight 2 on 25 messages carries
    // 10, as much as weight 1 on 100.
    const double support = candidate.spamHits + candidate.hamHits;
    return std::abs(weight) * std::sqrt(support);
}

}  // namespace

RuleSet MakeRuleSet(const CandidateTable& table, const std::vector<double>& weights, const PointSettings& settings) {
    struct Ranked {
        uint32_t candidate;
        int32_t points;
        double carried;
    };
    std::vector<Ranked> ranked;
    for (uint32_t c = 0; c < table.candidates.size(); ++c) {
        const Candidate& candidate = table.candidates[c];
        const int32_t points = PointsOf(MarginWeight(candidate, weights[c], settings), settings);
        if (points != 0) {
            // Ranked by the fitted weight, before the margin is taken off: the margin lowers a
            // subject rule's points but not its place under the cap.
            ranked.push_back({c, points, Carried(candidate, weights[c])});
        }
    }
    // The candidate number settles ties, since std::sort does not keep equal elements in order and
    // the cap could otherwise cut differently.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.carried != b.carried ? a.carried > b.carried : a.candidate < b.candidate;
    });
    // Rules that came to 0 points were never added, so they use up none of the cap.
    if (ranked.size() > settings.maxRules) {
        ranked.resize(settings.maxRules);
    }
    // The cap needed the order by weight carried; the files need the order by points, for example
    // -8, -5, 40, 12.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        const bool aNegative = a.points < 0;
        const bool bNegative = b.points < 0;
        if (aNegative != bNegative) {
            return aNegative;
        }
        if (a.points != b.points) {
            return aNegative ? a.points < b.points : a.points > b.points;
        }
        return a.candidate < b.candidate;
    });
    RuleSet rules;
    for (const Ranked& r : ranked) {
        (table.candidates[r.candidate].file == RuleFile::Subject ? rules.subject : rules.sender)
            .push_back({r.candidate, r.points});
    }
    return rules;
}

int32_t WalkSum(const std::vector<int32_t>& values) {
    int32_t sum = 0;
    for (int32_t value : values) {
        // Tested before the addition, so a value after the one that reaches the limit is not
        // counted, even a negative one.
        if (sum >= SpamScoreLimit) {
            break;
        }
        sum = SaturatingAdd(sum, value);
    }
    return sum;
}

// The messages are copied, but existing is kept as a pointer and must outlive the model. The table
// and weights are read only here.
WalkModel::WalkModel(const CandidateTable& table,
                     const std::vector<double>& weights,
                     const PointSettings& settings,
                     const std::vector<uint32_t>& messages,
                     const ExistingValues* existing)
    : settings_(settings), existing_(existing), messages_(messages) {
    // The candidates that get points at some scale, ranked as MakeRuleSet ranks them for the cap.
    std::vector<std::pair<double, uint32_t>> ranked;
    for (uint32_t c = 0; c < table.candidates.size(); ++c) {
        // Tests the margin weight and not the points, which depend on the scale: a rule too weak
        // at this scale may get points at a larger one.
        if (MarginWeight(table.candidates[c], weights[c], settings) != 0) {
            // Negated so that the plain ascending sort of pairs puts the largest first and, among
            // equals, the lower candidate number.
            ranked.emplace_back(-Carried(table.candidates[c], weights[c]), c);
        }
    }
    std::sort(ranked.begin(), ranked.end());
    // Maps a candidate to its place in rules_; -1 marks one that can get no points at any scale.
    std::vector<int32_t> place(table.candidates.size(), -1);
    for (const auto& [carried, c] : ranked) {
        place[c] = static_cast<int32_t>(rules_.size());
        rules_.push_back({c, MarginWeight(table.candidates[c], weights[c], settings)});
    }

    // Each message's rules of each file in walking order: those that lower scores first, the most
    // negative first, then the others, the largest first. Rules of the same weight come to the same
    // points and add the same, whichever goes first.
    const auto before = [this](uint32_t a, uint32_t b) {
        const double wa = rules_[a].weight;
        const double wb = rules_[b].weight;
        if ((wa < 0) != (wb < 0)) {
            return wa < 0;
        }
        return wa < 0 ? wa < wb : wa > wb;
    };
    subjectBegin_.push_back(0);
    senderBegin_.push_back(0);
    for (uint32_t m : messages_) {
        const size_t subjectFrom = subjectRules_.size();
        const size_t senderFrom = senderRules_.size();
        for (uint32_t c : table.hits[m]) {
            if (place[c] >= 0) {
                (table.candidates[c].file == RuleFile::Subject ? subjectRules_ : senderRules_)
                    .push_back(static_cast<uint32_t>(place[c]));
            }
        }
        // Only the part just appended is sorted, so the ranges of earlier messages stay as they
        // are. A message without rules gets an empty range.
        std::sort(subjectRules_.begin() + static_cast<std::ptrdiff_t>(subjectFrom), subjectRules_.end(), before);
        std::sort(senderRules_.begin() + static_cast<std::ptrdiff_t>(senderFrom), senderRules_.end(), before);
        subjectBegin_.push_back(subjectRules_.size());
        senderBegin_.push_back(senderRules_.size());
    }
    Rescale(settings.scale);
}

// Goes through rules_ in the order of weight carried, which the cap relies on.
void WalkModel::Rescale(double scale) {
    settings_.scale = scale;
    points_.resize(rules_.size());
    size_t kept = 0;
    for (size_t r = 0; r < rules_.size(); ++r) {
        // Past the cap, the rules that carry least are left out, as MakeRuleSet leaves them out.
        points_[r] = kept < settings_.maxRules ? PointsOf(rules_[r].weight, settings_) : 0;
        // Only rules with points count towards the cap. With maxRules 2, points of 0, 7, 9, 6
        // become 0, 7, 9, 0.
        kept += points_[r] != 0 ? 1u : 0u;
    }
}

// Takes a position in the list given to the constructor, not a corpus index.
int32_t WalkModel::Score(size_t i) const {
    const auto walk = [this, i](const std::vector<std::vector<int32_t>>* existing, const std::vector<uint32_t>& rules,
                                const std::vector<size_t>& begin) {
        int32_t sum = 0;
        if (existing != nullptr) {
            // Existing values are looked up by corpus index, hence messages_[i], while the begin
            // arrays go by position i.
            for (int32_t value : (*existing)[messages_[i]]) {
                if (sum >= SpamScoreLimit) {
                    return sum;
                }
                sum = SaturatingAdd(sum, value);
            }
        }
        for (size_t at = begin[i]; at < begin[i + 1]; ++at) {
            const int32_t points = points_[rules[at]];
            // A rule without points at this scale would not be written, so the walk passes over
            // it.
            if (points == 0) {
                continue;
            }
            if (sum >= SpamScoreLimit) {
                break;
            }
            sum = SaturatingAdd(sum, points);
        }
        return sum;
    };
    const auto* subject = existing_ != nullptr ? &existing_->subject : nullptr;
    const auto* sender = existing_ != nullptr ? &existing_->sender : nullptr;
    // The sender walk is handed over as a callable, so that it need not run when the subject
    // already decides.
    return CombineScores(walk(subject, subjectRules_, subjectBegin_),
                         [&] { return walk(sender, senderRules_, senderBegin_); })
        .total;
}

void Outcome::Add(bool spamMessage, bool flagged) {
    if (spamMessage) {
        ++spam;
        spamCaught += flagged ? 1 : 0;
    } else {
        ++ham;
        hamFlagged += flagged ? 1 : 0;
    }
}

}  // namespace tarvisk::learn
