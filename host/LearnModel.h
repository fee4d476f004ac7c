// A logistic model over candidate hits: one weight per candidate, fitted on labelled messages, whose
// weights become the points of the proposed rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/LearnCandidates.h"
#include "host/LearnCorpus.h"

namespace tarvisk::host {

struct ModelSettings {
    double l2 = 1.0;         // weight of the penalty on squared weights, per message
    double hamWeight = 1.0;  // a ham message counts this many times a spam message
    int epochs = 40;
    uint32_t seed = 1;  // the order messages are visited in
};

// Weights per candidate, fitted on the messages listed in train (indices into the corpus) by
// stochastic gradient descent with per-weight step sizes; when allowed is not empty, only the
// candidates it marks take part and the others keep the weight 0. The same input always gives the
// same weights.
std::vector<double> FitWeights(const LearnCorpus& corpus,
                               const CandidateTable& table,
                               const std::vector<uint32_t>& train,
                               const ModelSettings& settings,
                               const std::vector<bool>& allowed = {});

// The candidates worth keeping when only maxRules may be proposed: those whose weight carries most
// over the mail they hold on, the ones that lower scores taking at most a quarter of the places.
std::vector<bool> SelectCandidates(const CandidateTable& table, const std::vector<double>& weights, size_t maxRules);

// A deterministic shuffle of items, the same on every platform (the standard library's shuffle is
// free to differ between implementations).
void Shuffle(std::vector<uint32_t>& items, uint32_t seed);

}  // namespace tarvisk::host
