/*
 * Finds rules worth learning from labelled mail. Each message proposes rules that might fit it,
 * written as text keys; the keys are counted, cut to the best supported ones and parsed back into
 * candidates. Every candidate that is not already a rule is then decided by the same condition
 * functions that score mail, and those that hold on too few messages are dropped. Proposals are
 * thus only guesses: the hit counts and the per-message hit lists come from the second pass.
 */
#include "host/LearnCandidates.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "scoring/uCheck.h"
#include "scoring/uFunciones.h"

namespace tarvisk::host {

namespace {

// Lengths are in bytes. The smaller minimum is for subject words in any case; the larger one is
// for subject words in capitals and for all sender words.
constexpr size_t kMinWordLength = 2;
constexpr size_t kMinCapitalsWordLength = 3;
// Also limits phrases and prefixes of a subject; each part of a sender's address may be twice as
// long.
constexpr size_t kMaxPatternLength = 40;

// Signs that spam leans on; each is proposed as a Contains rule when the subject holds it.
constexpr std::array<std::string_view, 11> kSubjectSigns = {"!",  "!!",  "!!!", "$", "$$$", "%",
                                                            "  ", "...", "*",   "?", "#"};

// Second-level labels under which a country's registered domains sit (example.co.uk).
constexpr std::array<std::string_view, 10> kSecondLevelLabels = {"CO",  "COM", "NET", "ORG", "AC",
                                                                 "GOV", "EDU", "NE",  "OR",  "GO"};

// A half-open range of byte offsets, from begin up to but not including end.
struct Token {
    size_t begin;
    size_t end;
};

// The runs of bytes between word delimiters, as ContainsWord sees words.
std::vector<Token> Words(std::string_view text) {
    std::vector<Token> words;
    size_t begin = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // IsWordBoundary counts positions from 1, hence the + 1. The end of the text closes the
        // last word as a delimiter would: "BUY NOW" gives 0 to 3 at i = 3 and 4 to 7 at i = 7. Two
        // delimiters in a row leave begin equal to i, so no empty word is added.
        if (i == text.size() || IsWordBoundary(text, static_cast<int64_t>(i) + 1)) {
            if (i > begin) {
                words.push_back({begin, i});
            }
            begin = i + 1;
        }
    }
    return words;
}

bool HasLetter(std::string_view text) {
    // Only the ASCII letters count here, and likewise in HasSmallLetter; accented letters are seen
    // as neither.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool HasSmallLetter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Words worth a rule: long enough, not a number (dates and counts do not carry to other mail).
bool Proposable(std::string_view word, size_t minLength) {
    // A field separator inside a pattern would split the rule line that the key is made of, so
    // such words are refused.
    return word.size() >= minLength && word.size() <= kMaxPatternLength && !IsAllDigits(word) &&
           word.find(FieldSeparator) == std::string_view::npos;
}

std::string SubjectKey(int32_t condition, std::string_view pattern, bool caseMatters) {
    // The key is a whole rule line behind a letter for its file, so equal rules give equal keys
    // and CandidateFromKey can parse them back. The one point is there so that a rule which holds
    // gives a value above 0.
    return "S" + FormatSubjectLine(condition, pattern, caseMatters, "1");
}

std::string SenderKey(int32_t userCondition, std::string_view user, int32_t domainCondition, std::string_view domain) {
    return "R" + FormatSenderLine(userCondition, user, domainCondition, domain, false, "1");
}

void ProposeSubject(std::string_view subject, std::vector<std::string>& out) {
    const std::string upper = UpperCase(subject);
    // A blank subject has no words or signs, so this one rule is its only proposal; past this
    // return, subject.back() is valid.
    if (subject.empty()) {
        out.push_back(SubjectKey(kSubjectIsBlank, "", false));
        return;
    }
    // A subject of digits or signs alone passes here too; whether the condition really holds is
    // decided later by SubjectRuleValue.
    if (!HasSmallLetter(subject)) {
        out.push_back(SubjectKey(kSubjectIsUpperCase, "", false));
    }
    const std::vector<Token> words = Words(upper);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = std::string_view(upper).substr(words[i].begin, words[i].end - words[i].begin);
        if (Proposable(word, kMinWordLength)) {
            out.push_back(SubjectKey(kSubjectContainsWord, word, false));
        }
        // The offsets found in the upper-cased text are used on the original, which relies on both
        // having the same length.
        const std::string_view raw = subject.substr(words[i].begin, words[i].end - words[i].begin);
        // A word written in capitals is proposed a second time with case mattering, so that FREE
        // can be told from free.
        if (Proposable(raw, kMinCapitalsWordLength) && HasLetter(raw) && !HasSmallLetter(raw)) {
            out.push_back(SubjectKey(kSubjectContainsWord, raw, true));
        }
        // Two words make a phrase only when a single space parts them. In "BUY NOW" the second
        // begins at 4, one past the first's end at 3, and the phrase is the 7 bytes from 0.
        if (i + 1 < words.size() && words[i + 1].begin == words[i].end + 1 && upper[words[i].end] == ' ') {
            const std::string_view phrase =
                std::string_view(upper).substr(words[i].begin, words[i + 1].end - words[i].begin);
            // A phrase that begins with a number is left out, while one that ends with a number
            // may stay.
            if (phrase.size() <= kMaxPatternLength && !IsAllDigits(word) &&
                phrase.find(FieldSeparator) == std::string_view::npos) {
                out.push_back(SubjectKey(kSubjectContains, phrase, false));
            }
        }
    }
    // The leading tag or first word with the sign that closes it: "[LIST]", "RE:", "ADV:".
    if (!words.empty()) {
        // The prefix starts at byte 0, not at the first word, so an opening bracket is kept. In
        // "[LIST] NEWS" the first word ends at 5, the bracket there is taken in, and the prefix is
        // 6 bytes long. A space is not taken in.
        size_t end = words.front().end;
        if (end < upper.size() && upper[end] != ' ') {
            ++end;
        }
        const std::string_view prefix = std::string_view(upper).substr(0, end);
        if (prefix.size() <= kMaxPatternLength && prefix.find(FieldSeparator) == std::string_view::npos) {
            out.push_back(SubjectKey(kSubjectStartsWith, prefix, false));
        }
    }
    // Signs that contain one another are each proposed: a subject with "!!!" also gives "!!" and
    // "!".
    for (std::string_view sign : kSubjectSigns) {
        if (subject.find(sign) != std::string_view::npos) {
            out.push_back(SubjectKey(kSubjectContains, sign, false));
        }
    }
    if (subject.back() == '!') {
        out.push_back(SubjectKey(kSubjectEndsWith, "!", false));
    }
}

}  // namespace

// Takes an upper-cased domain, as the labels it compares with are in capitals, and returns a view
// into it, valid only as long as the domain's text. Empty when there is no dot, or when the last
// dot is the first or last byte.
std::string_view RegisteredDomain(std::string_view domain) {
    const size_t last = domain.rfind('.');
    if (last == std::string_view::npos || last == 0 || last + 1 == domain.size()) {
        return {};
    }
    // The search starts before the last dot; last is at least 1 here, so last - 1 cannot wrap.
    size_t start = domain.rfind('.', last - 1);
    start = start == std::string_view::npos ? 0 : start + 1;
    const std::string_view second = domain.substr(start, last - start);
    const bool countryCode = domain.size() - last - 1 == 2;
    // MAIL.SHOP.CO.UK has its last dot at 12 and CO at 10, and UK has two letters, so the search
    // goes back one label more and gives SHOP.CO.UK. With start above 1 there is text before the
    // label's dot and start - 2 cannot wrap; CO.UK alone is returned whole.
    if (countryCode && start > 1 &&
        std::find(kSecondLevelLabels.begin(), kSecondLevelLabels.end(), second) != kSecondLevelLabels.end()) {
        const size_t before = domain.rfind('.', start - 2);
        start = before == std::string_view::npos ? 0 : before + 1;
    }
    return domain.substr(start);
}

namespace {

void ProposeSender(std::string_view sender, std::vector<std::string>& out) {
    const PreparedSender parts = PrepareSender(sender);
    // These views point into parts, which must outlive them; the keys made from them are strings
    // of their own.
    const std::string_view user = parts.upperUser;
    const std::string_view domain = parts.upperDomain;
    // One unfit part drops all proposals for the sender, including those that need no pattern.
    if (domain.find(FieldSeparator) != std::string_view::npos || user.find(FieldSeparator) != std::string_view::npos ||
        domain.size() > 2 * kMaxPatternLength || user.size() > 2 * kMaxPatternLength) {
        return;
    }
    if (!domain.empty()) {
        const std::string_view registered = RegisteredDomain(domain);
        // When the domain is itself the registered one, the EndsWith rule below stands for it.
        // MAIL.EXAMPLE.COM gives Equals on the whole, then EndsWith on EXAMPLE.COM and on .COM.
        if (registered != domain) {
            out.push_back(SenderKey(kSenderNoCondition, "", kSenderEquals, domain));
        }
        if (!registered.empty()) {
            out.push_back(SenderKey(kSenderNoCondition, "", kSenderEndsWith, registered));
            out.push_back(SenderKey(kSenderNoCondition, "", kSenderEndsWith, domain.substr(domain.rfind('.'))));
        }
        for (const Token& word : Words(domain)) {
            const std::string_view text = domain.substr(word.begin, word.end - word.begin);
            // The last label is not proposed as a word, because the EndsWith rule on it already
            // covers it.
            if (Proposable(text, kMinCapitalsWordLength) && word.end != domain.size()) {
                out.push_back(SenderKey(kSenderNoCondition, "", kSenderContainsWord, text));
            }
        }
        if (IsMostlyNumbers(domain, 1) > 0) {
            out.push_back(SenderKey(kSenderNoCondition, "", kSenderIsMostlyNumbers, ""));
        }
        if (StartsWithNumber(domain, 1) > 0) {
            out.push_back(SenderKey(kSenderNoCondition, "", kSenderStartsWithNumber, ""));
        }
    }
    // Returns after the domain's proposals, so a sender without a user part still gives those.
    if (user.empty()) {
        out.push_back(SenderKey(kSenderIsBlank, "", kSenderNoCondition, ""));
        return;
    }
    if (IsAllDigits(user)) {
        out.push_back(SenderKey(kSenderIsNumeric, "", kSenderNoCondition, ""));
    }
    if (IsMostlyNumbers(user, 1) > 0) {
        out.push_back(SenderKey(kSenderIsMostlyNumbers, "", kSenderNoCondition, ""));
    }
    if (StartsWithNumber(user, 1) > 0) {
        out.push_back(SenderKey(kSenderStartsWithNumber, "", kSenderNoCondition, ""));
    }
    if (HasLetter(parts.user) && !HasSmallLetter(parts.user)) {
        out.push_back(SenderKey(kSenderIsUpperCase, "", kSenderNoCondition, ""));
    }
    for (const Token& word : Words(user)) {
        const std::string_view text = user.substr(word.begin, word.end - word.begin);
        if (Proposable(text, kMinCapitalsWordLength)) {
            out.push_back(SenderKey(kSenderContainsWord, text, kSenderNoCondition, ""));
        }
    }
    // The exact address is proposed as a pair, both parts having to match.
    if (!domain.empty()) {
        out.push_back(SenderKey(kSenderEquals, user, kSenderEquals, domain));
    }
}

// Proposal counts with bounded memory: when too many keys are tracked, those seen least often are
// forgotten, and the floor below which a key may have been forgotten rises (lossy counting).
class ProposalCounter {
  public:
    // At least 16 keys are tracked, however small the limit given.
    explicit ProposalCounter(size_t maxTracked) : maxTracked_(std::max<size_t>(maxTracked, 16)) {}

    void Add(const std::string& key) {
        ++counts_[key];
        if (counts_.size() > maxTracked_) {
            // The size can only go over the limit through a new key, whose count is 1. The floor
            // is at least 1 by then, so that key is always removed and the map is within its limit
            // again. The first overflow forgets every key seen once, the second every key counted
            // at most twice, and so on. A forgotten key that comes back starts again at 1.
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

// Undoes SubjectKey and SenderKey: the first letter names the file, and the rest is a rule line
// that the Format functions wrote, so the result of parsing is not checked.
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

// Points are not compared: a rule that already exists with other points still keeps the candidate
// out.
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

// Messages between two calls of the progress function, in both passes.
constexpr size_t kProgressEvery = 256;

// What a message must have for a candidate to hold on it, when there is such a thing: a whole word
// for ContainsWord (the pattern is one word, and an occurrence between delimiters is a word of the
// upper-cased text), the whole upper-cased domain or user part for Equals. Empty for the others.
std::string AnchorOf(const Candidate& candidate) {
    // The first letter keeps the kinds apart, so a word in a subject never meets the same word in
    // a sender; a capital U or D stands for a word, a small one for the whole part. An anchor is
    // necessary but not sufficient, as the full rule is still decided on each message that has it.
    if (candidate.file == RuleFile::Subject) {
        return candidate.subject.Condition == kSubjectContainsWord ? "S" + candidate.subject.Pattern : "";
    }
    const TSenderFormat& rule = candidate.sender;
    // Sender anchors are made from upper-cased text, so a rule where case matters is left without
    // one and is tried on every message.
    if (rule.CaseMatters) {
        return "";
    }
    // The user's anchor is enough even when the domain has a condition too, because a message
    // without it cannot satisfy the pair.
    if (rule.UserCondition == kSenderContainsWord) {
        return "U" + rule.UserPattern;
    }
    if (rule.UserCondition == kSenderEquals) {
        return "u" + rule.UserPattern;
    }
    // A domain anchor is used only for rules without a user condition.
    if (rule.UserCondition == kSenderNoCondition && rule.DomainCondition == kSenderContainsWord) {
        return "D" + rule.DomainPattern;
    }
    if (rule.UserCondition == kSenderNoCondition && rule.DomainCondition == kSenderEquals) {
        return "d" + rule.DomainPattern;
    }
    return "";
}

// The anchors a message has, for AnchorOf.
std::vector<std::string> AnchorsOf(std::string_view upperSubject, const PreparedSender& sender) {
    std::vector<std::string> anchors;
    const auto words = [&anchors](std::string_view text, char kind) {
        for (const Token& word : Words(text)) {
            anchors.push_back(kind + std::string(text.substr(word.begin, word.end - word.begin)));
        }
    };
    words(upperSubject, 'S');
    words(sender.upperUser, 'U');
    words(sender.upperDomain, 'D');
    anchors.push_back("u" + sender.upperUser);
    anchors.push_back("d" + sender.upperDomain);
    // Without removing repeats, FindCandidates would decide a candidate twice on one message and
    // count its hit twice.
    std::sort(anchors.begin(), anchors.end());  // a word that comes twice is one anchor
    anchors.erase(std::unique(anchors.begin(), anchors.end()), anchors.end());
    return anchors;
}

}  // namespace

// Each key appears once per message however often its word does, so the counts made from it are
// numbers of messages, not of occurrences.
std::vector<std::string> ProposedBy(const LabelledMail& message) {
    std::vector<std::string> keys;
    ProposeSubject(message.subject, keys);
    ProposeSender(message.sender, keys);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Works in two passes over the mail, first proposing and then deciding, and returns the candidates
// together with the numbers of those that hold on each message. Both passes report their progress,
// starting with message 0.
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
        // These counts can be too low, since the counter may have forgotten a key for a while.
        if (count >= limits.minSupport) {
            kept.emplace_back(key, count);
        }
    }
    // Most supported first, then by key, so that the same mail always gives the same candidates.
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        // The tie on the key matters because an unordered map gives its entries in no fixed order,
        // which would otherwise decide who survives the cut.
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (kept.size() > limits.maxCandidates) {
        kept.resize(limits.maxCandidates);
    }
    // After the cut the order is by key alone, which puts sender rules, under R, before subject
    // rules, under S.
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
    // For each message, the numbers of the candidates that hold on it.
    std::vector<std::vector<uint32_t>> hits(total);
    // Hashes of the sender domains seen per candidate; only the first spamDomains entries of each
    // array are in use.
    std::vector<std::array<size_t, kDomainsCounted>> domainsSeen(candidates.size());
    for (size_t i = 0; i < total; ++i) {
        const LabelledMail& message = corpus.mail[i];
        const PreparedSubject subject = PrepareSubject(message.subject);
        const PreparedSender sender = PrepareSender(message.sender);
        const SenderParts parts = sender.Parts();
        const std::string_view registered = RegisteredDomain(sender.upperDomain);
        // Mail from hosts of one registered domain counts as one domain; a domain without a
        // registered part is taken whole.
        const size_t domain =
            std::hash<std::string_view>()(registered.empty() ? std::string_view(sender.upperDomain) : registered);
        const auto decide = [&](uint32_t c) {
            Candidate& candidate = candidates[c];
            const int32_t value = candidate.file == RuleFile::Subject
                                      ? SubjectRuleValue(candidate.subject, subject.text, subject.upper)
                                      : SenderRuleValue(candidate.sender, parts);
            // Candidates carry one point, so a value above 0 means that the rule holds.
            if (value <= 0) {
                return;
            }
            hits[i].push_back(c);
            ++(message.spam ? candidate.spamHits : candidate.hamHits);
            auto& seen = domainsSeen[c];
            // Only spam adds a domain, each one once and at most kDomainsCounted of them: spam
            // from domains A, A and B leaves spamDomains at 2.
            if (message.spam && candidate.spamDomains < kDomainsCounted &&
                std::find(seen.begin(), seen.begin() + candidate.spamDomains, domain) ==
                    seen.begin() + candidate.spamDomains) {
                seen[candidate.spamDomains++] = domain;
            }
        };
        for (uint32_t c : unanchored) {
            decide(c);
        }
        // Each candidate has at most one anchor and the anchors here are distinct, so none is
        // decided twice on a message.
        for (const std::string& anchor : AnchorsOf(subject.upper, sender)) {
            if (const auto found = anchored.find(anchor); found != anchored.end()) {
                for (uint32_t c : found->second) {
                    decide(c);
                }
            }
        }
        // Anchored candidates arrive in the order of the anchors, so the numbers are put back into
        // ascending order.
        std::sort(hits[i].begin(), hits[i].end());
        if (progress && i % kProgressEvery == 0) {
            progress("deciding candidates", i, total);
        }
    }

    // Drop the candidates that hold on too few messages, renumbering the hits.
    std::vector<uint32_t> renumbered(candidates.size(), UINT32_MAX);
    std::vector<Candidate> supported;
    for (uint32_t c = 0; c < candidates.size(); ++c) {
        // Support is measured again on real hits, which can differ from the number of messages
        // that proposed the rule.
        if (candidates[c].spamHits + candidates[c].hamHits >= limits.minSupport) {
            // If candidate 1 of 0, 1 and 2 is dropped, 2 becomes 1 and a message's hits 0, 1, 2
            // become 0, 1. Numbers keep their order, so the hit lists stay sorted.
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
    return {std::move(supported), std::move(hits)};
}

}  // namespace tarvisk::host
