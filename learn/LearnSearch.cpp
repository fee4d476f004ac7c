#include "learn/LearnSearch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "scoring/uCheck.h"

namespace tarvisk::learn {

namespace {

// The most cuts tried per ham rate: enough to find the best near the budget, few enough to try
// them all on every fold quickly.
constexpr size_t kCutsTried = 48;

// Runs job(0) .. job(count - 1) on up to as many threads as the machine has, telling progress on
// the calling thread as jobs end. A progress that raises sets stop, waits for the jobs, and passes
// the exception on; so does a job that raises.
template <class Job>
void RunSideBySide(size_t count,
                   const Job& job,
                   std::atomic<bool>& stop,
                   const LearnProgress& progress,
                   const char* stage) {
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        for (size_t i = next++; i < count && !stop; i = next++) {
            try {
                job(i);
            } catch (...) {
                std::lock_guard lock(failureLock);
                failure = failure ? failure : std::current_exception();
                stop = true;
            }
            ++done;
        }
    };
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, count);
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t) {
        pool.emplace_back(work);
    }
    const auto joinAll = [&] {
        for (std::thread& thread : pool) {
            thread.join();
        }
    };
    try {
        while (progress && done < count && !stop) {
            progress(stage, done, count);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    } catch (...) {
        stop = true;
        joinAll();
        throw;
    }
    joinAll();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// The model fitted on train with at most the settings' lines: fitted, the strongest kept, fitted
// again on those; stopped early when stop turns true.
Fit FitCapped(const SearchContext& context, const std::vector<uint32_t>& train, const std::atomic<bool>* stop) {
    const ModelSettings& model = context.settings.model;
    const Fit whole = FitModel(context.corpus, context.table, train, model, {}, nullptr, stop);
    if (stop != nullptr && *stop) {
        return whole;
    }
    const size_t layoutLines = 2;
    const size_t maxLines = context.settings.maxRules > layoutLines ? context.settings.maxRules - layoutLines : 0;
    const Evidence evidence = CountEvidence(context.corpus, context.table, train);
    const std::vector<bool> kept = Strongest(context.table, evidence, whole, maxLines);
    return FitModel(context.corpus, context.table, train, model, kept, &whole, stop);
}

// One fold's rules and test mail, for trying cuts on.
struct FoldWalk {
    Fit fit;
    const std::vector<uint32_t>* test = nullptr;
};

// The cuts worth trying for a budget of k ham: just above each of the highest held-out ham
// decision values around the k-th, at most kCutsTried of them.
std::vector<double> CutsFor(const std::vector<double>& hamDescending, size_t k) {
    std::vector<double> cuts;
    if (hamDescending.empty()) {
        return cuts;
    }
    const size_t last = std::min(hamDescending.size() - 1, 2 * k + 8);
    const size_t step = std::max<size_t>(1, (last + 1 + kCutsTried - 1) / kCutsTried);
    for (size_t j = 0; j <= last; j += step) {
        // Flags the j ham above the (j+1)-th highest by the decision values alone.
        cuts.push_back(j == 0 ? hamDescending[0] + 1.0 : (hamDescending[j - 1] + hamDescending[j]) / 2);
    }
    return cuts;
}

// Points per unit of weight, and the layout, at which fit's rules flag a message whose decision
// value reaches cut: its summed weight then reaches cut - bias, which the bar stands for.
struct Scaling {
    double scale = 0;
    WalkLayout layout;
};

Scaling ScalingAt(const SearchContext& context, const Fit& fit, double cut) {
    const SearchSettings& settings = context.settings;
    const double weightNeeded = cut - fit.bias;
    const double scale = settings.layout.Bar(SpamScoreLimit) / std::max(weightNeeded, settings.minBarWeight);
    // At least 1 point: a message that no learned rule holds on is never spam.
    const auto bar = static_cast<int32_t>(std::max(1.0, std::round(scale * weightNeeded)));
    return {scale, settings.layout.WithBar(settings.threshold, bar)};
}

}  // namespace

SearchResult SearchRules(const SearchContext& context,
                         const std::vector<Split>& splits,
                         const Split& later,
                         const LearnProgress& progress) {
    const LearnCorpus& corpus = context.corpus;
    const SearchSettings& settings = context.settings;
    const int32_t maxPoints = std::max<int32_t>(settings.threshold, 1);

    // The fits: every fold, the later split, and all the mail.
    const size_t folds = splits.size();
    std::vector<Fit> fits(folds + 2);
    const std::vector<uint32_t> all = corpus.All();
    std::atomic<bool> stop{false};
    RunSideBySide(
        fits.size(),
        [&](size_t i) {
            const std::vector<uint32_t>& train = i < folds ? splits[i].train : i == folds ? later.train : all;
            fits[i] = FitCapped(context, train, &stop);
        },
        stop, progress, "fitting the folds");

    // The held-out decision values of the ham, pooled, highest first.
    std::vector<double> hamDescending;
    for (size_t f = 0; f < folds; ++f) {
        for (uint32_t m : splits[f].test) {
            if (!corpus.mail[m].spam) {
                hamDescending.push_back(Decision(context.table, fits[f], m));
            }
        }
    }
    std::sort(hamDescending.begin(), hamDescending.end(), std::greater<>());

    // The cuts to try for every rate, scored in every fold through the walk.
    std::vector<double> rates = settings.curveRates;
    rates.push_back(settings.maxHamRate);
    std::vector<size_t> budgets;
    std::vector<double> cuts;
    for (double rate : rates) {
        budgets.push_back(static_cast<size_t>(std::floor(rate * static_cast<double>(hamDescending.size()) + 1e-9)));
        for (double cut : CutsFor(hamDescending, budgets.back())) {
            cuts.push_back(cut);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<std::vector<Outcome>> byFold(folds, std::vector<Outcome>(cuts.size()));
    RunSideBySide(
        folds,
        [&](size_t f) {
            WalkModel walk(context.table, fits[f].weights, splits[f].test, &context.existing, maxPoints);
            for (size_t t = 0; t < cuts.size(); ++t) {
                const Scaling scaling = ScalingAt(context, fits[f], cuts[t]);
                walk.Rescale(scaling.scale, scaling.layout);
                for (size_t i = 0; i < splits[f].test.size(); ++i) {
                    byFold[f][t].Add(corpus.mail[splits[f].test[i]].spam, walk.Score(i) >= settings.threshold);
                }
            }
        },
        stop, progress, "choosing the cut");
    std::vector<Outcome> byCut(cuts.size());
    for (const std::vector<Outcome>& fold : byFold) {
        for (size_t t = 0; t < cuts.size(); ++t) {
            byCut[t] += fold[t];
        }
    }

    // At each rate, the cut that catches the most spam within the budget (then flags less ham, then
    // is higher); when none is within it, the one that flags the least ham.
    const auto pick = [&](size_t budget) {
        size_t best = cuts.size();
        for (size_t t = cuts.size(); t-- > 0;) {
            const Outcome& o = byCut[t];
            if (best == cuts.size()) {
                best = t;
                continue;
            }
            const Outcome& b = byCut[best];
            const bool within = o.hamFlagged <= budget;
            const bool bestWithin = b.hamFlagged <= budget;
            if (within != bestWithin) {
                best = within ? t : best;
            } else if (within ? (o.spamCaught > b.spamCaught ||
                                 (o.spamCaught == b.spamCaught && o.hamFlagged < b.hamFlagged))
                              : o.hamFlagged < b.hamFlagged) {
                best = t;
            }
        }
        return best;
    };
    SearchResult result;
    for (size_t r = 0; r < settings.curveRates.size(); ++r) {
        const size_t t = pick(budgets[r]);
        result.curve.push_back({settings.curveRates[r], t < cuts.size() ? byCut[t] : Outcome{},
                                t < cuts.size() ? cuts[t] : 0.0});
    }
    const size_t chosen = pick(budgets.back());
    if (chosen == cuts.size()) {
        return result;  // no ham held out: nothing to choose by
    }
    result.cut = cuts[chosen];
    result.validated = byCut[chosen];
    result.withinHamLimit = result.validated.hamFlagged <= budgets.back();

    // Every message's score in its fold at the cut, and the later mail scored by the earlier's fit.
    result.heldOutScores.assign(corpus.mail.size(), 0);
    for (size_t f = 0; f < folds; ++f) {
        WalkModel walk(context.table, fits[f].weights, splits[f].test, &context.existing, maxPoints);
        const Scaling scaling = ScalingAt(context, fits[f], result.cut);
        walk.Rescale(scaling.scale, scaling.layout);
        for (size_t i = 0; i < splits[f].test.size(); ++i) {
            result.heldOutScores[splits[f].test[i]] = walk.Score(i);
        }
    }
    const Fit& laterFit = fits[folds];
    WalkModel laterWalk(context.table, laterFit.weights, later.test, &context.existing, maxPoints);
    const Scaling laterScaling = ScalingAt(context, laterFit, result.cut);
    laterWalk.Rescale(laterScaling.scale, laterScaling.layout);
    for (size_t i = 0; i < later.test.size(); ++i) {
        result.later.Add(corpus.mail[later.test[i]].spam, laterWalk.Score(i) >= settings.threshold);
    }

    const Fit& final = fits[folds + 1];
    result.bias = final.bias;
    const Scaling scaling = ScalingAt(context, final, result.cut);
    result.scale = scaling.scale;
    result.layout = scaling.layout;
    result.rules = MakeRuleSet(context.table, final.weights, result.scale, maxPoints);
    return result;
}

}  // namespace tarvisk::learn
