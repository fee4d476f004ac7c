/*
 * Counts the spam afresh on each call and lists message indexes from 0; an empty corpus gives zero
 * and an empty list.
 */
#include "learn/LearnCorpus.h"

#include <algorithm>
#include <numeric>

namespace tarvisk::learn {

size_t LearnCorpus::SpamCount() const {
    return static_cast<size_t>(std::count_if(mail.begin(), mail.end(), [](const LabelledMail& m) { return m.spam; }));
}

std::vector<uint32_t> LearnCorpus::All() const {
    std::vector<uint32_t> all(mail.size());
    std::iota(all.begin(), all.end(), 0U);
    return all;
}

}  // namespace tarvisk::learn
