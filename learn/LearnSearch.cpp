#include "learn/LearnSearch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

namespace tarvisk::learn {

namespace {

PointSettings PointsFor(const SearchSettings& settings, const RuleChoice& choice) {
    PointSettings points;
    points.scale = settings.threshold / choice.theta;
    points.subjectMargin = choice.subjectMargin;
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

// The spam caught by the best of byTheta within each of the ham limits, averaged.
double AveragedCatch(const std::vector<Outcome>& byTheta, const std::vector<size_t>& limits) {
    double sum = 0;
    for (size_t limit : limits) {
        size_t caught = 0;
        for (const Outcome& outcome : byTheta) {
            caught = outcome.hamFlagged <= limit ? std::max(caught, outcome.spamCaught) : caught;
        }
        sum += static_cast<double>(caught);
    }
    return sum / static_cast<double>(limits.size());
}

// The summed weight to take of byTheta: within the ham limit, the one that catches most spam; when
// none is within it, the one that flags the least ham.
size_t PickTheta(const std::vector<Outcome>& byTheta, const std::vector<double>& thetas, size_t hamLimit) {
    size_t pick = 0;
    for (size_t t = 1; t < thetas.size(); ++t) {
        const Outcome& a = byTheta[t];
        const Outcome& b = byTheta[pick];
        const bool aWithin = a.hamFlagged <= hamLimit;
        const bool bWithin = b.hamFlagged <= hamLimit;
        bool take = aWithin;
        if (aWithin == bWithin) {
            take = aWithin || a.hamFlagged == b.hamFlagged ? Better(a, thetas[t], b, thetas[pick])
                                                           : a.hamFlagged < b.hamFlagged;
        }
        pick = take ? t : pick;
    }
    return pick;
}

std::vector<double> FitKept(const SearchContext& context,
                            const std::vector<uint32_t>& train,
                            const RuleChoice& choice) {
    const Evidence evidence = CountEvidence(context.corpus, context.table, train);
    return KeepBest(context.table, evidence, FitWeights(evidence, choice.model), context.settings.maxRules,
                    choice.minSpamDomains, context.settings.gates);
}

// Adds to outcome the scores of test by walk's rules, walk being over test.
void Score(const SearchContext& context, const std::vector<uint32_t>& test, const WalkModel& walk, Outcome& outcome) {
    for (size_t i = 0; i < test.size(); ++i) {
        outcome.Add(context.corpus.mail[test[i]].spam, walk.Score(i) >= context.settings.threshold);
    }
}

}  // namespace

RuleSet FitRules(const SearchContext& context, const std::vector<uint32_t>& train, const RuleChoice& choice) {
    return MakeRuleSet(context.table, FitKept(context, train, choice), PointsFor(context.settings, choice));
}

Outcome Validate(const SearchContext& context,
                 const std::vector<Split>& splits,
                 const RuleChoice& choice,
                 const LearnProgress& progress) {
    Outcome outcome;
    for (size_t i = 0; i < splits.size(); ++i) {
        const Split& split = splits[i];
        if (progress) {
            progress("judging the choice", i, splits.size());
        }
        const WalkModel walk(context.table, FitKept(context, split.train, choice), PointsFor(context.settings, choice),
                             split.test, &context.existing);
        Score(context, split.test, walk, outcome);
    }
    return outcome;
}

namespace {

// The choice that the search makes at maxHamRate from the held-out outcomes of every model, margin
// and summed weight, and the outcome it had there.
struct Pick {
    RuleChoice choice;
    Outcome validated;
    bool within = false;
};

Pick PickChoice(const std::vector<RuleChoice>& fits,
                const std::vector<std::vector<std::vector<Outcome>>>& outcomes,
                const std::vector<double>& thetas,
                size_t heldHam,
                double maxHamRate,
                const SearchSettings& settings) {
    const auto hamLimit = static_cast<size_t>(std::floor(maxHamRate * static_cast<double>(heldHam)));
    // A choice is judged by the spam it catches at held-out ham limits from half to twice the
    // limit, averaged: at the limit alone, one ham message more or less would decide among choices
    // that are alike. Its summed weight is then the one that catches most within the limit.
    std::vector<size_t> limits;
    for (size_t k = hamLimit / 2; k <= 2 * hamLimit; ++k) {
        limits.push_back(k);
    }
    Pick best;
    double bestScore = -1;
    for (size_t i = 0; i < fits.size(); ++i) {
        for (size_t g = 0; g < settings.subjectMarginChoices.size(); ++g) {
            const double score = AveragedCatch(outcomes[i][g], limits);
            const size_t pick = PickTheta(outcomes[i][g], thetas, hamLimit);
            const Outcome& outcome = outcomes[i][g][pick];
            const bool within = outcome.hamFlagged <= hamLimit;
            bool take = bestScore < 0 || within;
            if (bestScore >= 0 && within == best.within) {
                take = within ? score > bestScore : outcome.hamFlagged < best.validated.hamFlagged;
            }
            if (take) {
                bestScore = score;
                best.validated = outcome;
                best.choice = fits[i];
                best.choice.subjectMargin = settings.subjectMarginChoices[g];
                best.choice.theta = thetas[pick];
                best.within = within;
            }
        }
    }
    return best;
}

}  // namespace

SearchResult SearchRules(const SearchContext& context,
                         const std::vector<Split>& splits,
                         const LearnProgress& progress) {
    const LearnCorpus& corpus = context.corpus;
    const SearchSettings& settings = context.settings;
    const std::vector<double> thetas = Thetas(settings);
    size_t held = 0;
    for (const Split& split : splits) {
        for (uint32_t m : split.test) {
            held += corpus.mail[m].spam ? 0u : 1u;
        }
    }
    // Each model is fitted once per split, and the margins and summed weights are tried on its
    // weights; the models are judged side by side, one thread each, and chosen from in order.
    const size_t margins = settings.subjectMarginChoices.size();
    const size_t models = settings.models.size();
    std::vector<RuleChoice> fits(models);
    std::vector<std::vector<std::vector<Outcome>>> outcomes(
        models, std::vector<std::vector<Outcome>>(margins, std::vector<Outcome>(thetas.size())));
    // The calling thread tells the progress while the models are judged, so that a progress that
    // raises (a cancel) ends the search soon: the judges stop at their next fold and are waited for.
    std::atomic<size_t> foldsJudged{0};
    std::atomic<size_t> modelsJudged{0};
    std::atomic<bool> stop{false};
    const auto judge = [&](size_t i) {
        fits[i].model = settings.models[i];
        fits[i].minSpamDomains = settings.minSpamDomains;
        for (const Split& split : splits) {
            if (stop) {
                break;
            }
            const std::vector<double> weights = FitKept(context, split.train, fits[i]);
            for (size_t g = 0; g < margins && !stop; ++g) {
                RuleChoice choice = fits[i];
                choice.subjectMargin = settings.subjectMarginChoices[g];
                choice.theta = thetas.front();
                WalkModel walk(context.table, weights, PointsFor(settings, choice), split.test, &context.existing);
                for (size_t t = 0; t < thetas.size(); ++t) {
                    choice.theta = thetas[t];
                    walk.Rescale(PointsFor(settings, choice).scale);
                    Score(context, split.test, walk, outcomes[i][g][t]);
                }
            }
            ++foldsJudged;
        }
        ++modelsJudged;
    };
    std::vector<std::thread> threads;
    for (size_t i = 0; i < models; ++i) {
        threads.emplace_back(judge, i);
    }
    const auto joinAll = [&] {
        for (std::thread& thread : threads) {
            thread.join();
        }
    };
    try {
        while (progress && modelsJudged < models) {
            progress("validating", foldsJudged, models * splits.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    } catch (...) {
        stop = true;
        joinAll();
        throw;
    }
    joinAll();

    const Pick chosen = PickChoice(fits, outcomes, thetas, held, settings.maxHamRate, settings);
    SearchResult best;
    best.choice = chosen.choice;
    best.validated = chosen.validated;
    best.withinHamLimit = chosen.within;
    for (double rate : settings.curveRates) {
        const Pick pick = PickChoice(fits, outcomes, thetas, held, rate, settings);
        best.curve.push_back({rate, pick.validated, pick.choice});
    }
    if (progress) {
        progress("fitting on all the mail", models, models);
    }
    best.rules = FitRules(context, corpus.All(), best.choice);
    return best;
}

}  // namespace tarvisk::learn
