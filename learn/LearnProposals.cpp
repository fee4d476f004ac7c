#include "learn/LearnProposals.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"
#include "scoring/uFunciones.h"

namespace tarvisk::learn {

namespace {

constexpr size_t kMinWordLength = 2;
// Also the least length of the words proposed from the user and domain of a sender.
constexpr size_t kMinCapitalsWordLength = 3;
// Holds for words, phrases and prefixes; each part of a sender may be twice as long.
constexpr size_t kMaxPatternLength = 40;

// Signs that spam leans on; each is proposed as a Contains rule when the subject holds it. Long
// runs of blanks are where bulk mailers pad a subject before the number they track it by.
constexpr std::array<std::string_view, 13> kSubjectSigns = {"!", "!!", "!!!", "$",  "$$$",  "%",       "...",
                                                            "*", "?",  "#",   "  ", "    ", "        "};

// Second-level labels under which a country's registered domains sit (example.co.uk).
constexpr std::array<std::string_view, 10> kSecondLevelLabels = {"CO",  "COM", "NET", "ORG", "AC",
                                                                 "GOV", "EDU", "NE",  "OR",  "GO"};

}  // namespace

// The loop runs one step past the end so that the last word is closed like the others.
// IsWordBoundary counts positions from 1, hence the + 1. "BUY NOW" gives [0,3) and [4,7);
// delimiters in a row give no empty words.
std::vector<WordSpan> Words(std::string_view text) {
    std::vector<WordSpan> words;
    size_t begin = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || IsWordBoundary(text, static_cast<int64_t>(i) + 1)) {
            if (i > begin) {
                words.push_back({begin, i});
            }
            begin = i + 1;
        }
    }
    return words;
}

namespace {

// Only the ASCII letters count, so bytes of accented or other letters are neither letters nor
// small letters here.
bool HasLetter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool HasSmallLetter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Words worth a rule: long enough, not a number (dates and counts do not carry to other mail).
bool Proposable(std::string_view word, size_t minLength) {
    // FieldSeparator is refused because the word becomes one field of a rule line, which it would
    // split.
    return word.size() >= minLength && word.size() <= kMaxPatternLength && !IsAllDigits(word) &&
           word.find(FieldSeparator) == std::string_view::npos;
}

// Whether a run of bytes can stand as a pattern: no separator, and no line end, which a rule line
// cannot hold.
bool WritableRun(std::string_view run) {
    return run.find(FieldSeparator) == std::string_view::npos && run.find('\n') == std::string_view::npos &&
           run.find('\r') == std::string_view::npos;
}

// The lengths of the runs of bytes proposed from the subject and from the sender's user part.
constexpr std::array<size_t, 2> kSubjectRuns = {4, 5};
constexpr std::array<size_t, 2> kUserRuns = {3, 4};

// Adds key(run) for every run of text of each of lengths that can be written.
template <class Key>
void AddRuns(std::string_view text, const std::array<size_t, 2>& lengths, std::vector<std::string>& out, Key key) {
    for (size_t length : lengths) {
        for (size_t at = 0; at + length <= text.size(); ++at) {
            const std::string_view run = text.substr(at, length);
            if (WritableRun(run)) {
                out.push_back(key(run));
            }
        }
    }
}

std::string SubjectKey(int32_t condition, std::string_view pattern, bool caseMatters) {
    return "S" + FormatSubjectLine(condition, pattern, caseMatters, "1");
}

std::string SenderKey(int32_t userCondition, std::string_view user, int32_t domainCondition, std::string_view domain) {
    return "R" + FormatSenderLine(userCondition, user, domainCondition, domain, false, "1");
}

void ProposeSubject(std::string_view subject, std::vector<std::string>& out) {
    const std::string upper = UpperCase(subject);
    if (subject.empty()) {
        out.push_back(SubjectKey(kSubjectIsBlank, "", false));
        return;
    }
    if (!HasSmallLetter(subject)) {
        out.push_back(SubjectKey(kSubjectIsUpperCase, "", false));
    }
    const std::vector<WordSpan> words = Words(upper);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = std::string_view(upper).substr(words[i].begin, words[i].end - words[i].begin);
        if (Proposable(word, kMinWordLength)) {
            out.push_back(SubjectKey(kSubjectContainsWord, word, false));
        }
        const std::string_view raw = subject.substr(words[i].begin, words[i].end - words[i].begin);
        if (Proposable(raw, kMinCapitalsWordLength) && HasLetter(raw) && !HasSmallLetter(raw)) {
            out.push_back(SubjectKey(kSubjectContainsWord, raw, true));
        }
        if (i + 1 < words.size() && words[i + 1].begin == words[i].end + 1 && upper[words[i].end] == ' ') {
            const std::string_view phrase =
                std::string_view(upper).substr(words[i].begin, words[i + 1].end - words[i].begin);
            if (phrase.size() <= kMaxPatternLength && !IsAllDigits(word) &&
                phrase.find(FieldSeparator) == std::string_view::npos) {
                out.push_back(SubjectKey(kSubjectContains, phrase, false));
            }
        }
    }
    // The leading tag or first word with the sign that closes it: "[LIST]", "RE:", "ADV:".
    if (!words.empty()) {
        size_t end = words.front().end;
        if (end < upper.size() && upper[end] != ' ') {
            ++end;
        }
        const std::string_view prefix = std::string_view(upper).substr(0, end);
        if (prefix.size() <= kMaxPatternLength && prefix.find(FieldSeparator) == std::string_view::npos) {
            out.push_back(SubjectKey(kSubjectStartsWith, prefix, false));
        }
    }
    for (std::string_view sign : kSubjectSigns) {
        if (subject.find(sign) != std::string_view::npos) {
            out.push_back(SubjectKey(kSubjectContains, sign, false));
        }
    }
    if (subject.back() == '!') {
        out.push_back(SubjectKey(kSubjectEndsWith, "!", false));
    }
    // Every run of 4 and 5 bytes: what words padded with random tags ("Do you owe money? [1njps]")
    // and split words ("V1AGRA", "mort-gage") still share with other spam.
    AddRuns(upper, kSubjectRuns, out, [](std::string_view run) { return SubjectKey(kSubjectContains, run, false); });
}

// Labels that name a kind of domain rather than anyone's: generic top-level domains, and those
// that stand second under a country's (CO.UK).
constexpr std::array<std::string_view, 3> kGenericLabels = {"BIZ", "INFO", "MIL"};

bool IsDomainKindLabel(std::string_view label) {
    return std::find(kSecondLevelLabels.begin(), kSecondLevelLabels.end(), label) != kSecondLevelLabels.end() ||
           std::find(kGenericLabels.begin(), kGenericLabels.end(), label) != kGenericLabels.end();
}

}  // namespace

// MAIL.SHOP.COM gives SHOP.COM and MAIL.EXAMPLE.CO.UK gives EXAMPLE.CO.UK. The labels are compared
// in capitals, so a domain in small letters would miss the second case.
std::string_view RegisteredDomain(std::string_view domain) {
    const size_t last = domain.rfind('.');
    // With no dot, or with the last dot at either end of the text (".COM", "SHOP."), there is no
    // pair of labels to name.
    if (last == std::string_view::npos || last == 0 || last + 1 == domain.size()) {
        return {};
    }
    size_t start = domain.rfind('.', last - 1);
    start = start == std::string_view::npos ? 0 : start + 1;
    const std::string_view second = domain.substr(start, last - start);
    const bool countryCode = domain.size() - last - 1 == 2;
    // start > 1 means that text stands before the second-level label, so start - 2 is a valid
    // place to search back from, just ahead of the dot. A bare CO.UK has nothing there and is
    // returned whole.
    if (countryCode && start > 1 &&
        std::find(kSecondLevelLabels.begin(), kSecondLevelLabels.end(), second) != kSecondLevelLabels.end()) {
        const size_t before = domain.rfind('.', start - 2);
        start = before == std::string_view::npos ? 0 : before + 1;
    }
    return domain.substr(start);
}

// LOCALHOST is thus a group of its own, and senders without a domain share the empty group.
std::string_view SenderGroup(std::string_view domain) {
    const std::string_view registered = RegisteredDomain(domain);
    return registered.empty() ? domain : registered;
}

namespace {

void ProposeSender(std::string_view sender, std::vector<std::string>& out) {
    const PreparedSender parts = PrepareSender(sender);
    const std::string_view user = parts.upperUser;
    const std::string_view domain = parts.upperDomain;
    if (domain.find(FieldSeparator) != std::string_view::npos || user.find(FieldSeparator) != std::string_view::npos ||
        domain.size() > 2 * kMaxPatternLength || user.size() > 2 * kMaxPatternLength) {
        return;
    }
    if (!domain.empty()) {
        // A domain rule ends at a dot: EndsWith "SHOP.COM" would hold on WORKSHOP.COM too. So a
        // registered domain is named by Equals, its subdomains by EndsWith with the dot before it.
        // The registered domain with its subdomains is one candidate, written as two lines; a
        // domain that is itself registered has its Equals line there.
        const std::string_view registered = RegisteredDomain(domain);
        if (registered != domain) {
            out.push_back(SenderKey(kSenderNoCondition, "", kSenderEquals, domain));
        }
        if (!registered.empty()) {
            out.push_back(kRegisteredDomainKey + SenderKey(kSenderNoCondition, "", kSenderEquals, registered).substr(1));
            out.push_back(SenderKey(kSenderNoCondition, "", kSenderEndsWith, domain.substr(domain.rfind('.'))));
        }
        // The words of a domain, but not the labels that name a kind of domain (COM, ORG, CO):
        // ContainsWord "ORG" is the top-level domain again under another name.
        for (const WordSpan& word : Words(domain)) {
            const std::string_view text = domain.substr(word.begin, word.end - word.begin);
            if (Proposable(text, kMinCapitalsWordLength) && word.end != domain.size() && !IsDomainKindLabel(text)) {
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
    for (const WordSpan& word : Words(user)) {
        const std::string_view text = user.substr(word.begin, word.end - word.begin);
        if (Proposable(text, kMinCapitalsWordLength)) {
            out.push_back(SenderKey(kSenderContainsWord, text, kSenderNoCondition, ""));
        }
    }
    AddRuns(user, kUserRuns, out,
            [](std::string_view run) { return SenderKey(kSenderContains, run, kSenderNoCondition, ""); });
    if (!domain.empty()) {
        out.push_back(SenderKey(kSenderEquals, user, kSenderEquals, domain));
    }
}

}  // namespace

std::vector<std::string> ProposedBy(const LabelledMail& message) {
    std::vector<std::string> keys;
    ProposeSubject(message.subject, keys);
    ProposeSender(message.sender, keys);
    // std::unique drops only neighbouring repeats, such as those of a word used twice, so the sort
    // must come first. Sender keys ("R") end up ahead of subject keys ("S").
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

}  // namespace tarvisk::learn
