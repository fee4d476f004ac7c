// The rules that the learner may propose, found in labelled mail, and which of them hold on which
// message.
//
// Finding them takes two passes over the messages: the first counts how many messages propose each
// rule (learn/LearnProposals.h), keeping memory bounded by forgetting rare ones when too many are
// tracked; the second decides every surviving candidate exactly, with the plug-in's own condition
// code, on every message that can hold it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "learn/LearnCorpus.h"
#include "rules/RuleFormat.h"

namespace tarvisk::learn {

// One rule the learner may propose; its record's points are 1, the value it is decided with.
struct Candidate {
    RuleFile file = RuleFile::Subject;
    TSubjectFormat subject;  // when file is Subject
    TSenderFormat sender;    // when file is Sender
    // A registered domain: sender is Equals the domain, and the candidate holds on its subdomains
    // too, as the second line it is written as (EndsWith the dot and the domain).
    bool subdomainsToo = false;
    TSenderFormat subdomains;
    uint32_t spamHits = 0;
    uint32_t hamHits = 0;
};

// The registered sender domains of a candidate's spam are counted up to this (see Evidence): a
// candidate that only one spammer's mail shows is about that spammer, not about spam.
inline constexpr uint32_t kDomainsCounted = 4;

struct CandidateTable {
    std::vector<Candidate> candidates;
    // For each message of the corpus, in its order, the candidates that hold on it, ascending.
    std::vector<std::vector<uint32_t>> hits;
    // For each message, a number for its sender's registered domain: the same for the same domain.
    std::vector<uint32_t> senderGroups;
};

struct CandidateLimits {
    uint32_t minSupport = 2;       // messages a candidate must hold on
    size_t maxCandidates = 1u << 20;  // the most supported ones are kept
    size_t maxTracked = 1u << 20;  // proposals counted at once in the first pass
    bool mergeSameHits = true;     // of candidates holding on the same messages, keep one
};

// Called now and then with the messages done out of all, for progress reports.
using LearnProgress = std::function<void(const char* stage, size_t done, size_t total)>;

// The candidates proposed by at least limits.minSupport messages (and holding on as many), and
// their hits. A candidate equal to one of the existing rules (points aside) is left out.
CandidateTable FindCandidates(const LearnCorpus& corpus,
                              const CandidateLimits& limits,
                              const std::vector<TSubjectFormat>& existingSubject,
                              const std::vector<TSenderFormat>& existingSender,
                              const LearnProgress& progress = {});

}  // namespace tarvisk::learn
