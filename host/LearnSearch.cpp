/*
 * Chooses the settings of a rule set by trying combinations on held-out mail, then fits the final
 * rules on the whole corpus. For each split, weights are fitted on its train messages and turned
 * into rules, whose scores on its test messages are added to an Outcome. Fitting depends on the
 * model, minSpamDomains and domainRulesRaise, while theta and the subject settings matter only
 * when weights become points, so one fit serves every choice of points. Outcomes are compared only
 * once all splits are summed.
 */
#include "host/LearnSearch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvisk::host {

namespace {

PointSettings PointsFor(const SearchSettings& settings, const RuleChoice& choice) {
    PointSettings points;
    // Theta is the summed weight meant to reach the threshold: with threshold 100 and theta 4 the
    // scale is 25 points per unit of weight. Theta must not be zero.
    points.scale = settings.threshold / choice.theta;
    points.subjectScale = choice.subjectScale;
    points.minPoints = settings.minPoints;
    points.maxRules = settings.maxRules;
    points.maxPoints = std::max<int32_t>(settings.threshold, 1);
    // The cap is a share of the threshold, rounded to the nearest point and never below 1: a
    // subjectCap of 0.6 with threshold 100 gives 60.
    points.maxSubjectPoints =
        std::max<int32_t>(static_cast<int32_t>(std::lround(choice.subjectCap * settings.threshold)), 1);
    return points;
}

std::vector<double> Thetas(const SearchSettings& settings) {
    std::vector<double> thetas;
    // The small tolerance keeps the last step when repeated adding overshoots: three steps of 0.1
    // sum to slightly more than 0.3, yet a thetaMax of 0.3 still includes them. thetaStep must be
    // positive for the loop to end.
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
    // A higher theta means a smaller scale, so fewer points for the same weight. Equal thetas
    // answer false, which leaves the earlier choice in place.
    return thetaA > thetaB;
}

// Reads only model, minSpamDomains and domainRulesRaise from choice; SearchRules relies on this to
// reuse the weights for every choice of points.
std::vector<double> FitKept(const LearnCorpus& corpus,
                            const CandidateTable& table,
                            const std::vector<uint32_t>& train,
                            const RuleChoice& choice,
                            const SearchSettings& settings) {
    return KeepBest(table, FitWeights(corpus, table, train, choice.model), settings.maxRules, choice.minSpamDomains,
                    choice.domainRulesRaise);
}

// Adds to outcome the scores of test by the rules that choice makes from weights.
void Score(const LearnCorpus& corpus,
           const CandidateTable& table,
           const ExistingValues& existing,
           const std::vector<uint32_t>& test,
           const std::vector<double>& weights,
           const RuleChoice& choice,
           const SearchSettings& settings,
           Outcome& outcome) {
    const RuleSet rules = MakeRuleSet(table, weights, PointsFor(settings, choice));
    const WalkModel walk(table, rules);
    for (uint32_t m : test) {
        // A score equal to the threshold already counts as flagged.
        outcome.Add(corpus.mail[m].spam, walk.Score(m, &existing) >= settings.threshold);
    }
}

}  // namespace

RuleSet FitRules(const LearnCorpus& corpus,
                 const CandidateTable& table,
                 const std::vector<uint32_t>& train,
                 const RuleChoice& choice,
                 const SearchSettings& settings) {
    return MakeRuleSet(table, FitKept(corpus, table, train, choice, settings), PointsFor(settings, choice));
}

// Measures a single choice, refitting for each split so that its test messages are scored by
// weights from its train messages; the counts add up over the splits.
Outcome Validate(const LearnCorpus& corpus,
                 const CandidateTable& table,
                 const ExistingValues& existing,
                 const std::vector<Split>& splits,
                 const RuleChoice& choice,
                 const SearchSettings& settings) {
    Outcome outcome;
    for (const Split& split : splits) {
        Score(corpus, table, existing, split.test, FitKept(corpus, table, split.train, choice, settings), choice,
              settings, outcome);
    }
    return outcome;
}

SearchResult SearchRules(const LearnCorpus& corpus,
                         const CandidateTable& table,
                         const ExistingValues& existing,
                         const std::vector<Split>& splits,
                         const SearchSettings& settings,
                         const LearnProgress& progress) {
    const std::vector<double> thetas = Thetas(settings);
    size_t held = 0;
    for (const Split& split : splits) {
        for (uint32_t m : split.test) {
            // Ham is counted once for each test set it appears in, just as Score counts it, so the
            // limit and hamFlagged share the same base.
            held += corpus.mail[m].spam ? 0u : 1u;
        }
    }
    // Rounded down, so the rate is never exceeded: at 0.0025, 1000 held ham messages allow 2
    // flagged, and 300 allow none.
    const auto hamLimit = static_cast<size_t>(std::floor(settings.maxHamRate * static_cast<double>(held)));

    // Every choice that changes which candidates are kept or how they weigh is fitted once per
    // split; the choices of points are then tried on those weights.
    std::vector<RuleChoice> fits;
    for (const ModelSettings& model : settings.models) {
        for (uint32_t minDomains : settings.minSpamDomainsChoices) {
            for (bool domainRulesRaise : settings.domainRulesRaiseChoices) {
                RuleChoice choice;
                choice.model = model;
                choice.minSpamDomains = minDomains;
                choice.domainRulesRaise = domainRulesRaise;
                fits.push_back(choice);
            }
        }
    }
    std::vector<RuleChoice> pointChoices;
    for (double subjectScale : settings.subjectScaleChoices) {
        for (double subjectCap : settings.subjectCapChoices) {
            for (double theta : thetas) {
                RuleChoice choice;
                choice.subjectScale = subjectScale;
                choice.subjectCap = subjectCap;
                choice.theta = theta;
                pointChoices.push_back(choice);
            }
        }
    }

    SearchResult best;
    bool found = false;
    const size_t runs = fits.size() * splits.size();
    size_t run = 0;
    for (const RuleChoice& fit : fits) {
        // One running total per choice of points, started afresh for each fit and filled across
        // all splits.
        std::vector<Outcome> outcomes(pointChoices.size());
        for (const Split& split : splits) {
            if (progress) {
                progress("validating", run++, runs);
            }
            const std::vector<double> weights = FitKept(corpus, table, split.train, fit, settings);
            for (size_t p = 0; p < pointChoices.size(); ++p) {
                RuleChoice choice = pointChoices[p];
                // Score takes just theta, subjectScale and subjectCap from the choice, through
                // PointsFor; the fit's other settings are already in the weights.
                choice.model = fit.model;
                Score(corpus, table, existing, split.test, weights, choice, settings, outcomes[p]);
            }
        }
        for (size_t p = 0; p < pointChoices.size(); ++p) {
            const Outcome& outcome = outcomes[p];
            const bool within = outcome.hamFlagged <= hamLimit;
            const double theta = pointChoices[p].theta;
            // Within the limit beats outside it; outside it, the least ham flagged wins.
            bool take = !found;
            // With a limit of 2, a choice flagging 2 ham replaces a best flagging 3, even if it
            // catches less spam.
            if (found && within != best.withinHamLimit) {
                take = within;
            } else if (found && within) {
                take = Better(outcome, theta, best.validated, best.choice.theta);
            } else if (found) {
                take = outcome.hamFlagged < best.validated.hamFlagged ||
                       (outcome.hamFlagged == best.validated.hamFlagged &&
                        Better(outcome, theta, best.validated, best.choice.theta));
            }
            if (take) {
                found = true;
                best.validated = outcome;
                best.choice = pointChoices[p];
                // The choice of points carries none of the fit's settings, so they are copied in
                // after the assignment above; FitRules needs both halves.
                best.choice.model = fit.model;
                best.choice.minSpamDomains = fit.minSpamDomains;
                best.choice.domainRulesRaise = fit.domainRulesRaise;
                best.withinHamLimit = within;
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
    // The final fit also uses the messages held out before, so best.validated describes the chosen
    // settings as fitted on the splits, not these exact rules.
    best.rules = FitRules(corpus, table, all, best.choice, settings);
    return best;
}

}  // namespace tarvisk::host
