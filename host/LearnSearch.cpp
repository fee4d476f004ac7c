#include "host/LearnSearch.h"

#include <cmath>
#include <random>
#include <utility>

namespace tarvisk::host {

namespace {

constexpr uint32_t kFoldSeed = 7;

PointSettings PointsFor(const SearchSettings& settings, double theta) {
    PointSettings points;
    points.scale = settings.threshold / theta;
    points.minPoints = settings.minPoints;
    points.maxRules = settings.maxRules;
    points.maxPoints = std::max<int32_t>(settings.threshold, 1);
    return points;
}

std::vector<double> Thetas(const SearchSettings& settings) {
    std::vector<double> thetas;
    for (double theta = settings.thetaStep; theta <= settings.thetaMax + 1e-9; theta += settings.thetaStep) {
        thetas.push_back(theta);
    }
    return thetas;
}

// Whether a beats b: more spam caught within the ham limit; then less ham; then the higher bar.
bool Better(const Outcome& a, double thetaA, const Outcome& b, double thetaB) {
    if (a.spamCaught != b.spamCaught) {
        return a.spamCaught > b.spamCaught;
    }
    if (a.hamFlagged != b.hamFlagged) {
        return a.hamFlagged < b.hamFlagged;
    }
    return thetaA > thetaB;
}

// The weights fitted on train, of the best settings.maxRules candidates only.
std::vector<double> FitBest(const LearnCorpus& corpus,
                            const CandidateTable& table,
                            const std::vector<uint32_t>& train,
                            const ModelSettings& model,
                            const SearchSettings& settings) {
    return KeepBest(table, FitWeights(corpus, table, train, model), settings.maxRules, settings.minSpamDomains);
}

}  // namespace

void Shuffle(std::vector<uint32_t>& items, uint32_t seed) {
    std::mt19937 random(seed);  // its output is fixed by the standard; the library's shuffle is not
    for (size_t i = items.size(); i > 1; --i) {
        const size_t j = random() % i;
        std::swap(items[i - 1], items[j]);
    }
}

std::vector<std::vector<uint32_t>> MakeFolds(const LearnCorpus& corpus, size_t folds, uint32_t seed) {
    std::vector<uint32_t> spam;
    std::vector<uint32_t> ham;
    for (uint32_t m = 0; m < corpus.mail.size(); ++m) {
        (corpus.mail[m].spam ? spam : ham).push_back(m);
    }
    Shuffle(spam, seed);
    Shuffle(ham, seed + 1);
    std::vector<std::vector<uint32_t>> result(std::max<size_t>(folds, 2));
    size_t next = 0;
    for (const std::vector<uint32_t>* group : {&spam, &ham}) {
        for (uint32_t m : *group) {
            result[next++ % result.size()].push_back(m);
        }
    }
    return result;
}

SearchResult SearchRules(const LearnCorpus& corpus,
                         const CandidateTable& table,
                         const ExistingValues& existing,
                         const SearchSettings& settings,
                         const LearnProgress& progress) {
    const std::vector<std::vector<uint32_t>> folds = MakeFolds(corpus, settings.folds, kFoldSeed);
    const std::vector<double> thetas = Thetas(settings);
    const auto hamLimit = static_cast<size_t>(std::floor(settings.maxHamRate * static_cast<double>(corpus.HamCount())));

    SearchResult best;
    bool found = false;
    const size_t runs = settings.smoothingChoices.size() * settings.hamSmoothingChoices.size() * folds.size();
    size_t run = 0;
    for (double smoothing : settings.smoothingChoices) {
        for (double hamSmoothing : settings.hamSmoothingChoices) {
            ModelSettings model;
            model.smoothing = smoothing;
            model.hamSmoothing = hamSmoothing;
            std::vector<Outcome> outcomes(thetas.size());
            for (size_t f = 0; f < folds.size(); ++f) {
                if (progress) {
                    progress("cross-validating", run++, runs);
                }
                std::vector<uint32_t> train;
                for (size_t g = 0; g < folds.size(); ++g) {
                    if (g != f) {
                        train.insert(train.end(), folds[g].begin(), folds[g].end());
                    }
                }
                const std::vector<double> weights = FitBest(corpus, table, train, model, settings);
                for (size_t t = 0; t < thetas.size(); ++t) {
                    const RuleSet rules = MakeRuleSet(table, weights, PointsFor(settings, thetas[t]));
                    const WalkModel walk(table, rules);
                    for (uint32_t m : folds[f]) {
                        outcomes[t].Add(corpus.mail[m].spam, walk.Score(m, &existing) >= settings.threshold);
                    }
                }
            }
            for (size_t t = 0; t < thetas.size(); ++t) {
                const bool within = outcomes[t].hamFlagged <= hamLimit;
                // Within the limit beats outside it; outside it, the least ham flagged wins.
                bool take = !found;
                if (found && within != best.withinHamLimit) {
                    take = within;
                } else if (found && within) {
                    take = Better(outcomes[t], thetas[t], best.crossValidated, best.theta);
                } else if (found) {
                    take = outcomes[t].hamFlagged < best.crossValidated.hamFlagged ||
                           (outcomes[t].hamFlagged == best.crossValidated.hamFlagged &&
                            Better(outcomes[t], thetas[t], best.crossValidated, best.theta));
                }
                if (take) {
                    found = true;
                    best.crossValidated = outcomes[t];
                    best.model = model;
                    best.theta = thetas[t];
                    best.withinHamLimit = within;
                }
            }
        }
    }
    if (progress) {
        progress("fitting on all the mail", runs, runs);
    }
    std::vector<uint32_t> all(corpus.mail.size());
    for (uint32_t m = 0; m < all.size(); ++m) {
        all[m] = m;
    }
    const std::vector<double> weights = FitBest(corpus, table, all, best.model, settings);
    best.rules = MakeRuleSet(table, weights, PointsFor(settings, best.theta));
    return best;
}

}  // namespace tarvisk::host
