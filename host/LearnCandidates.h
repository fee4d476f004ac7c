// The rules that the learner may propose, found in labelled mail, and which of them hold on which
// message.
//
// Candidates come from the subject and the sender alone, in forms the rule format can express:
// subject words, two-word phrases, leading tags, a few telling signs, all-capitals and blank
// subjects; sender domains, registered domains, top-level domains, words and shapes of the user and
// domain parts, and user-and-domain pairs. Finding them takes two passes: the first counts how many
// messages propose each candidate, keeping memory bounded by forgetting rare ones when too many are
// tracked; the second decides every surviving candidate exactly, with the plug-in's own condition
// code, on every message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/Explain.h"
#include "host/LearnCorpus.h"
#include "rules/RuleFormat.h"

namespace tarvisk::host {

// One rule the learner may propose; its record's points are 1, the value it is decided with.
struct Candidate {
    RuleFile file = RuleFile::Subject;
    TSubjectFormat subject;  // when file is Subject
    TSenderFormat sender;    // when file is Sender
    uint32_t spamHits = 0;
    uint32_t hamHits = 0;
    // The registered sender domains of the spam it holds on, counted up to kDomainsCounted: a
    // candidate that only one spammer's mail shows is about that spammer, not about spam.
    uint32_t spamDomains = 0;
};

inline constexpr uint32_t kDomainsCounted = 4;

struct CandidateTable {
    std::vector<Candidate> candidates;
    // For each message of the corpus, in its order, the candidates that hold on it, ascending.
    std::vector<std::vector<uint32_t>> hits;
};

struct CandidateLimits {
    uint32_t minSupport = 3;       // messages a candidate must hold on
    size_t maxCandidates = 20000;  // the most supported ones are kept
    size_t maxTracked = 1u << 20;  // proposals counted at once in the first pass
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

// The registered domain of an upper-cased domain: its last two labels, or three under a country's
// second-level label (EXAMPLE.CO.UK); empty for a domain of one label.
std::string_view RegisteredDomain(std::string_view domain);

// The candidates one message proposes, as rule lines (points 1) tagged by file: "S" or "R" first.
// Exposed for tests.
std::vector<std::string> ProposedBy(const LabelledMail& message);

}  // namespace tarvisk::host
