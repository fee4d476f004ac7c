// The weights of the candidates, fitted together: an L2-regularised logistic regression on the 0/1
// matches of the candidates, each scaled by its smoothed log ratio of spam to ham,
//
//   minimise  ½‖v‖² + C · Σ_messages u · log(1 + exp(−y (v · (r ∘ x) + b)))
//
// with y = +1 for spam and −1 for ham, x the message's matches, u its weight (1 for spam; for ham,
// the less the more ham its domain sends: ModelSettings) and r the candidates' ratios. A
// candidate's weight is w = r ∘ v, so that the summed weight of a message's candidates plus the bias
// is its evidence. Fitted together, two candidates that hold on the same mail share its evidence
// instead of each carrying it whole, as weights fitted one at a time would.
//
// The solver is liblbfgs. The arithmetic is written so that every build gives the same bits: the
// elementary functions are this file's own, from + − × / alone, since the C libraries' exp and log
// differ in their last bits between systems.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "learn/LearnCandidates.h"
#include "learn/LearnCorpus.h"

namespace tarvisk::learn {

struct ModelSettings {
    double smoothing = 0.1;  // α, added to a candidate's spam and ham counts in its ratio
    double cost = 0.07;      // C, the weight of the data against the regularisation
    uint32_t minSupport = 2;  // messages of the fitted mail a candidate must hold on to weigh anything
    // A candidate that leans to ham may hold on the spam of at most this many registered sender
    // domains, and never names a top-level domain: a rule that lowers scores opens a door for any
    // spam that has what it names, so it must name where the user's ham comes from. A word as
    // common as "RE" holds on the spam of many domains.
    uint32_t maxLoweringSpamDomains = 2;
    // The ratio of a sender rule on the domain alone is scaled by this, which holds its weight
    // back more than a subject's: a spammer's next mail comes from a new domain, and the user's
    // ham from a domain shares it with spam (a free-mail provider), so a domain's mail tells less of
    // new mail than its subjects do.
    double domainScale = 0.25;
    // The ratio of a sender rule on the user part (the address, a run of the user name) that leans
    // to ham is scaled by this, which holds it back less than the rest: the user's correspondents
    // write again, while the subjects of their next mail are new. Fitted on the same mail, the
    // words and runs of a correspondent's own subjects would explain that mail away, and the
    // sender would weigh next to nothing for the mail to come.
    double userLoweringScale = 4.0;
    // Each ham message weighs n^−hamDomainPower in the fit, n the ham of its sender's registered
    // domain in the fitted mail, and the ham's weights are then scaled to sum to its count. A list
    // or a firm that sends hundreds of messages would otherwise decide most of what the ham says,
    // while the ham that rules flag comes from senders who write rarely. Spam weighs 1 a message.
    double hamDomainPower = 0.75;
};

// What the fitted mail says of each candidate: the spam and ham it holds on there, and the
// registered sender domains of that spam (counted up to kDomainsCounted).
struct Evidence {
    std::vector<uint32_t> spamHits;
    std::vector<uint32_t> hamHits;
    std::vector<uint32_t> spamDomains;
    double spam = 0;  // messages of each kind in that mail
    double ham = 0;
};

// The evidence of the messages listed in train (indices into the corpus).
Evidence CountEvidence(const LearnCorpus& corpus, const CandidateTable& table, const std::vector<uint32_t>& train);

// Whether candidate is EndsWith a top-level domain (".ORG") on the sender's domain alone.
bool IsTopLevelDomainRule(const Candidate& candidate);

struct Fit {
    std::vector<double> weights;  // per candidate; 0 for one left out of the fit
    double bias = 0;
};

// Fits the weights on the messages listed in train. Candidates with too little support there, and
// those leaning to ham that fail the gates of settings, weigh 0; so do those that allowed lists
// false (when it is not empty). start, when it has a weight per candidate, is where the solver
// starts. When stop (if given) turns true, the fit ends at the solver's next step with what it has.
Fit FitModel(const LearnCorpus& corpus,
             const CandidateTable& table,
             const std::vector<uint32_t>& train,
             const ModelSettings& settings,
             const std::vector<bool>& allowed = {},
             const Fit* start = nullptr,
             const std::atomic<bool>* stop = nullptr);

// The summed weight of the candidates that hold on message m, plus the bias.
double Decision(const CandidateTable& table, const Fit& fit, uint32_t m);

}  // namespace tarvisk::learn
