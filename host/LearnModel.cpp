#include "host/LearnModel.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

namespace tarvisk::host {

namespace {

constexpr double kStep = 0.5;
constexpr double kMaxLogit = 30.0;

}  // namespace

void Shuffle(std::vector<uint32_t>& items, uint32_t seed) {
    std::mt19937 random(seed);  // its output is fixed by the standard; distributions are not
    for (size_t i = items.size(); i > 1; --i) {
        const size_t j = random() % i;
        std::swap(items[i - 1], items[j]);
    }
}

std::vector<double> FitWeights(const LearnCorpus& corpus,
                               const CandidateTable& table,
                               const std::vector<uint32_t>& train,
                               const ModelSettings& settings,
                               const std::vector<bool>& allowed) {
    const size_t count = table.candidates.size();
    std::vector<double> weights(count, 0.0);
    std::vector<double> squares(count, 1e-8);  // the summed squared gradients of each weight
    double bias = 0.0;
    double biasSquares = 1e-8;
    if (train.empty()) {
        return weights;
    }
    const double penalty = settings.l2 / static_cast<double>(train.size());
    std::vector<uint32_t> order = train;
    for (int epoch = 0; epoch < settings.epochs; ++epoch) {
        Shuffle(order, settings.seed + static_cast<uint32_t>(epoch));
        for (uint32_t m : order) {
            const std::vector<uint32_t>& hits = table.hits[m];
            double logit = bias;
            for (uint32_t c : hits) {
                logit += weights[c];  // a candidate left out keeps 0
            }
            logit = std::clamp(logit, -kMaxLogit, kMaxLogit);
            const double probability = 1.0 / (1.0 + std::exp(-logit));
            const bool spam = corpus.mail[m].spam;
            const double error = (probability - (spam ? 1.0 : 0.0)) * (spam ? 1.0 : settings.hamWeight);
            biasSquares += error * error;
            bias -= kStep * error / std::sqrt(biasSquares);
            for (uint32_t c : hits) {
                if (!allowed.empty() && !allowed[c]) {
                    continue;
                }
                const double gradient = error + penalty * weights[c];
                squares[c] += gradient * gradient;
                weights[c] -= kStep * gradient / std::sqrt(squares[c]);
            }
        }
    }
    return weights;
}

std::vector<bool> SelectCandidates(const CandidateTable& table, const std::vector<double>& weights, size_t maxRules) {
    std::vector<std::pair<double, uint32_t>> raising;
    std::vector<std::pair<double, uint32_t>> lowering;
    for (uint32_t c = 0; c < table.candidates.size(); ++c) {
        const Candidate& candidate = table.candidates[c];
        if (weights[c] > 0) {
            raising.emplace_back(-weights[c] * std::sqrt(static_cast<double>(candidate.spamHits)), c);
        } else if (weights[c] < 0) {
            lowering.emplace_back(weights[c] * std::sqrt(static_cast<double>(candidate.hamHits)), c);
        }
    }
    std::sort(raising.begin(), raising.end());
    std::sort(lowering.begin(), lowering.end());
    const size_t lowered = std::min(lowering.size(), maxRules / 4);
    const size_t raised = std::min(raising.size(), maxRules - lowered);
    std::vector<bool> selected(table.candidates.size(), false);
    for (size_t i = 0; i < raised; ++i) {
        selected[raising[i].second] = true;
    }
    for (size_t i = 0; i < lowered; ++i) {
        selected[lowering[i].second] = true;
    }
    return selected;
}

}  // namespace tarvisk::host
