/*
 * Turns candidate hits into rule weights by counting, then cuts them down to a limited number.
 * FitWeights tallies spam and ham hits over the training messages and takes a logarithm of their
 * ratio, above 0 for spam and below 0 for ham. KeepBest sets the weights that miss the cut to 0.
 * Both index weights by the candidate's position in the table, so that order must not change
 * between them.
 */
#include "host/LearnModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvisk::host {

std::vector<double> FitWeights(const LearnCorpus& corpus,
                               const CandidateTable& table,
                               const std::vector<uint32_t>& train,
                               const ModelSettings& settings) {
    const size_t count = table.candidates.size();
    std::vector<double> spamHits(count, 0.0);
    std::vector<double> hamHits(count, 0.0);
    double spam = 0;
    double ham = 0;
    for (uint32_t m : train) {
        const bool isSpam = corpus.mail[m].spam;
        (isSpam ? spam : ham) += 1;
        for (uint32_t c : table.hits[m]) {
            (isSpam ? spamHits : hamHits)[c] += 1;
        }
    }
    std::vector<double> weights(count);
    if (settings.robinson > 0) {
        const double s = settings.robinson;
        for (size_t c = 0; c < count; ++c) {
            // The floor of 1 avoids dividing by zero when train holds no spam.
            const double spamShare = spamHits[c] / std::max(spam, 1.0);
            const double hamShare = hamHits[c] / std::max(ham, 1.0);
            const double seen = spamHits[c] + hamHits[c];
            const double p = spamShare + hamShare > 0 ? spamShare / (spamShare + hamShare) : 0.5;
            // Pulls p towards 0.5 when hits are few, and keeps f strictly between 0 and 1 so the
            // logarithm stays finite. With s = 1, 3 of 10 spam and no ham: p = 1, f = 3.5 / 4 =
            // 0.875, weight ln 7, about 1.95.
            const double f = (s * 0.5 + seen * p) / (s + seen);
            weights[c] = std::log(f / (1 - f));
        }
        return weights;
    }
    const double a = settings.smoothing;
    const double b = settings.smoothing * settings.hamSmoothing;
    for (size_t c = 0; c < count; ++c) {
        // With a = b = 1, 8 of 10 spam and 0 of 10 ham give ln(9/12) - ln(1/12) = ln 9, about
        // 2.20.
        weights[c] = std::log((spamHits[c] + a) / (spam + 2 * a)) - std::log((hamHits[c] + b) / (ham + 2 * b));
    }
    return weights;
}

std::vector<double> KeepBest(const CandidateTable& table,
                             std::vector<double> weights,
                             size_t maxRules,
                             uint32_t minSpamDomains,
                             bool domainRulesRaise) {
    std::vector<std::pair<double, uint32_t>> raising;
    std::vector<std::pair<double, uint32_t>> lowering;
    for (uint32_t c = 0; c < table.candidates.size(); ++c) {
        const Candidate& candidate = table.candidates[c];
        if (weights[c] > 0 && candidate.spamDomains >= minSpamDomains &&
            (domainRulesRaise || !candidate.NamesSenderDomain())) {
            // Negated so that the ascending sort puts the strongest first: weight 2 on 9 spam
            // gives -6, ahead of weight 1 on 25 with -5. Equal strengths fall back to the lower
            // index.
            raising.emplace_back(-weights[c] * std::sqrt(static_cast<double>(candidate.spamHits)), c);
        } else if (weights[c] < 0) {
            lowering.emplace_back(weights[c] * std::sqrt(static_cast<double>(candidate.hamHits)), c);
        }
    }
    std::sort(raising.begin(), raising.end());
    std::sort(lowering.begin(), lowering.end());
    // Lowering rules are given their places first and raising ones get the rest: of 10 places, at
    // most 2 lower scores, and with only 1 such candidate up to 9 may raise them.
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

}  // namespace tarvisk::host
