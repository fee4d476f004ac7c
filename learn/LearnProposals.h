// The rules one message proposes to the learner, from its subject and its sender alone, in forms
// the rule format can express: subject words (with case when they are in capitals), two-word
// phrases, runs of 4 and 5 bytes, the leading tag or word, a few signs, an ending "!", all-capitals
// and blank subjects; sender domains, registered domains with their subdomains, top-level domains,
// words and shapes of the user and domain parts, runs of 3 and 4 bytes of the user part, and
// user-and-domain pairs. No word that is a number is proposed: dates and counts do not carry to
// other mail (a run of bytes may hold digits; the fit weighs it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "learn/LearnCorpus.h"

namespace tarvisk::learn {

// The rules a message proposes, each as "S" and a subject line or "R" and a sender line, with
// points 1, or as kRegisteredDomainKey and the sender line Equals on a registered domain, which
// stands for that line and EndsWith the dot and the domain (its subdomains); sorted and without
// repeats.
inline constexpr char kRegisteredDomainKey = 'P';
std::vector<std::string> ProposedBy(const LabelledMail& message);

// The registered domain of an upper-cased domain: its last two labels, or three under a country's
// second-level label (EXAMPLE.CO.UK); empty for a domain of one label.
std::string_view RegisteredDomain(std::string_view domain);

// The group of an upper-cased sender domain, for telling senders apart: its registered domain, or
// the whole domain when it has none to speak of.
std::string_view SenderGroup(std::string_view domain);

// Where a word stands in a text: [begin, end).
struct WordSpan {
    size_t begin;
    size_t end;
};

// The runs of bytes between word delimiters, as ContainsWord sees words.
std::vector<WordSpan> Words(std::string_view text);

}  // namespace tarvisk::learn
