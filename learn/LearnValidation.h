// The ways of holding mail out to judge rules on mail they were not fitted on: folds, and the
// later-mail split, which fits on the earlier mail and scores the later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "learn/LearnCorpus.h"

namespace tarvisk::learn {

// Mail to fit on and mail to score.
struct Split {
    std::vector<uint32_t> train;
    std::vector<uint32_t> test;
};

// A deterministic shuffle, the same on every platform.
void Shuffle(std::vector<uint32_t>& items, uint32_t seed);

// Splits the messages into folds: the spam grouped by its sender's registered domain (SenderGroup),
// all of a group in one fold, the largest group first, each to the fold with the fewest spam so far;
// the ham dealt out by message, shuffled. A spammer's next mail comes from domains not seen before,
// so a rule about one spammer's domain is judged on the spam of others; a user's correspondents write
// again, so an allow-list of the senders of the user's ham is judged on their other messages. The
// same corpus always gives the same folds.
std::vector<std::vector<uint32_t>> MakeFolds(const LearnCorpus& corpus, size_t folds, uint32_t seed);

// Each fold scored by the mail of the other folds.
std::vector<Split> CrossSplits(const std::vector<std::vector<uint32_t>>& folds);

// The earlier mail by date to fit on and the later laterShare of it to score, spam and ham each
// cut at their own date so that both sides hold both; mail without a date counts as earliest.
Split LaterMailSplit(const LearnCorpus& corpus, double laterShare);

// Of the ham to score in split, how much comes from a sender address, or a registered sender
// domain, that the ham to fit on has too: how far an allow-list carries forward.
struct Recurrence {
    size_t ham = 0;
    size_t sameAddress = 0;
    size_t sameDomain = 0;
};
Recurrence HamRecurrence(const LearnCorpus& corpus, const Split& split);

}  // namespace tarvisk::learn
