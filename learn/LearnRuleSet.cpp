#include "learn/LearnRuleSet.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "scoring/uCheck.h"

namespace tarvisk::learn {

RuleSet MakeRuleSet(const CandidateTable& table, const std::vector<double>& weights, const PointSettings& settings) {
    struct Ranked {
        uint32_t candidate;
        int32_t points;
        double carried;
    };
    std::vector<Ranked> ranked;
    for (uint32_t c = 0; c < table.candidates.size(); ++c) {
        const Candidate& candidate = table.candidates[c];
        const bool subject = candidate.file == RuleFile::Subject;
        const double weight =
            subject && weights[c] > 0 ? std::max(weights[c] - settings.subjectMargin, 0.0) : weights[c];
        const double scaled = std::round(weight * settings.scale);
        const auto points = static_cast<int32_t>(
            std::clamp(scaled, -static_cast<double>(settings.maxPoints), static_cast<double>(settings.maxPoints)));
        if (std::abs(points) < settings.minPoints) {
            continue;
        }
        const double support = candidate.spamHits + candidate.hamHits;
        ranked.push_back({c, points, std::abs(weights[c]) * std::sqrt(support)});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.carried != b.carried ? a.carried > b.carried : a.candidate < b.candidate;
    });
    if (ranked.size() > settings.maxRules) {
        ranked.resize(settings.maxRules);
    }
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
        if (sum >= SpamScoreLimit) {
            break;
        }
        sum = SaturatingAdd(sum, value);
    }
    return sum;
}

WalkModel::WalkModel(const CandidateTable& table, const RuleSet& rules)
    : table_(table),
      position_(table.candidates.size(), -1),
      points_(table.candidates.size(), 0),
      inSubject_(table.candidates.size(), false) {
    for (size_t i = 0; i < rules.subject.size(); ++i) {
        position_[rules.subject[i].candidate] = static_cast<int32_t>(i);
        points_[rules.subject[i].candidate] = rules.subject[i].points;
        inSubject_[rules.subject[i].candidate] = true;
    }
    for (size_t i = 0; i < rules.sender.size(); ++i) {
        position_[rules.sender[i].candidate] = static_cast<int32_t>(i);
        points_[rules.sender[i].candidate] = rules.sender[i].points;
    }
}

int32_t WalkModel::Score(size_t m, const ExistingValues* existing) const {
    subjectHits_.clear();
    senderHits_.clear();
    for (uint32_t c : table_.hits[m]) {
        if (position_[c] >= 0) {
            (inSubject_[c] ? subjectHits_ : senderHits_).emplace_back(position_[c], points_[c]);
        }
    }
    const auto walk = [this](const std::vector<int32_t>* before, std::vector<std::pair<int32_t, int32_t>>& hits) {
        std::sort(hits.begin(), hits.end());
        values_.clear();
        if (before != nullptr) {
            values_.assign(before->begin(), before->end());
        }
        for (const auto& hit : hits) {
            values_.push_back(hit.second);
        }
        return WalkSum(values_);
    };
    return CombineScores(walk(existing != nullptr ? &existing->subject[m] : nullptr, subjectHits_),
                         [&] { return walk(existing != nullptr ? &existing->sender[m] : nullptr, senderHits_); })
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
