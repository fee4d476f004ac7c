#include "learn/LearnCandidates.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "learn/LearnProposals.h"
#include "scoring/uCheck.h"

namespace tarvisk::learn {

namespace {

// Proposal counts with bounded memory: when too many keys are tracked, those seen least often are
// forgotten, and the floor below which a key may have been forgotten rises (lossy counting).
class ProposalCounter {
  public:
    explicit ProposalCounter(size_t maxTracked) : maxTracked_(std::max<size_t>(maxTracked, 16)) {}

    void Add(const std::string& key) {
        ++counts_[key];
        if (counts_.size() > maxTracked_) {
            ++floor_;
            std::erase_if(counts_, [this](const auto& entry) { return entry.second <= floor_; });
        }
    }

    const std::unordered_map<std::string, uint32_t>& Counts() const { return counts_; }

  private:
    size_t maxTracked_;
    uint32_t floor_ = 0;
    std::unordered_map<std::string, uint32_t> counts_;
};

Candidate CandidateFromKey(const std::string& key) {
    Candidate candidate;
    const std::string_view line = std::string_view(key).substr(1);
    if (key.front() == 'S') {
        candidate.file = RuleFile::Subject;
        ParseSubjectLine(line, candidate.subject);
    } else {
        candidate.file = RuleFile::Sender;
        ParseSenderLine(line, candidate.sender);
    }
    return candidate;
}

bool SameRule(const Candidate& candidate,
              const std::vector<TSubjectFormat>& existingSubject,
              const std::vector<TSenderFormat>& existingSender) {
    if (candidate.file == RuleFile::Subject) {
        return std::any_of(existingSubject.begin(), existingSubject.end(), [&](const TSubjectFormat& rule) {
            return rule.Condition == candidate.subject.Condition && rule.Pattern == candidate.subject.Pattern &&
                   rule.CaseMatters == candidate.subject.CaseMatters;
        });
    }
    return std::any_of(existingSender.begin(), existingSender.end(), [&](const TSenderFormat& rule) {
        const TSenderFormat& c = candidate.sender;
        return rule.UserCondition == c.UserCondition && rule.UserPattern == c.UserPattern &&
               rule.DomainCondition == c.DomainCondition && rule.DomainPattern == c.DomainPattern &&
               rule.CaseMatters == c.CaseMatters;
    });
}

constexpr size_t kProgressEvery = 256;

// The place of a condition's pattern (rules/RuleFormat.h); None for a number outside the table.
PatternPlace PlaceOf(const ConditionInfo* info) {
    return info != nullptr ? info->place : PatternPlace::None;
}

// What a message must have for a candidate to hold on it, when there is such a thing: a whole word
// for a pattern that must stand as a word (the pattern is one word, and an occurrence between
// delimiters is a word of the upper-cased text), the whole upper-cased domain or user part for one
// that must be the whole text. Empty for the others.
std::string AnchorOf(const Candidate& candidate) {
    if (candidate.file == RuleFile::Subject) {
        return PlaceOf(SubjectConditionInfo(candidate.subject.Condition)) == PatternPlace::AsWord
                   ? "S" + candidate.subject.Pattern
                   : "";
    }
    const TSenderFormat& rule = candidate.sender;
    if (rule.CaseMatters) {
        return "";
    }
    const PatternPlace user = PlaceOf(SenderConditionInfo(rule.UserCondition));
    if (user == PatternPlace::AsWord) {
        return "U" + rule.UserPattern;
    }
    if (user == PatternPlace::Whole) {
        return "u" + rule.UserPattern;
    }
    if (rule.UserCondition == kSenderNoCondition) {
        const PatternPlace domain = PlaceOf(SenderConditionInfo(rule.DomainCondition));
        if (domain == PatternPlace::AsWord) {
            return "D" + rule.DomainPattern;
        }
        if (domain == PatternPlace::Whole) {
            return "d" + rule.DomainPattern;
        }
    }
    return "";
}

// The anchors a message has, for AnchorOf.
std::vector<std::string> AnchorsOf(std::string_view upperSubject, const PreparedSender& sender) {
    std::vector<std::string> anchors;
    const auto words = [&anchors](std::string_view text, char kind) {
        for (const WordSpan& word : Words(text)) {
            anchors.push_back(kind + std::string(text.substr(word.begin, word.end - word.begin)));
        }
    };
    words(upperSubject, 'S');
    words(sender.upperUser, 'U');
    words(sender.upperDomain, 'D');
    anchors.push_back("u" + sender.upperUser);
    anchors.push_back("d" + sender.upperDomain);
    std::sort(anchors.begin(), anchors.end());  // a word that comes twice is one anchor
    anchors.erase(std::unique(anchors.begin(), anchors.end()), anchors.end());
    return anchors;
}

}  // namespace

CandidateTable FindCandidates(const LearnCorpus& corpus,
                              const CandidateLimits& limits,
                              const std::vector<TSubjectFormat>& existingSubject,
                              const std::vector<TSenderFormat>& existingSender,
                              const LearnProgress& progress) {
    const size_t total = corpus.mail.size();
    ProposalCounter counter(limits.maxTracked);
    for (size_t i = 0; i < total; ++i) {
        for (const std::string& key : ProposedBy(corpus.mail[i])) {
            counter.Add(key);
        }
        if (progress && i % kProgressEvery == 0) {
            progress("finding candidates", i, total);
        }
    }

    std::vector<std::pair<std::string, uint32_t>> kept;
    for (const auto& [key, count] : counter.Counts()) {
        if (count >= limits.minSupport) {
            kept.emplace_back(key, count);
        }
    }
    // Most supported first, then by key, so that the same mail always gives the same candidates.
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (kept.size() > limits.maxCandidates) {
        kept.resize(limits.maxCandidates);
    }
    std::sort(kept.begin(), kept.end());

    std::vector<Candidate> candidates;
    candidates.reserve(kept.size());
    for (const auto& entry : kept) {
        Candidate candidate = CandidateFromKey(entry.first);
        if (!SameRule(candidate, existingSubject, existingSender)) {
            candidates.push_back(std::move(candidate));
        }
    }

    // Decide every candidate on every message, with the plug-in's conditions. A candidate with an
    // anchor is decided only on the messages that have it.
    std::unordered_map<std::string, std::vector<uint32_t>> anchored;
    std::vector<uint32_t> unanchored;
    for (uint32_t c = 0; c < candidates.size(); ++c) {
        const std::string anchor = AnchorOf(candidates[c]);
        (anchor.empty() ? unanchored : anchored[anchor]).push_back(c);
    }
    std::vector<std::vector<uint32_t>> hits(total);
    std::vector<std::array<uint32_t, kDomainsCounted>> domainsSeen(candidates.size());
    std::unordered_map<std::string, uint32_t> groups;
    std::vector<uint32_t> senderGroups(total);
    for (size_t i = 0; i < total; ++i) {
        const LabelledMail& message = corpus.mail[i];
        const PreparedSubject subject = PrepareSubject(message.subject);
        const PreparedSender sender = PrepareSender(message.sender);
        const SenderParts parts = sender.Parts();
        const uint32_t domain =
            groups.try_emplace(std::string(SenderGroup(sender.upperDomain)), static_cast<uint32_t>(groups.size()))
                .first->second;
        senderGroups[i] = domain;
        const auto decide = [&](uint32_t c) {
            Candidate& candidate = candidates[c];
            const int32_t value = candidate.file == RuleFile::Subject
                                      ? SubjectRuleValue(candidate.subject, subject.text, subject.upper)
                                      : SenderRuleValue(candidate.sender, parts);
            if (value <= 0) {
                return;
            }
            hits[i].push_back(c);
            ++(message.spam ? candidate.spamHits : candidate.hamHits);
            auto& seen = domainsSeen[c];
            if (message.spam && candidate.spamDomains < kDomainsCounted &&
                std::find(seen.begin(), seen.begin() + candidate.spamDomains, domain) ==
                    seen.begin() + candidate.spamDomains) {
                seen[candidate.spamDomains++] = domain;
            }
        };
        for (uint32_t c : unanchored) {
            decide(c);
        }
        for (const std::string& anchor : AnchorsOf(subject.upper, sender)) {
            if (const auto found = anchored.find(anchor); found != anchored.end()) {
                for (uint32_t c : found->second) {
                    decide(c);
                }
            }
        }
        std::sort(hits[i].begin(), hits[i].end());
        if (progress && i % kProgressEvery == 0) {
            progress("deciding candidates", i, total);
        }
    }

    // Drop the candidates that hold on too few messages, renumbering the hits.
    std::vector<uint32_t> renumbered(candidates.size(), UINT32_MAX);
    std::vector<Candidate> supported;
    for (uint32_t c = 0; c < candidates.size(); ++c) {
        if (candidates[c].spamHits + candidates[c].hamHits >= limits.minSupport) {
            renumbered[c] = static_cast<uint32_t>(supported.size());
            supported.push_back(std::move(candidates[c]));
        }
    }
    for (std::vector<uint32_t>& messageHits : hits) {
        std::vector<uint32_t> remaining;
        for (uint32_t c : messageHits) {
            if (renumbered[c] != UINT32_MAX) {
                remaining.push_back(renumbered[c]);
            }
        }
        messageHits = std::move(remaining);
    }
    return {std::move(supported), std::move(hits), std::move(senderGroups)};
}

}  // namespace tarvisk::learn
