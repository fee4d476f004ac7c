/*
 * Divides the corpus, as message indices, into parts to fit on and parts to judge on. MakeFolds
 * and MakeDomainFolds deal the mail into folds, at random or by sender group; Lopsided tells
 * whether a fold holds too much of one kind, and CrossSplits turns folds into train and test
 * pairs. LaterMailSplit makes a single pair by date instead.
 */
#include "learn/LearnValidation.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "learn/LearnProposals.h"
#include "scoring/uCheck.h"

namespace tarvisk::learn {

// Works from the end, swapping each place with a random one at or before it. Counting down to 1
// leaves empty and single-item lists alone.
void Shuffle(std::vector<uint32_t>& items, uint32_t seed) {
    std::mt19937 random(seed);  // its output is fixed by the standard; the library's shuffle is not
    for (size_t i = items.size(); i > 1; --i) {
        const size_t j = random() % i;
        std::swap(items[i - 1], items[j]);
    }
}

// Spam and ham are shuffled and dealt separately, so that each fold gets nearly the same share of
// both.
std::vector<std::vector<uint32_t>> MakeFolds(const LearnCorpus& corpus, size_t folds, uint32_t seed) {
    std::vector<uint32_t> spam;
    std::vector<uint32_t> ham;
    for (uint32_t m = 0; m < corpus.mail.size(); ++m) {
        (corpus.mail[m].spam ? spam : ham).push_back(m);
    }
    Shuffle(spam, seed);
    Shuffle(ham, seed + 1);
    // At least two folds, since with one there would be no other mail to train on.
    std::vector<std::vector<uint32_t>> result(std::max<size_t>(folds, 2));
    size_t next = 0;
    for (const std::vector<uint32_t>* group : {&spam, &ham}) {
        for (uint32_t m : *group) {
            // The count runs on from spam into ham, which evens out the sizes: 5 spam and 4 ham in
            // 3 folds give 3 messages each.
            result[next++ % result.size()].push_back(m);
        }
    }
    return result;
}

std::vector<std::vector<uint32_t>> MakeDomainFolds(const LearnCorpus& corpus, size_t folds) {
    struct Group {
        std::vector<uint32_t> messages;
        size_t spam = 0;
    };
    std::map<std::string, Group> groups;  // ordered, so that the same mail gives the same folds
    for (uint32_t m = 0; m < corpus.mail.size(); ++m) {
        // Messages with the same sender group stay together, so a group is never split between
        // train and test.
        Group& group = groups[std::string(SenderGroup(PrepareSender(corpus.mail[m].sender).upperDomain))];
        group.messages.push_back(m);
        group.spam += corpus.mail[m].spam ? 1u : 0u;
    }
    std::vector<const Group*> order;
    for (const auto& entry : groups) {
        order.push_back(&entry.second);
    }
    // The largest groups are placed first, while the smaller ones can still even out the loads;
    // equal sizes keep the map's key order.
    std::stable_sort(order.begin(), order.end(),
                     [](const Group* a, const Group* b) { return a->messages.size() > b->messages.size(); });

    // At least 1, so that a corpus without spam or without ham does not divide by zero.
    const double spamTotal = std::max<double>(static_cast<double>(corpus.SpamCount()), 1);
    const double hamTotal = std::max<double>(static_cast<double>(corpus.HamCount()), 1);
    std::vector<std::vector<uint32_t>> result(std::max<size_t>(folds, 2));
    std::vector<double> load(result.size(), 0.0);  // the fold's shares of all spam and of all ham, summed
    for (const Group* group : order) {
        const double spamShare = static_cast<double>(group->spam) / spamTotal;
        const double hamShare = static_cast<double>(group->messages.size() - group->spam) / hamTotal;
        // The least loaded fold takes the group, the first of them on a tie. Of 100 spam and 50
        // ham, a group with 10 spam and 5 ham adds 0.1 + 0.1 = 0.2.
        const size_t fold = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        load[fold] += spamShare + hamShare;
        result[fold].insert(result[fold].end(), group->messages.begin(), group->messages.end());
    }
    for (std::vector<uint32_t>& fold : result) {
        std::sort(fold.begin(), fold.end());
    }
    return result;
}

// True when a fold holds more than half of all spam or of all ham. Of 10 spam, 6 in one fold is
// lopsided and 5 is not.
bool Lopsided(const LearnCorpus& corpus, const std::vector<std::vector<uint32_t>>& folds) {
    const size_t spam = corpus.SpamCount();
    const size_t ham = corpus.HamCount();
    return std::any_of(folds.begin(), folds.end(), [&](const std::vector<uint32_t>& fold) {
        const auto foldSpam = static_cast<size_t>(
            std::count_if(fold.begin(), fold.end(), [&](uint32_t m) { return corpus.mail[m].spam; }));
        return 2 * foldSpam > spam || 2 * (fold.size() - foldSpam) > ham;
    });
}

// Each fold is the test part once, with the others joined as its train part.
std::vector<Split> CrossSplits(const std::vector<std::vector<uint32_t>>& folds) {
    std::vector<Split> splits(folds.size());
    for (size_t f = 0; f < folds.size(); ++f) {
        splits[f].test = folds[f];
        for (size_t g = 0; g < folds.size(); ++g) {
            if (g != f) {
                splits[f].train.insert(splits[f].train.end(), folds[g].begin(), folds[g].end());
            }
        }
    }
    return splits;
}

// The cut is made within spam and within ham separately, so both kinds have their latest mail in
// test.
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
        // Rounded down: a share of 0.25 of 10 messages holds out 2. A share above 1 is limited to
        // the whole kind on the next line.
        const auto later = static_cast<size_t>(laterShare * static_cast<double>(kind.size()));
        const auto cut = kind.end() - static_cast<std::ptrdiff_t>(std::min(later, kind.size()));
        split.train.insert(split.train.end(), kind.begin(), cut);
        split.test.insert(split.test.end(), cut, kind.end());
    }
    return split;
}

}  // namespace tarvisk::learn
