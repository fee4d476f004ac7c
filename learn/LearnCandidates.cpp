#include "learn/LearnCandidates.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "learn/LearnProposals.h"
#include "scoring/uCheck.h"
#include "scoring/uFunciones.h"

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
    if (key.front() == kRegisteredDomainKey) {
        candidate.subdomainsToo = true;
        candidate.subdomains = candidate.sender;
        candidate.subdomains.DomainCondition = kSenderEndsWith;
        candidate.subdomains.DomainPattern = "." + candidate.sender.DomainPattern;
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


// A candidate is decided only on the messages that have its anchor: something that a message must
// have for the candidate to hold on it, found by a lookup. An anchor names one of the three texts
// (the upper-cased subject 's', user 'u' and domain 'd'), a place and bytes, after the place of the
// condition's pattern (rules/RuleFormat.h):
//   W  a whole word: a pattern that must stand as a word is one, and an occurrence between
//      delimiters is a word of the upper-cased text;
//   =  the whole text;
//   <  the first bytes of the text, up to kEdge;
//   >  the last bytes of the text, up to kEdge;
//   G  kGram bytes: a pattern of that length or more found anywhere is found only in a text that
//      holds each of its runs of kGram bytes, so the one that the fewest messages hold is taken;
//   g  kUserGram bytes of the user part, the first of a pattern found anywhere in it.
// Comparing upper-cased copies is right whether case matters or not: bytes that are the same are
// the same upper-cased. A sender rule holds only when both its conditions do, so either may give
// its anchor. A candidate without one (IsUpperCase, the signs shorter than kGram, the user's shapes)
// is decided on every message. A registered domain with its subdomains has the anchor of the
// domain's last bytes, which both of its lines need.
constexpr size_t kGram = 4;
constexpr size_t kUserGram = 3;
constexpr size_t kEdge = 8;

// The place of a condition's pattern (rules/RuleFormat.h); None for a number outside the table.
PatternPlace PlaceOf(const ConditionInfo* info) {
    return info != nullptr ? info->place : PatternPlace::None;
}

// Of candidates that hold on the same messages, the one to keep: a whole word before a text that
// must stand in one place, before a text found anywhere (a user reads ContainsWord "NEEDED" more
// easily than Contains "EEDE"); then the longer pattern, the more particular; then the first. But
// of the sender rules that hold on ham alone, one that names both parts of the address comes first:
// a rule that lowers scores is safest about the correspondent, not about everyone at the domain
// (Equals "dl", Equals "silcom.com" before ContainsWord "SILCOM" of the same mail).
std::tuple<int, size_t> Preference(const Candidate& candidate) {
    const ConditionInfo* info = candidate.file == RuleFile::Subject
                                    ? SubjectConditionInfo(candidate.subject.Condition)
                                    : SenderConditionInfo(candidate.sender.UserCondition != kSenderNoCondition
                                                              ? candidate.sender.UserCondition
                                                              : candidate.sender.DomainCondition);
    const PatternPlace place = PlaceOf(info);
    int kind = place == PatternPlace::AsWord ? 0 : place == PatternPlace::Anywhere ? 2 : 1;
    if (candidate.file == RuleFile::Sender && candidate.spamHits == 0 &&
        candidate.sender.UserCondition != kSenderNoCondition &&
        candidate.sender.DomainCondition != kSenderNoCondition) {
        kind = -1;
    }
    const size_t length = candidate.file == RuleFile::Subject
                              ? candidate.subject.Pattern.size()
                              : candidate.sender.UserPattern.size() + candidate.sender.DomainPattern.size();
    return {kind, SIZE_MAX - length};
}

// Which candidates hold on exactly the messages that another, preferred, one holds on.
std::vector<bool> SameAsAnother(const std::vector<Candidate>& candidates, const std::vector<std::vector<uint32_t>>& hits) {
    std::vector<std::vector<uint32_t>> messagesOf(candidates.size());
    for (uint32_t m = 0; m < hits.size(); ++m) {
        for (uint32_t c : hits[m]) {
            messagesOf[c].push_back(m);
        }
    }
    std::unordered_map<uint64_t, std::vector<uint32_t>> byHash;  // candidates by a hash of their messages
    for (uint32_t c = 0; c < candidates.size(); ++c) {
        uint64_t hash = 1469598103934665603ull;
        for (uint32_t m : messagesOf[c]) {
            hash = (hash ^ m) * 1099511628211ull;
        }
        byHash[hash].push_back(c);
    }
    std::vector<bool> same(candidates.size(), false);
    for (auto& [hash, group] : byHash) {
        if (group.size() < 2) {
            continue;
        }
        std::sort(group.begin(), group.end(), [&](uint32_t a, uint32_t b) {
            const auto pa = Preference(candidates[a]);
            const auto pb = Preference(candidates[b]);
            return pa != pb ? pa < pb : a < b;
        });
        for (size_t i = 0; i < group.size(); ++i) {
            for (size_t j = 0; j < i && !same[group[i]]; ++j) {
                same[group[i]] = !same[group[j]] && messagesOf[group[i]] == messagesOf[group[j]];
            }
        }
    }
    return same;
}

std::string Anchor(char text, char place, std::string_view bytes) {
    std::string anchor = {text, place};
    anchor += bytes;
    UpperCaseInPlace(anchor.data() + 2, anchor.size() - 2);
    return anchor;
}

// The runs of length bytes of an upper-cased text, each once, as anchors of text and place.
std::vector<std::string> GramsOf(char text, std::string_view upper, char place = 'G', size_t length = kGram) {
    std::vector<std::string> grams;
    for (size_t at = 0; at + length <= upper.size(); ++at) {
        grams.push_back(Anchor(text, place, upper.substr(at, length)));
    }
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    return grams;
}

// How many messages hold each of a set of subject grams, for choosing the rarest.
using GramCounts = std::unordered_map<std::string, uint32_t>;

// The anchor of a condition with pattern on text, or empty when it has none.
std::string PatternAnchor(char text, PatternPlace place, std::string_view pattern, const GramCounts& gramCounts) {
    if (pattern.empty()) {
        return "";
    }
    switch (place) {
        case PatternPlace::AsWord:
            if (Words(pattern).size() != 1 || Words(pattern).front().end != pattern.size()) {
                return "";  // not one word, so not one of the text's words either
            }
            return Anchor(text, 'W', pattern);
        case PatternPlace::Whole:
            return Anchor(text, '=', pattern);
        case PatternPlace::AtStart:
            return Anchor(text, '<', pattern.substr(0, kEdge));
        case PatternPlace::AtEnd:
            return Anchor(text, '>', pattern.substr(pattern.size() - std::min(pattern.size(), kEdge)));
        case PatternPlace::Anywhere: {
            if (text == 'u') {
                return pattern.size() >= kUserGram ? Anchor(text, 'g', pattern.substr(0, kUserGram)) : "";
            }
            if (text != 's') {
                return "";  // grams are looked up in the subject and the user part alone
            }
            std::string rarest;
            uint32_t fewest = UINT32_MAX;
            for (size_t at = 0; at + kGram <= pattern.size(); ++at) {
                std::string gram = Anchor(text, 'G', pattern.substr(at, kGram));
                const auto found = gramCounts.find(gram);
                const uint32_t count = found == gramCounts.end() ? 0 : found->second;
                if (count < fewest) {
                    fewest = count;
                    rarest = std::move(gram);
                }
            }
            return rarest;
        }
        case PatternPlace::None:
            break;
    }
    return "";
}

std::string AnchorOf(const Candidate& candidate, const GramCounts& gramCounts) {
    if (candidate.file == RuleFile::Subject) {
        const TSubjectFormat& rule = candidate.subject;
        return PatternAnchor('s', PlaceOf(SubjectConditionInfo(rule.Condition)), rule.Pattern, gramCounts);
    }
    const TSenderFormat& rule = candidate.sender;
    if (candidate.subdomainsToo) {
        return PatternAnchor('d', PatternPlace::AtEnd, rule.DomainPattern, {});
    }
    std::string anchor = PatternAnchor('u', PlaceOf(SenderConditionInfo(rule.UserCondition)), rule.UserPattern, {});
    if (anchor.empty()) {
        anchor = PatternAnchor('d', PlaceOf(SenderConditionInfo(rule.DomainCondition)), rule.DomainPattern, {});
    }
    return anchor;
}

// Adds the anchors that an upper-cased text has, but its grams.
void AddAnchors(char text, std::string_view upper, std::vector<std::string>& anchors) {
    for (const WordSpan& word : Words(upper)) {
        anchors.push_back(Anchor(text, 'W', upper.substr(word.begin, word.end - word.begin)));
    }
    anchors.push_back(Anchor(text, '=', upper));
    for (size_t length = 1; length <= std::min(kEdge, upper.size()); ++length) {
        anchors.push_back(Anchor(text, '<', upper.substr(0, length)));
        anchors.push_back(Anchor(text, '>', upper.substr(upper.size() - length)));
    }
}

// The anchors a message has, for AnchorOf; grams only of the subject. One that it has twice (a word
// that comes twice) may come twice.
std::vector<std::string> AnchorsOf(std::string_view upperSubject, const PreparedSender& sender) {
    std::vector<std::string> anchors = GramsOf('s', upperSubject);
    AddAnchors('s', upperSubject, anchors);
    AddAnchors('u', sender.upperUser, anchors);
    for (std::string& gram : GramsOf('u', sender.upperUser, 'g', kUserGram)) {
        anchors.push_back(std::move(gram));
    }
    AddAnchors('d', sender.upperDomain, anchors);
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
    // anchor is decided only on the messages that have it. First, how many messages hold each run of
    // kGram bytes of the subject patterns found anywhere, for choosing the rarest as their anchors.
    GramCounts gramCounts;
    for (const Candidate& candidate : candidates) {
        if (candidate.file == RuleFile::Subject &&
            PlaceOf(SubjectConditionInfo(candidate.subject.Condition)) == PatternPlace::Anywhere) {
            for (std::string& gram : GramsOf('s', UpperCase(candidate.subject.Pattern))) {
                gramCounts.emplace(std::move(gram), 0);
            }
        }
    }
    for (size_t i = 0; i < total && !gramCounts.empty(); ++i) {
        for (const std::string& gram : GramsOf('s', UpperCase(corpus.mail[i].subject))) {
            if (const auto found = gramCounts.find(gram); found != gramCounts.end()) {
                ++found->second;
            }
        }
    }
    std::unordered_map<std::string, std::vector<uint32_t>> anchored;
    std::vector<uint32_t> unanchored;
    for (uint32_t c = 0; c < candidates.size(); ++c) {
        const std::string anchor = AnchorOf(candidates[c], gramCounts);
        (anchor.empty() ? unanchored : anchored[anchor]).push_back(c);
    }
    std::vector<std::vector<uint32_t>> hits(total);
    std::vector<size_t> decidedOn(candidates.size(), SIZE_MAX);  // the message each was last decided on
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
            const int32_t value =
                candidate.file == RuleFile::Subject
                    ? SubjectRuleValue(candidate.subject, subject.text, subject.upper)
                    : std::max(SenderRuleValue(candidate.sender, parts),
                               candidate.subdomainsToo ? SenderRuleValue(candidate.subdomains, parts) : 0);
            if (value <= 0) {
                return;
            }
            hits[i].push_back(c);
            ++(message.spam ? candidate.spamHits : candidate.hamHits);
        };
        for (uint32_t c : unanchored) {
            decide(c);
        }
        for (const std::string& anchor : AnchorsOf(subject.upper, sender)) {
            if (const auto found = anchored.find(anchor); found != anchored.end()) {
                for (uint32_t c : found->second) {
                    if (decidedOn[c] != i) {
                        decidedOn[c] = i;
                        decide(c);
                    }
                }
            }
        }
        std::sort(hits[i].begin(), hits[i].end());
        if (progress && i % kProgressEvery == 0) {
            progress("deciding candidates", i, total);
        }
    }

    // Drop the candidates that hold on too few messages, and all but one of those that hold on
    // exactly the same messages: the runs of bytes of one word ("EDED", "EEDE", "NEEDE") say the
    // same of this mail, and fitted side by side they would weigh as one candidate that the
    // regularisation holds back less.
    const std::vector<bool> same =
        limits.mergeSameHits ? SameAsAnother(candidates, hits) : std::vector<bool>(candidates.size(), false);
    std::vector<uint32_t> renumbered(candidates.size(), UINT32_MAX);
    std::vector<Candidate> supported;
    for (uint32_t c = 0; c < candidates.size(); ++c) {
        if (candidates[c].spamHits + candidates[c].hamHits >= limits.minSupport && !same[c]) {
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
