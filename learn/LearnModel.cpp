/*
 * Counts the mail each candidate rule holds on, turns the counts into log-ratio weights and picks
 * the few worth proposing. The steps run in that order, CountEvidence, FitWeights, KeepBest, and
 * pass vectors indexed by a candidate's place in table.candidates. A weight of 0 stands for "not
 * used" throughout. KeepBest ranks lowering and raising candidates apart and takes them greedily,
 * strongest first, asking SameHits how far each repeats those already kept.
 */
#include "learn/LearnModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tarvisk::learn {

Evidence CountEvidence(const LearnCorpus& corpus, const CandidateTable& table, const std::vector<uint32_t>& train) {
    const size_t count = table.candidates.size();
    Evidence evidence;
    evidence.spamHits.assign(count, 0);
    evidence.hamHits.assign(count, 0);
    evidence.spamDomains.assign(count, 0);
    evidence.messages = train;
    // The distinct sender groups of each candidate's spam; only the first spamDomains[c] entries
    // are filled, so the search below stops there. Counting ends at kDomainsCounted, so a count at
    // that cap means that many or more.
    std::vector<std::array<uint32_t, kDomainsCounted>> seen(count);
    for (uint32_t m : train) {
        const bool isSpam = corpus.mail[m].spam;
        (isSpam ? evidence.spam : evidence.ham) += 1;
        for (uint32_t c : table.hits[m]) {
            ++(isSpam ? evidence.spamHits : evidence.hamHits)[c];
            uint32_t& domains = evidence.spamDomains[c];
            const uint32_t group = table.senderGroups[m];
            if (isSpam && domains < kDomainsCounted &&
                std::find(seen[c].begin(), seen[c].begin() + domains, group) == seen[c].begin() + domains) {
                seen[c][domains++] = group;
            }
        }
    }
    return evidence;
}

std::vector<double> FitWeights(const Evidence& evidence, const ModelSettings& settings) {
    const size_t count = evidence.spamHits.size();
    const double spam = evidence.spam;
    const double ham = evidence.ham;
    std::vector<double> weights(count, 0.0);
    for (size_t c = 0; c < count; ++c) {
        const double spamHits = evidence.spamHits[c];
        const double hamHits = evidence.hamHits[c];
        // Too little evidence leaves the weight at 0, which KeepBest takes neither as raising nor
        // as lowering.
        if (spamHits + hamHits < settings.minSupport) {
            continue;
        }
        const double a = settings.smoothing;
        const double b = settings.smoothing * settings.hamSmoothing;
        // With a = b = 1 and 100 messages of each kind, 9 spam hits and no ham hits give
        // log(10/102) - log(1/102), about 2.30; hamSmoothing 2 brings that down to about 1.63.
        // Positive smoothing also keeps a count of 0 from reaching the logarithm.
        weights[c] = std::log((spamHits + a) / (spam + 2 * a)) - std::log((hamHits + b) / (ham + 2 * b));
    }
    return weights;
}

namespace {

// Tells, for candidates taken one at a time, how much of their mail the candidates already kept
// hold on.
class SameHits {
  public:
    SameHits(const CandidateTable& table, const Evidence& evidence, const std::vector<bool>& eligible)
        : table_(table),
          evidence_(evidence),
          messagesOf_(table.candidates.size()),
          kept_(table.candidates.size(), 0),
          shared_(table.candidates.size(), 0) {
        // Turns table.hits around, from candidates per message to messages per candidate, over the
        // evidence's messages only, so mail held out of it has no say in the overlaps.
        for (uint32_t m : evidence.messages) {
            for (uint32_t c : table.hits[m]) {
                if (eligible[c]) {
                    messagesOf_[c].push_back(m);
                }
            }
        }
    }

    struct Overlap {
        bool twin = false;   // a kept candidate shares twinShare of the messages either holds on
        double covered = 0;  // the largest share of c's messages that one kept candidate of sign holds on
    };

    // Counts in shared_ how many of c's messages each kept candidate holds on, and lists in
    // touched_ those it met, so that only they need visiting and resetting. c must be an eligible
    // candidate, since the others have no messages listed.
    Overlap Compare(uint32_t c, int sign, double twinShare) {
        touched_.clear();
        for (uint32_t m : messagesOf_[c]) {
            for (uint32_t d : table_.hits[m]) {
                if (kept_[d] != 0 && shared_[d]++ == 0) {
                    touched_.push_back(d);
                }
            }
        }
        Overlap overlap;
        const double hits = Hits(c);
        for (uint32_t d : touched_) {
            const double both = shared_[d];
            // The bracket is the number of messages either holds on. At twinShare 0.9, candidates
            // with 10 and 11 messages sharing 10 are twins (10 against 9.9); two with 10 each
            // sharing 9 are not (9 against 9.9). The sign plays no part here.
            overlap.twin = overlap.twin || both >= twinShare * (hits + Hits(d) - both);
            if (kept_[d] == sign) {
                overlap.covered = std::max(overlap.covered, both / hits);
            }
            // shared_ must be all zero again before the next call, which relies on that to tell a
            // first meeting.
            shared_[d] = 0;
        }
        return overlap;
    }

    void Keep(uint32_t c, int sign) { kept_[c] = static_cast<int8_t>(sign); }

  private:
    double Hits(uint32_t c) const { return evidence_.spamHits[c] + evidence_.hamHits[c]; }

    const CandidateTable& table_;
    const Evidence& evidence_;
    std::vector<std::vector<uint32_t>> messagesOf_;
    std::vector<int8_t> kept_;  // the sign of a kept candidate's weight; 0 when not kept
    std::vector<uint32_t> shared_;
    std::vector<uint32_t> touched_;
};

}  // namespace

// The pattern must open with a dot and hold no other: ".ORG" passes, ".CO.UK" does not.
bool IsTopLevelDomainRule(const Candidate& candidate) {
    const TSenderFormat& rule = candidate.sender;
    return candidate.file == RuleFile::Sender && rule.UserCondition == kSenderNoCondition &&
           rule.DomainCondition == kSenderEndsWith && rule.DomainPattern.starts_with('.') &&
           rule.DomainPattern.find('.', 1) == std::string::npos;
}

std::vector<double> KeepBest(const CandidateTable& table,
                             const Evidence& evidence,
                             std::vector<double> weights,
                             size_t maxRules,
                             uint32_t minSpamDomains,
                             const KeepGates& gates) {
    // Scores are stored negative so that an ascending sort puts the strongest first, with ties
    // going to the lower index. Weight 2 on 100 messages (20) goes ahead of weight 3 on 25 (15).
    std::vector<std::pair<double, uint32_t>> raising;
    std::vector<std::pair<double, uint32_t>> lowering;
    std::vector<bool> eligible(table.candidates.size(), false);
    for (uint32_t c = 0; c < table.candidates.size(); ++c) {
        if (weights[c] > 0 && evidence.spamDomains[c] >= minSpamDomains) {
            raising.emplace_back(-weights[c] * std::sqrt(static_cast<double>(evidence.spamHits[c])), c);
            eligible[c] = true;
        } else if (weights[c] < 0 && evidence.spamDomains[c] <= gates.maxLoweringSpamDomains &&
                   !IsTopLevelDomainRule(table.candidates[c])) {
            lowering.emplace_back(weights[c] * std::sqrt(static_cast<double>(evidence.hamHits[c])), c);
            eligible[c] = true;
        }
    }
    std::sort(raising.begin(), raising.end());
    std::sort(lowering.begin(), lowering.end());
    SameHits same(table, evidence, eligible);
    std::vector<bool> kept(table.candidates.size(), false);
    // A twin is passed over without using up a place. The discount comes after ranking and does
    // not change the order: weight 2.0, half covered, at overlapDiscount 0.5 becomes 1.5.
    const auto take = [&](const std::vector<std::pair<double, uint32_t>>& ranked, int sign, size_t places) {
        size_t taken = 0;
        for (size_t i = 0; i < ranked.size() && taken < places; ++i) {
            const uint32_t c = ranked[i].second;
            const SameHits::Overlap overlap = same.Compare(c, sign, gates.sameHits);
            if (!overlap.twin) {
                same.Keep(c, sign);
                kept[c] = true;
                weights[c] *= 1 - gates.overlapDiscount * overlap.covered;
                ++taken;
            }
        }
        return taken;
    };
    // Lowering candidates go first, and the places they leave unused pass to the raising ones: of
    // 10 places they may take 2, and if they take 1, 9 remain. A raising twin of a kept lowering
    // candidate is dropped.
    const size_t lowered = take(lowering, -1, maxRules / 4);
    take(raising, 1, maxRules - lowered);
    for (size_t c = 0; c < weights.size(); ++c) {
        weights[c] = kept[c] ? weights[c] : 0.0;
    }
    return weights;
}

}  // namespace tarvisk::learn
