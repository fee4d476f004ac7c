#include "learn/LearnModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tarvisk::learn {

Evidence CountEvidence(const LearnCorpus& corpus, const CandidateTable& table, const std::vector<uint32_t>& train) {
    const size_t count = table.candidates.size();
    Evidence evidence;
    evidence.spamHits.assign(count, 0);
    evidence.hamHits.assign(count, 0);
    evidence.spamDomains.assign(count, 0);
    std::vector<std::array<uint32_t, kDomainsCounted>> seen(count);
    for (uint32_t m : train) {
        const bool isSpam = corpus.mail[m].spam;
        (isSpam ? evidence.spam : evidence.ham) += 1;
        for (uint32_t c : table.hits[m]) {
            ++(isSpam ? evidence.spamHits : evidence.hamHits)[c];
            uint32_t& domains = evidence.spamDomains[c];
            const uint32_t group = table.senderGroups[m];
            if (isSpam && domains < kDomainsCounted &&
                std::find(seen[c].begin(), seen[c].begin() + domains, group) == seen[c].begin() + domains) {
                seen[c][domains++] = group;
            }
        }
    }
    return evidence;
}

std::vector<double> FitWeights(const Evidence& evidence, const ModelSettings& settings) {
    const size_t count = evidence.spamHits.size();
    const double spam = evidence.spam;
    const double ham = evidence.ham;
    std::vector<double> weights(count, 0.0);
    for (size_t c = 0; c < count; ++c) {
        const double spamHits = evidence.spamHits[c];
        const double hamHits = evidence.hamHits[c];
        if (spamHits + hamHits < settings.minSupport) {
            continue;
        }
        const double a = settings.smoothing;
        const double b = settings.smoothing * settings.hamSmoothing;
        weights[c] = std::log((spamHits + a) / (spam + 2 * a)) - std::log((hamHits + b) / (ham + 2 * b));
    }
    return weights;
}

std::vector<double> KeepBest(const CandidateTable& table,
                             const Evidence& evidence,
                             std::vector<double> weights,
                             size_t maxRules,
                             uint32_t minSpamDomains) {
    std::vector<std::pair<double, uint32_t>> raising;
    std::vector<std::pair<double, uint32_t>> lowering;
    for (uint32_t c = 0; c < table.candidates.size(); ++c) {
        if (weights[c] > 0 && evidence.spamDomains[c] >= minSpamDomains) {
            raising.emplace_back(-weights[c] * std::sqrt(static_cast<double>(evidence.spamHits[c])), c);
        } else if (weights[c] < 0) {
            lowering.emplace_back(weights[c] * std::sqrt(static_cast<double>(evidence.hamHits[c])), c);
        }
    }
    std::sort(raising.begin(), raising.end());
    std::sort(lowering.begin(), lowering.end());
    const size_t lowered = std::min(lowering.size(), maxRules / 4);
    const size_t raised = std::min(raising.size(), maxRules - lowered);
    std::vector<bool> kept(table.candidates.size(), false);
    for (size_t i = 0; i < raised; ++i) {
        kept[raising[i].second] = true;
    }
    for (size_t i = 0; i < lowered; ++i) {
        kept[lowering[i].second] = true;
    }
    for (size_t c = 0; c < weights.size(); ++c) {
        weights[c] = kept[c] ? weights[c] : 0.0;
    }
    return weights;
}

}  // namespace tarvisk::learn
