// The weight of each candidate: how much more often it holds on spam than on ham, as the log of
// the ratio of its smoothed shares of the two (the weights of a naive Bayes model). Summed over the
// rules that hold on a message, they become the points of the proposed rules.
//
// Weights fitted jointly (a logistic model) were tried first: they leaned on rare words that only
// one sender's mail shows and carried less well to mail from other senders in cross-validation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "learn/LearnCandidates.h"
#include "learn/LearnCorpus.h"

namespace tarvisk::learn {

struct ModelSettings {
    double smoothing = 1.0;     // messages of each kind added to every candidate's counts
    double hamSmoothing = 1.0;  // a further factor on the ham side, which keeps rare words tame
    uint32_t minSupport = 2;    // messages of the training mail a candidate must hold on to weigh anything
};

// What one part of the mail says of each candidate: the spam and ham it holds on there, and the
// registered sender domains of that spam (counted up to kDomainsCounted).
struct Evidence {
    std::vector<uint32_t> spamHits;
    std::vector<uint32_t> hamHits;
    std::vector<uint32_t> spamDomains;
    double spam = 0;  // messages of each kind in that part
    double ham = 0;
    std::vector<uint32_t> messages;  // that part, as indices into the corpus
};

// The evidence of the messages listed in train (indices into the corpus).
Evidence CountEvidence(const LearnCorpus& corpus, const CandidateTable& table, const std::vector<uint32_t>& train);

// Weights per candidate from evidence; a candidate that holds on fewer than settings.minSupport of
// its messages weighs 0, so that mail held out of the evidence tells nothing through it.
std::vector<double> FitWeights(const Evidence& evidence, const ModelSettings& settings);

// What a candidate must show, beyond its weight, to be kept.
struct KeepGates {
    // A rule that lowers scores must name where the user's ham comes from: it may hold on the spam
    // of at most this many registered domains (a word as common as "RE" holds on the spam of
    // many), and never names a top-level domain. Otherwise any spammer could open the door.
    uint32_t maxLoweringSpamDomains = 2;
    // Of two candidates whose messages are this much the same (the share of the messages either
    // holds on that both hold on), only the one carrying more weight is kept: their weights, fitted
    // one by one, would count the same evidence twice.
    double sameHits = 0.9;
    // A rule kept after stronger ones that lean the same way gives up this much of its weight for
    // each share of its messages that one of them already holds on: of ContainsWord "GET" and
    // Contains "GET THE", the second weighs mostly for the mail the first does not cover.
    double overlapDiscount = 0.5;
};

// Whether candidate is EndsWith a top-level domain (".ORG") on the sender's domain alone.
bool IsTopLevelDomainRule(const Candidate& candidate);

// The weights of the candidates worth keeping when only maxRules may be proposed, the others set
// to 0: those whose weight carries most over the mail they hold on, the ones that lower scores
// taking at most a quarter of the places, each passing gates and discounted for the mail that
// stronger ones already hold on. A candidate that raises scores must hold on the spam of at least
// minSpamDomains senders' registered domains, so that no rule is about one spammer alone.
std::vector<double> KeepBest(const CandidateTable& table,
                             const Evidence& evidence,
                             std::vector<double> weights,
                             size_t maxRules,
                             uint32_t minSpamDomains,
                             const KeepGates& gates = {});

}  // namespace tarvisk::learn
