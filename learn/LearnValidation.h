// The ways of holding mail out to judge rules on mail they were not fitted on. Folds by message
// are the plain kind, but they flatter: the same senders and the same weeks are on both sides, and
// a user's new mail comes from later weeks and other senders. Folds by sender domain keep all the
// mail of one registered domain on one side, and the later-mail split fits on the earlier mail and
// scores the later.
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

// Splits the messages into folds, spam and ham dealt out separately so that every fold holds its
// share of both; the same corpus always gives the same folds.
std::vector<std::vector<uint32_t>> MakeFolds(const LearnCorpus& corpus, size_t folds, uint32_t seed);

// Splits the messages into folds so that all the mail of one registered sender domain (its
// SenderGroup), spam and ham alike, is in one fold; the domains are dealt out largest first, each
// to the fold that holds the least mail so far (by its shares of all spam and of all ham), so that
// the folds stay near even.
std::vector<std::vector<uint32_t>> MakeDomainFolds(const LearnCorpus& corpus, size_t folds);

// Whether one of folds holds more than half of all the spam or of all the ham: as when most of a
// user's ham comes from one domain. Such folds judge rules by fitting them without most of one kind.
bool Lopsided(const LearnCorpus& corpus, const std::vector<std::vector<uint32_t>>& folds);

// Each fold scored by the mail of the other folds.
std::vector<Split> CrossSplits(const std::vector<std::vector<uint32_t>>& folds);

// The earlier mail by date to fit on and the later laterShare of it to score, spam and ham each
// cut at their own date so that both sides hold both; mail without a date counts as earliest.
Split LaterMailSplit(const LearnCorpus& corpus, double laterShare);

}  // namespace tarvisk::learn
