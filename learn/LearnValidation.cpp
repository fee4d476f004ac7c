/*
 * Messages are handled throughout as indices into corpus.mail, so the corpus must keep its order
 * while folds or splits are in use. MakeFolds deals the indices into disjoint folds, and
 * CrossSplits turns these into one train and test pair per fold. LaterMailSplit builds such a pair
 * straight from the dates, and HamRecurrence measures either sort of pair.
 */
#include "learn/LearnValidation.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "learn/LearnProposals.h"
#include "scoring/uCheck.h"

namespace tarvisk::learn {

void Shuffle(std::vector<uint32_t>& items, uint32_t seed) {
    std::mt19937 random(seed);  // its output is fixed by the standard; the library's shuffle is not
    for (size_t i = items.size(); i > 1; --i) {
        // A plain remainder, since the results of std::uniform_int_distribution may also differ
        // between libraries.
        const size_t j = random() % i;
        std::swap(items[i - 1], items[j]);
    }
}

std::vector<std::vector<uint32_t>> MakeFolds(const LearnCorpus& corpus, size_t folds, uint32_t seed) {
    std::map<std::string, std::vector<uint32_t>> groups;  // ordered, so that the same mail gives the same folds
    std::vector<uint32_t> ham;
    for (uint32_t m = 0; m < corpus.mail.size(); ++m) {
        if (corpus.mail[m].spam) {
            groups[std::string(SenderGroup(PrepareSender(corpus.mail[m].sender).upperDomain))].push_back(m);
        } else {
            ham.push_back(m);
        }
    }
    std::vector<const std::vector<uint32_t>*> order;
    for (const auto& entry : groups) {
        order.push_back(&entry.second);
    }
    // Stable, so groups of equal size stay in the map's key order and the folds come out the same
    // each time.
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->size() > b->size(); });

    // At least two folds: with a single one, CrossSplits would leave nothing to train on.
    std::vector<std::vector<uint32_t>> result(std::max<size_t>(folds, 2));
    std::vector<size_t> spam(result.size(), 0);
    for (const std::vector<uint32_t>* group : order) {
        // The first fold wins a tie. Groups of 5, 3, 2 and 2 over two folds go to folds 0, 1, 1
        // and 0, which leaves 7 and 5 spam.
        const size_t fold = static_cast<size_t>(std::min_element(spam.begin(), spam.end()) - spam.begin());
        spam[fold] += group->size();
        result[fold].insert(result[fold].end(), group->begin(), group->end());
    }
    Shuffle(ham, seed);
    for (size_t i = 0; i < ham.size(); ++i) {
        result[i % result.size()].push_back(ham[i]);
    }
    // Back to corpus order, so the shuffle decides only which fold a ham message is in, not its
    // place there.
    for (std::vector<uint32_t>& fold : result) {
        std::sort(fold.begin(), fold.end());
    }
    return result;
}

std::vector<Split> CrossSplits(const std::vector<std::vector<uint32_t>>& folds) {
    std::vector<Split> splits(folds.size());
    for (size_t f = 0; f < folds.size(); ++f) {
        splits[f].test = folds[f];
        for (size_t g = 0; g < folds.size(); ++g) {
            if (g != f) {
                // Train follows fold order and is not sorted: folds {0,3}, {1,4}, {2,5} give split
                // 1 the train {0,3,2,5}.
                splits[f].train.insert(splits[f].train.end(), folds[g].begin(), folds[g].end());
            }
        }
    }
    return splits;
}

Split LaterMailSplit(const LearnCorpus& corpus, double laterShare) {
    Split split;
    for (const bool spam : {true, false}) {
        std::vector<uint32_t> kind;
        for (uint32_t m = 0; m < corpus.mail.size(); ++m) {
            if (corpus.mail[m].spam == spam) {
                kind.push_back(m);
            }
        }
        std::stable_sort(kind.begin(), kind.end(),
                         [&](uint32_t a, uint32_t b) { return corpus.mail[a].date < corpus.mail[b].date; });
        // Rounded down: a share of 0.2 of 9 messages holds out 1. The share must not be negative;
        // one above 1 is held by the min below to all of the kind.
        const auto later = static_cast<size_t>(laterShare * static_cast<double>(kind.size()));
        const auto cut = kind.end() - static_cast<std::ptrdiff_t>(std::min(later, kind.size()));
        split.train.insert(split.train.end(), kind.begin(), cut);
        split.test.insert(split.test.end(), cut, kind.end());
    }
    return split;
}

}  // namespace tarvisk::learn

namespace tarvisk::learn {

Recurrence HamRecurrence(const LearnCorpus& corpus, const Split& split) {
    std::set<std::string> addresses;
    std::set<std::string> domains;
    for (uint32_t m : split.train) {
        if (!corpus.mail[m].spam) {
            const PreparedSender sender = PrepareSender(corpus.mail[m].sender);
            addresses.insert(sender.upperUser + "@" + sender.upperDomain);
            domains.insert(std::string(SenderGroup(sender.upperDomain)));
        }
    }
    Recurrence recurrence;
    for (uint32_t m : split.test) {
        if (!corpus.mail[m].spam) {
            const PreparedSender sender = PrepareSender(corpus.mail[m].sender);
            ++recurrence.ham;
            // A set's count is 0 or 1, so this adds up test messages, not distinct senders, and
            // repeated mail from one address counts each time.
            recurrence.sameAddress += addresses.count(sender.upperUser + "@" + sender.upperDomain);
            recurrence.sameDomain += domains.count(std::string(SenderGroup(sender.upperDomain)));
        }
    }
    return recurrence;
}

}  // namespace tarvisk::learn
