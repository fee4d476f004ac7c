// The learner's parts on small tables of mail: which rules a message proposes, how candidates are
// decided and counted, the stand-in walk against the real scorers, the rule sets and the folds.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "learn/LearnCandidates.h"
#include "learn/LearnMeasure.h"
#include "learn/LearnModel.h"
#include "learn/LearnProposals.h"
#include "learn/LearnReport.h"
#include "learn/LearnRuleSet.h"
#include "learn/LearnSearch.h"
#include "learn/LearnValidation.h"
#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"

namespace tarvisk::learn {
namespace {

std::string SubjectKey(int32_t condition, std::string_view pattern, bool caseMatters = false) {
    return "S" + FormatSubjectLine(condition, pattern, caseMatters, "1");
}

std::string SenderKey(int32_t user, std::string_view userPattern, int32_t domain, std::string_view domainPattern) {
    return "R" + FormatSenderLine(user, userPattern, domain, domainPattern, false, "1");
}

bool Proposes(const LabelledMail& message, const std::string& key) {
    const std::vector<std::string> keys = ProposedBy(message);
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

TEST(LearnCandidates, MessagesProposeRulesTheFormatExpresses) {
    struct Case {
        const char* subject;
        const char* sender;
        std::string key;
        bool proposed;
    };
    const Case cases[] = {
        {"Win a FREE cruise!!!", "a@b.com", SubjectKey(kSubjectContainsWord, "FREE"), true},
        {"Win a FREE cruise!!!", "a@b.com", SubjectKey(kSubjectContainsWord, "FREE", true),
         true},  // case is the signal
        {"Win a free cruise", "a@b.com", SubjectKey(kSubjectContainsWord, "FREE", true), false},
        {"Win a FREE cruise!!!", "a@b.com", SubjectKey(kSubjectContains, "WIN A"), true},
        {"Win a FREE cruise!!!", "a@b.com", SubjectKey(kSubjectContains, "!!!"), true},
        {"Win a FREE cruise!!!", "a@b.com", SubjectKey(kSubjectEndsWith, "!"), true},
        {"Cheap meds        8812", "a@b.com", SubjectKey(kSubjectContains, "    "), true},  // padding
        {"Cheap  meds", "a@b.com", SubjectKey(kSubjectContains, "    "), false},
        {"Win a FREE cruise!!!", "a@b.com", SubjectKey(kSubjectContainsWord, "A"), false},  // too short
        {"Offer 2002 only", "a@b.com", SubjectKey(kSubjectContainsWord, "2002"), false},    // numbers do not carry
        {"[dev] build broken", "a@b.com", SubjectKey(kSubjectStartsWith, "[DEV]"), true},
        {"Re: lunch", "a@b.com", SubjectKey(kSubjectStartsWith, "RE:"), true},
        {"ACT NOW", "a@b.com", SubjectKey(kSubjectIsUpperCase, ""), true},
        {"Act now", "a@b.com", SubjectKey(kSubjectIsUpperCase, ""), false},
        {"", "a@b.com", SubjectKey(kSubjectIsBlank, ""), true},
        {"x", "Ann <ann@mail.shop.co.uk>", SenderKey(kSenderNoCondition, "", kSenderEquals, "MAIL.SHOP.CO.UK"), true},
        {"x", "Ann <ann@mail.shop.co.uk>", SenderKey(kSenderNoCondition, "", kSenderEndsWith, ".SHOP.CO.UK"), true},
        {"x", "Ann <ann@mail.shop.co.uk>", SenderKey(kSenderNoCondition, "", kSenderEndsWith, "SHOP.CO.UK"),
         false},  // would hold on WORKSHOP.CO.UK
        {"x", "ann@shop.co.uk", SenderKey(kSenderNoCondition, "", kSenderEquals, "SHOP.CO.UK"), true},
        {"x", "ann@lists.org.uk", SenderKey(kSenderNoCondition, "", kSenderContainsWord, "ORG"),
         false},  // a kind of domain, not anyone's
        {"x", "ann@lists.org.uk", SenderKey(kSenderNoCondition, "", kSenderContainsWord, "LISTS"), true},
        {"x", "Ann <ann@mail.shop.co.uk>", SenderKey(kSenderNoCondition, "", kSenderEndsWith, ".UK"), true},
        {"x", "Ann <ann@mail.shop.co.uk>", SenderKey(kSenderEquals, "ANN", kSenderEquals, "MAIL.SHOP.CO.UK"), true},
        {"x", "ann@shop.com", SenderKey(kSenderNoCondition, "", kSenderEquals, "SHOP.COM"), true},
        {"x", "ann@shop.com", SenderKey(kSenderNoCondition, "", kSenderEndsWith, ".SHOP.COM"), false},
        {"x", "8812@cash.biz", SenderKey(kSenderIsNumeric, "", kSenderNoCondition, ""), true},
        {"x", "8812x@cash.biz", SenderKey(kSenderIsMostlyNumbers, "", kSenderNoCondition, ""), true},
        {"x", "8812x@cash.biz", SenderKey(kSenderStartsWithNumber, "", kSenderNoCondition, ""), true},
        {"x", "sales.team@cash.biz", SenderKey(kSenderContainsWord, "SALES", kSenderNoCondition, ""), true},
        {"x", "ann@news-letter.biz", SenderKey(kSenderNoCondition, "", kSenderContainsWord, "NEWS"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Proposes({c.subject, c.sender, true}, c.key), c.proposed)
            << c.subject << " / " << c.sender << ": " << c.key;
    }
}

LearnCorpus Corpus(const std::vector<std::pair<const char*, bool>>& subjects) {
    LearnCorpus corpus;
    for (const auto& [subject, spam] : subjects) {
        corpus.mail.push_back({subject, "someone@example.org", spam});
    }
    return corpus;
}

const Candidate* FindSubject(const CandidateTable& table, int32_t condition, std::string_view pattern) {
    for (const Candidate& c : table.candidates) {
        if (c.file == RuleFile::Subject && c.subject.Condition == condition && c.subject.Pattern == pattern &&
            !c.subject.CaseMatters) {
            return &c;
        }
    }
    return nullptr;
}

TEST(LearnCandidates, AreCountedAsThePlugInDecidesThemAndNeedSupport) {
    // "FREE" is proposed by all four, but ContainsWord looks at the first occurrence only, which in
    // the last subject is inside "FREEDOM": it holds on three.
    const LearnCorpus corpus = Corpus({{"free gift", true},
                                       {"free cash", true},
                                       {"free seats at dinner", false},
                                       {"freedom or free", false},
                                       {"rare", true}});
    const CandidateTable table = FindCandidates(corpus, {}, {}, {});
    const Candidate* free = FindSubject(table, kSubjectContainsWord, "FREE");
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->spamHits, 2u);
    EXPECT_EQ(free->hamHits, 1u);
    EXPECT_EQ(FindSubject(table, kSubjectContainsWord, "RARE"), nullptr);  // one message is too few
    ASSERT_EQ(table.hits.size(), corpus.mail.size());

    // A candidate that is already a rule is not proposed again.
    const CandidateTable without = FindCandidates(corpus, {}, {{kSubjectContainsWord, "FREE", false, 30}}, {});
    EXPECT_EQ(FindSubject(without, kSubjectContainsWord, "FREE"), nullptr);
}

TEST(LearnCandidates, ForgettingRareProposalsKeepsTheCommonOnes) {
    LearnCorpus corpus;
    for (int i = 0; i < 200; ++i) {
        corpus.mail.push_back(
            {"offer unique" + std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i * 7919),
             "x@example.org", i % 2 == 0});
    }
    CandidateLimits limits;
    limits.maxTracked = 64;
    const CandidateTable table = FindCandidates(corpus, limits, {}, {});
    const Candidate* offer = FindSubject(table, kSubjectContainsWord, "OFFER");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->spamHits + offer->hamHits, 200u);
}

// A rule about a domain holds on that domain and its subdomains, never on a longer name that only
// ends the same way: of all the sender rules the mail of shop.com and mail.shop.com makes, none
// holds on workshop.com or myshop.com but the top-level domain's.
TEST(LearnCandidates, DomainRulesEndAtADot) {
    LearnCorpus corpus;
    for (const char* sender : {"ann@shop.com", "bob@mail.shop.com", "cid@mail.shop.com", "dee@shop.com",
                               "eve@workshop.com", "fay@myshop.com", "gus@smtp.workshop.com"}) {
        corpus.mail.push_back({"s", sender, true});
    }
    CandidateLimits limits;
    limits.minSupport = 1;
    const CandidateTable table = FindCandidates(corpus, limits, {}, {});
    size_t shopRules = 0;
    for (size_t m = 0; m < 4; ++m) {
        for (uint32_t c : table.hits[m]) {
            const Candidate& candidate = table.candidates[c];
            if (candidate.file != RuleFile::Sender) {
                continue;
            }
            ++shopRules;
            for (size_t other = 4; other < corpus.mail.size(); ++other) {
                const auto& hits = table.hits[other];
                EXPECT_TRUE(!std::binary_search(hits.begin(), hits.end(), c) ||
                            candidate.sender.DomainPattern == ".COM")
                    << corpus.mail[other].sender << " by " << candidate.sender.DomainPattern;
            }
        }
    }
    EXPECT_GE(shopRules, 8u);  // Equals "SHOP.COM", EndsWith ".SHOP.COM", "MAIL.SHOP.COM", ...
}

// The key a candidate was proposed by, and the candidate a key makes.
std::string KeyOf(const Candidate& c) {
    if (c.file == RuleFile::Subject) {
        return "S" + FormatSubjectLine(c.subject.Condition, c.subject.Pattern, c.subject.CaseMatters, "1");
    }
    const TSenderFormat& r = c.sender;
    return "R" +
           FormatSenderLine(r.UserCondition, r.UserPattern, r.DomainCondition, r.DomainPattern, r.CaseMatters, "1");
}

Candidate CandidateOf(const std::string& key) {
    Candidate c;
    c.file = key.front() == 'S' ? RuleFile::Subject : RuleFile::Sender;
    const bool parsed = c.file == RuleFile::Subject ? ParseSubjectLine(key.substr(1), c.subject)
                                                    : ParseSenderLine(key.substr(1), c.sender);
    EXPECT_TRUE(parsed) << key;
    return c;
}

// Candidates are decided only on the messages that can hold them; that lookup must never pass over
// a message that the plug-in's conditions say a candidate holds on: a phrase inside longer words,
// a leading tag longer than what is looked up, a subject shorter than its rule, a domain that ends
// like another, case.
TEST(LearnCandidates, HoldOnEveryMessageThatThePlugInsConditionsSayTheyHoldOn) {
    LearnCorpus corpus;
    const std::pair<const char*, const char*> mail[] = {
        {"free money now", "ann@shop.com"},
        {"xfree moneyx", "bob@workshop.com"},
        {"FREE MONEY", "Cid <cid@mail.shop.com>"},
        {"[announce-list] free money", "dee@lists.verylongdomainname.co.uk"},
        {"[announce-list] hello", "eve@verylongdomainname.co.uk"},
        {"[announce] hi", "fay@x.co.uk"},
        {"Re: lunch", "gus@KR"},
        {"Re:", "hal@kr"},
        {"re", "ivy@"},
        {"Cheap meds        8812", "1234"},
        {"Cheap meds    77", "jo@cheap.biz"},
        {"", "ken@cheap.biz"},
        {"ab", "LEE@shop.com"},
    };
    for (const auto& [subject, sender] : mail) {
        corpus.mail.push_back({subject, sender, corpus.mail.size() % 2 == 0});
    }
    CandidateLimits limits;
    limits.minSupport = 1;
    const CandidateTable table = FindCandidates(corpus, limits, {}, {});
    std::map<std::string, uint32_t> numbers;
    for (uint32_t c = 0; c < table.candidates.size(); ++c) {
        numbers[KeyOf(table.candidates[c])] = c;
    }
    for (size_t m = 0; m < corpus.mail.size(); ++m) {
        const PreparedSubject subject = PrepareSubject(corpus.mail[m].subject);
        const PreparedSender sender = PrepareSender(corpus.mail[m].sender);
        const auto holds = [&](const Candidate& candidate) {
            return candidate.file == RuleFile::Subject
                       ? SubjectRuleValue(candidate.subject, subject.text, subject.upper) > 0
                       : SenderRuleValue(candidate.sender, sender.Parts()) > 0;
        };
        std::vector<uint32_t> expected;
        for (const std::string& key : ProposedBy(corpus.mail[m])) {
            ASSERT_TRUE(numbers.count(key) != 0 || !holds(CandidateOf(key))) << corpus.mail[m].subject << ": " << key;
        }
        for (uint32_t c = 0; c < table.candidates.size(); ++c) {
            if (holds(table.candidates[c])) {
                expected.push_back(c);
            }
        }
        EXPECT_EQ(table.hits[m], expected) << corpus.mail[m].subject << " / " << corpus.mail[m].sender;
    }
}

// WalkSum models the walk on values alone; the subject walk of ScoreMessage over rules that all
// hold, worth those values, is what it models.
TEST(LearnWalk, StopsAtTheLimitAfterTheRuleThatReachesIt) {
    const std::vector<std::pair<std::vector<int32_t>, int32_t>> cases = {
        {{}, 0},
        {{60, 50, 30}, 110},
        {{40, 60, 99}, 100},
        {{-20, 100, 30}, 110},
        {{99, -5, 2}, 96},
        {{-2147483647, -2147483647, 5}, -2147483643},  // held at the bottom, then 5 more
    };
    for (const auto& [values, sum] : cases) {
        std::vector<std::string> lines;
        for (const int32_t value : values) {
            lines.push_back(FormatSubjectLine(kSubjectIsBlank, "", false, std::to_string(value)));
        }
        const std::vector<std::string> none;
        const MessageScore real =
            ScoreMessage("", "", RuleSource::FromLines(lines), RuleSource::FromLines(none), nullptr, kQuiet);
        EXPECT_EQ(real.subject, sum);
        EXPECT_EQ(WalkSum(values), real.subject);
    }
}

// The stand-in walk must give the totals that the real scorers give for the rules that MakeRuleSet
// writes, the existing ones first, at every scale and margin and under the cap on rules: the search
// trusts it, rescaling one walk for each summed weight.
// Adds the rule set's rules to lines as the rule files hold them.
void AppendLines(const CandidateTable& table, const RuleSet& rules, RuleLines& lines) {
    for (const ProposedRule& rule : rules.subject) {
        const TSubjectFormat& r = table.candidates[rule.candidate].subject;
        lines.subject.push_back(FormatSubjectLine(r.Condition, r.Pattern, r.CaseMatters, std::to_string(rule.points)));
    }
    for (const ProposedRule& rule : rules.sender) {
        const TSenderFormat& r = table.candidates[rule.candidate].sender;
        lines.sender.push_back(FormatSenderLine(r.UserCondition, r.UserPattern, r.DomainCondition, r.DomainPattern,
                                                r.CaseMatters, std::to_string(rule.points)));
    }
}

TEST(LearnWalk, AgreesWithTheScorers) {
    LearnCorpus corpus;
    const char* subjects[] = {"FREE money!!!", "free", "Re: free money", "money money", "", "MONEY"};
    const char* senders[] = {"a@spam.biz", "b@spam.biz",    "friend@example.org",
                             "x@spam.biz", "y@example.org", "9@spam.biz"};
    for (size_t i = 0; i < 6; ++i) {
        corpus.mail.push_back({subjects[i], senders[i], i % 2 == 0});
    }
    CandidateLimits limits;
    limits.minSupport = 1;
    const CandidateTable table = FindCandidates(corpus, limits, {}, {});
    std::vector<double> weights(table.candidates.size());
    for (size_t c = 0; c < weights.size(); ++c) {
        // Both signs, many alike, some that round either way.
        weights[c] = static_cast<double>(static_cast<int>(c * 37 % 11) - 4) + 0.25 * static_cast<double>(c % 3);
    }
    RuleLines existingLines;
    existingLines.subject = {FormatSubjectLine(kSubjectContainsWord, "money", false, "45")};
    existingLines.sender = {FormatSenderLine(kSenderNoCondition, "", kSenderEndsWith, ".org", false, "-30")};
    const ExistingValues existing =
        ValuesOf(corpus, SubjectRulesOf(existingLines.subject), SenderRulesOf(existingLines.sender));
    const std::vector<uint32_t> all = corpus.All();

    struct Case {
        double scale;
        double margin;
        size_t maxRules;
    };
    for (const Case& c : {Case{15, 0, 100}, Case{15, 1.5, 100}, Case{7, 0.5, 100}, Case{31, 0, 3}, Case{4, 0, 2},
                          Case{4, 0, 5}, Case{2, 0, 100}}) {
        PointSettings points;
        points.scale = c.scale;
        points.subjectMargin = c.margin;
        points.maxRules = c.maxRules;
        const RuleSet rules = MakeRuleSet(table, weights, points);
        ASSERT_GE(rules.Size(), 2u) << c.scale;
        RuleLines lines = existingLines;
        AppendLines(table, rules, lines);
        PointSettings unscaled = points;
        unscaled.scale = 1;
        WalkModel walk(table, weights, unscaled, all, &existing);
        walk.Rescale(c.scale);
        for (size_t m = 0; m < corpus.mail.size(); ++m) {
            const MessageScore real =
                ScoreMessage(corpus.mail[m].subject, corpus.mail[m].sender, RuleSource::FromLines(lines.subject),
                             RuleSource::FromLines(lines.sender), nullptr, kQuiet);
            EXPECT_EQ(walk.Score(m), real.total) << corpus.mail[m].subject << " at scale " << c.scale;
        }
    }
}

TEST(LearnRuleSet, PutsNegativeRulesFirstAndKeepsTheCap) {
    CandidateTable table;
    for (int i = 0; i < 6; ++i) {
        Candidate c;
        c.file = i < 4 ? RuleFile::Subject : RuleFile::Sender;
        c.spamHits = 10;
        c.hamHits = 10;
        table.candidates.push_back(c);
    }
    // Points at scale 10: 20, -30, 2 (too few), 500 (held at 100), -60, 40.
    const std::vector<double> weights = {2.0, -3.0, 0.2, 50.0, -6.0, 4.0};
    PointSettings settings;
    settings.scale = 10;
    RuleSet rules = MakeRuleSet(table, weights, settings);
    ASSERT_EQ(rules.subject.size(), 3u);
    EXPECT_EQ(rules.subject[0].points, -30);
    EXPECT_EQ(rules.subject[1].points, 100);
    EXPECT_EQ(rules.subject[2].points, 20);
    ASSERT_EQ(rules.sender.size(), 2u);
    EXPECT_EQ(rules.sender[0].points, -60);
    EXPECT_EQ(rules.sender[1].points, 40);

    settings.maxRules = 2;  // the two that carry most weight
    rules = MakeRuleSet(table, weights, settings);
    EXPECT_EQ(rules.Size(), 2u);
    ASSERT_EQ(rules.subject.size(), 1u);
    EXPECT_EQ(rules.subject[0].candidate, 3u);
    ASSERT_EQ(rules.sender.size(), 1u);
    EXPECT_EQ(rules.sender[0].candidate, 4u);
}

TEST(LearnModel, KeepsRulesThatRaiseScoresOnlyWhenSpamFromSeveralDomainsShowsThem) {
    LearnCorpus corpus;
    // "WINNER" comes from one spammer's domain only; "PRIZE" from three.
    const char* senders[] = {"a@one.biz", "b@one.biz", "c@one.biz", "d@two.biz", "e@three.biz"};
    for (int i = 0; i < 5; ++i) {
        corpus.mail.push_back({i < 3 ? "winner" : "prize", senders[i], true});
    }
    corpus.mail.push_back({"prize", "f@four.biz", true});
    for (int i = 0; i < 20; ++i) {
        corpus.mail.push_back({"meeting notes", "colleague@example.org", false});
    }
    const CandidateTable table = FindCandidates(corpus, {}, {}, {});
    const Candidate* winner = FindSubject(table, kSubjectContainsWord, "WINNER");
    const Candidate* prize = FindSubject(table, kSubjectContainsWord, "PRIZE");
    ASSERT_NE(winner, nullptr);
    ASSERT_NE(prize, nullptr);

    const std::vector<uint32_t> all = corpus.All();
    const Evidence evidence = CountEvidence(corpus, table, all);
    const std::vector<double> weights = FitWeights(evidence, {});
    const auto index = [&](const Candidate* c) { return static_cast<size_t>(c - table.candidates.data()); };
    EXPECT_GT(weights[index(winner)], 0);
    EXPECT_GT(weights[index(prize)], 0);
    EXPECT_EQ(evidence.spamDomains[index(winner)], 1u);
    EXPECT_EQ(evidence.spamDomains[index(prize)], 3u);
    const std::vector<double> kept = KeepBest(table, evidence, weights, 100, 2);
    EXPECT_EQ(kept[index(winner)], 0);
    EXPECT_GT(kept[index(prize)], 0);
}

TEST(LearnSearch, FoldsSplitSpamAndHamEvenlyAndTheSameEachTime) {
    LearnCorpus corpus;
    for (int i = 0; i < 23; ++i) {
        corpus.mail.push_back({"s", "x", i < 8});
    }
    const auto folds = MakeFolds(corpus, 5, 3);
    EXPECT_EQ(folds, MakeFolds(corpus, 5, 3));
    std::vector<uint32_t> all;
    for (const auto& fold : folds) {
        const auto spam = std::count_if(fold.begin(), fold.end(), [&](uint32_t m) { return corpus.mail[m].spam; });
        EXPECT_GE(spam, 1);
        EXPECT_LE(spam, 2);
        all.insert(all.end(), fold.begin(), fold.end());
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), 23u);
    for (uint32_t m = 0; m < all.size(); ++m) {
        EXPECT_EQ(all[m], m);
    }
}

TEST(LearnValidation, DomainFoldsNeverSplitADomainAndStayNearEven) {
    LearnCorpus corpus;
    // 40 domains of 1 to 12 messages each, spam and ham mixed within some; two spellings of one
    // registered domain must land together.
    for (int d = 0; d < 40; ++d) {
        for (int i = 0; i <= d % 12; ++i) {
            const std::string host = i % 2 == 0 ? "mail." : "smtp.";
            corpus.mail.push_back(
                {"s", "u" + std::to_string(i) + "@" + host + "d" + std::to_string(d) + ".co.uk", (d + i) % 3 == 0});
        }
    }
    const auto folds = MakeDomainFolds(corpus, 5);
    EXPECT_EQ(folds, MakeDomainFolds(corpus, 5));
    ASSERT_EQ(folds.size(), 5u);
    std::map<std::string, size_t> foldOf;
    std::vector<uint32_t> all;
    for (size_t f = 0; f < folds.size(); ++f) {
        for (uint32_t m : folds[f]) {
            const std::string group(SenderGroup(PrepareSender(corpus.mail[m].sender).upperDomain));
            const auto [where, added] = foldOf.emplace(group, f);
            EXPECT_EQ(where->second, f) << group << " is split";
            all.push_back(m);
        }
        EXPECT_GE(folds[f].size(), corpus.mail.size() / 5 - 12) << "fold " << f;
        EXPECT_LE(folds[f].size(), corpus.mail.size() / 5 + 12) << "fold " << f;
    }
    EXPECT_EQ(foldOf.size(), 40u);
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), corpus.mail.size());
    for (uint32_t m = 0; m < all.size(); ++m) {
        EXPECT_EQ(all[m], m);
    }
    for (const Split& split : CrossSplits(folds)) {
        EXPECT_EQ(split.train.size() + split.test.size(), corpus.mail.size());
    }
    EXPECT_FALSE(Lopsided(corpus, folds));

    // When one domain sends most of the ham, its fold holds most of the ham whatever the dealing.
    for (int i = 0; i < 300; ++i) {
        corpus.mail.push_back({"s", "colleague" + std::to_string(i) + "@work.example", false});
    }
    EXPECT_TRUE(Lopsided(corpus, MakeDomainFolds(corpus, 5)));
    EXPECT_FALSE(Lopsided(corpus, MakeFolds(corpus, 5, 1)));
}

TEST(LearnValidation, LaterMailIsTheLatestOfEachKindAndUndatedMailCountsAsEarliest) {
    LearnCorpus corpus;
    // Ten spam and ten ham, dated out of order; one of each undated.
    for (int i = 0; i < 20; ++i) {
        corpus.mail.push_back({"s", "a@b.com", i % 2 == 0, i < 2 ? 0 : 1000 + (i * 7919) % 101});
    }
    const Split split = LaterMailSplit(corpus, 0.3);
    ASSERT_EQ(split.test.size(), 6u);
    ASSERT_EQ(split.train.size(), 14u);
    for (const bool spam : {true, false}) {
        int64_t latestTrained = 0;
        int64_t earliestTested = INT64_MAX;
        size_t tested = 0;
        for (uint32_t m : split.train) {
            latestTrained = corpus.mail[m].spam == spam ? std::max(latestTrained, corpus.mail[m].date) : latestTrained;
        }
        for (uint32_t m : split.test) {
            if (corpus.mail[m].spam == spam) {
                earliestTested = std::min(earliestTested, corpus.mail[m].date);
                ++tested;
                EXPECT_NE(m, spam ? 0u : 1u) << "undated mail is held out";
            }
        }
        EXPECT_EQ(tested, 3u);
        EXPECT_LE(latestTrained, earliestTested);
    }
}

// The messages that candidate c holds on.
std::vector<uint32_t> HitsOf(const CandidateTable& table, uint32_t c) {
    std::vector<uint32_t> messages;
    for (uint32_t m = 0; m < table.hits.size(); ++m) {
        if (std::binary_search(table.hits[m].begin(), table.hits[m].end(), c)) {
            messages.push_back(m);
        }
    }
    return messages;
}

// "SYSTEMWORKS" any case and with case, "NORTON" and "NORTON SYSTEMWORKS" hold on the same spam;
// "Re:" and "RE" on nearly the same ham. Fitted one by one each would weigh in full, and together
// count the same evidence two or four times: of rules whose messages are 90% the same only one is
// kept. "CLEARANCE", on half of that spam and on other spam as well, is no twin and stays.
TEST(LearnModel, KeepsOneOfRulesThatHoldOnNearlyTheSameMail) {
    LearnCorpus corpus;
    for (int i = 0; i < 6; ++i) {
        const std::string domain = "@d" + std::to_string(i) + ".biz";
        corpus.mail.push_back({"NORTON SYSTEMWORKS deal", "n" + std::to_string(100 + i) + domain, true});
        corpus.mail.push_back({i < 3 ? "clearance sale" : "cheap meds", "o" + std::to_string(100 + i) + domain, true});
    }
    for (int i = 0; i < 3; ++i) {
        corpus.mail[static_cast<size_t>(2 * i)].subject += " clearance";
    }
    for (int i = 0; i < 40; ++i) {
        const char* topics[] = {"meeting notes", "the build", "lunch", "a patch", "holiday plans"};
        corpus.mail.push_back({std::string(i % 10 == 0 ? "" : "Re: ") + topics[i % 5],
                               "colleague" + std::to_string(i % 4) + "@example" + std::to_string(i % 5) + ".org",
                               false});
    }
    const CandidateTable table = FindCandidates(corpus, {}, {}, {});
    const Evidence evidence = CountEvidence(corpus, table, corpus.All());
    const std::vector<double> weights = FitWeights(evidence, {});
    const std::vector<double> kept = KeepBest(table, evidence, weights, 100, 2);

    std::vector<uint32_t> carrying;
    for (uint32_t c = 0; c < kept.size(); ++c) {
        if (kept[c] != 0) {
            carrying.push_back(c);
        }
    }
    for (size_t i = 0; i < carrying.size(); ++i) {
        const std::vector<uint32_t> a = HitsOf(table, carrying[i]);
        for (size_t j = i + 1; j < carrying.size(); ++j) {
            const std::vector<uint32_t> b = HitsOf(table, carrying[j]);
            std::vector<uint32_t> both;
            std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
            EXPECT_LT(static_cast<double>(both.size()), 0.9 * static_cast<double>(a.size() + b.size() - both.size()))
                << carrying[i] << " and " << carrying[j] << " are twins";
        }
    }
    const auto weightOf = [&](int32_t condition, std::string_view pattern, bool caseMatters) {
        for (uint32_t c = 0; c < table.candidates.size(); ++c) {
            const TSubjectFormat& r = table.candidates[c].subject;
            if (table.candidates[c].file == RuleFile::Subject && r.Condition == condition && r.Pattern == pattern &&
                r.CaseMatters == caseMatters) {
                return kept[c];
            }
        }
        ADD_FAILURE() << pattern;
        return 0.0;
    };
    const int keptOfTwins = (weightOf(kSubjectContainsWord, "SYSTEMWORKS", false) > 0) +
                            (weightOf(kSubjectContainsWord, "SYSTEMWORKS", true) > 0) +
                            (weightOf(kSubjectContainsWord, "NORTON", false) > 0) +
                            (weightOf(kSubjectContains, "NORTON SYSTEMWORKS", false) > 0);
    EXPECT_EQ(keptOfTwins, 1);
    EXPECT_GT(weightOf(kSubjectContainsWord, "CLEARANCE", false), 0);
    EXPECT_EQ((weightOf(kSubjectStartsWith, "RE:", false) < 0) + (weightOf(kSubjectContainsWord, "RE", false) < 0), 1);
}

// A rule kept after a stronger one that leans the same way weighs for the part of its mail the
// stronger one leaves: B holds on half of A's spam only, so it keeps half its weight; D shares
// mail only with a rule that leans the other way, and keeps all of it.
TEST(LearnModel, DiscountsARuleForTheMailAStrongerOneAlreadyHoldsOn) {
    CandidateTable table;
    table.candidates.resize(4);
    table.hits.resize(20);
    const auto holds = [&](uint32_t c, uint32_t from, uint32_t to) {
        for (uint32_t m = from; m < to; ++m) {
            table.hits[m].push_back(c);
        }
    };
    holds(0, 0, 12);   // A: all the spam
    holds(1, 0, 6);    // B: half of it
    holds(2, 12, 20);  // C: all the ham
    holds(3, 12, 16);  // D: half the ham
    for (auto& hits : table.hits) {
        std::sort(hits.begin(), hits.end());
    }
    Evidence evidence;
    evidence.spamHits = {12, 6, 0, 0};
    evidence.hamHits = {0, 0, 8, 4};
    evidence.spamDomains = {4, 4, 0, 4};
    evidence.spam = 12;
    evidence.ham = 8;
    for (uint32_t m = 0; m < 20; ++m) {
        evidence.messages.push_back(m);
    }
    const std::vector<double> kept = KeepBest(table, evidence, {3.0, 2.0, -2.0, 1.0}, 100, 2);
    EXPECT_EQ(kept, (std::vector<double>{3.0, 1.0, -2.0, 1.0}));
}

// A rule that lowers the score opens a door for any spam that has what it names: it must name
// where the ham comes from, not a top-level domain nor a word that spam of many senders shares.
// Most of this ham is a reply, and so is much of the spam; much of the ham comes from .org, and
// some spam too. A reply from a .org phisher must not come out below 0, while the list's tag and
// its sender still lower the score.
TEST(LearnModel, LowersScoresOnlyForWhatTheHamComesFrom) {
    LearnCorpus corpus;
    for (int i = 0; i < 8; ++i) {
        const std::string domain = "@scam" + std::to_string(i) + (i % 2 == 0 ? ".org" : ".biz");
        corpus.mail.push_back({"Re: your account", "alerts" + domain, true});
        corpus.mail.push_back({"cheap meds", "offers" + domain, true});
        corpus.mail.push_back({"Win a prize", "win" + domain, true});
    }
    for (int i = 0; i < 60; ++i) {
        const bool list = i % 3 == 0;
        corpus.mail.push_back(
            {std::string(list ? "[dev] " : "") + (i % 5 == 0 ? "build broken" : "Re: build broken"),
             list ? "dev@lists.example.org"
                  : "friend" + std::to_string(i % 9) + "@home" + std::to_string(i % 7) + (i % 2 ? ".org" : ".net"),
             false});
    }
    const CandidateTable table = FindCandidates(corpus, {}, {}, {});
    const Evidence evidence = CountEvidence(corpus, table, corpus.All());
    const std::vector<double> weights = FitWeights(evidence, {});
    const std::vector<double> kept = KeepBest(table, evidence, weights, 100, 2);
    const auto find = [&](RuleFile file, int32_t condition, std::string_view pattern) {
        for (uint32_t c = 0; c < table.candidates.size(); ++c) {
            const Candidate& k = table.candidates[c];
            const bool subject = k.file == RuleFile::Subject;
            if (k.file == file && (subject ? k.subject.Condition : k.sender.DomainCondition) == condition &&
                (subject ? k.subject.Pattern : k.sender.DomainPattern) == pattern) {
                return c;
            }
        }
        ADD_FAILURE() << pattern;
        return uint32_t{0};
    };
    struct Door {
        RuleFile file;
        int32_t condition;
        const char* pattern;
    };
    for (const Door& door :
         {Door{RuleFile::Subject, kSubjectStartsWith, "RE:"}, Door{RuleFile::Subject, kSubjectContainsWord, "RE"},
          Door{RuleFile::Sender, kSenderEndsWith, ".ORG"}}) {
        const uint32_t c = find(door.file, door.condition, door.pattern);
        EXPECT_LT(weights[c], 0) << door.pattern << " favours ham";
        EXPECT_GE(kept[c], 0) << door.pattern << " lowers scores";
    }

    const WalkModel walk(table, kept, {}, {0, 24}, nullptr);
    EXPECT_GE(walk.Score(0), 0) << corpus.mail[0].subject << " from " << corpus.mail[0].sender;
    EXPECT_LT(walk.Score(1), 0) << corpus.mail[24].subject << " from " << corpus.mail[24].sender;
}

// A proposed rule that added points to no message says what it holds on: there the walk had
// already stopped at 100 before it.
TEST(LearnReport, SaysWhyARuleWithPointsAddedToNoMessage) {
    Measurement measurement;
    measurement.rules = {{{RuleFile::Sender, 2, "user ContainsWord \"SUSAN\"", 56}, 0, 0},
                         {{RuleFile::Sender, 3, "user ContainsWord \"ANN\"", 40}, 3, 0}};
    const std::string text =
        FormatRuleHits(measurement, 2, 2, {{{RuleFile::Sender, 2}, {2, 0}}, {{RuleFile::Sender, 3}, {3, 0}}});
    EXPECT_NE(text.find("\"SUSAN\"  (holds on 2 spam, 0 ham, each past 100 before it)\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("holds on 3"), std::string::npos) << text;
}

// Mail held out of the evidence must tell nothing: a candidate that holds on held-out mail only,
// or on too little of the training mail, weighs nothing, and the domains are those of the training.
TEST(LearnModel, WeighsCandidatesOnTheEvidenceOfTheTrainingMailAlone) {
    LearnCorpus corpus;
    const char* senders[] = {"a@one.biz", "b@two.biz", "c@three.biz", "d@four.biz"};
    for (int i = 0; i < 4; ++i) {
        corpus.mail.push_back({"prize", senders[i], true});
        corpus.mail.push_back({"lottery", senders[i], true});
    }
    for (int i = 0; i < 12; ++i) {
        corpus.mail.push_back({"meeting", "colleague@example.org", false});
    }
    const CandidateTable table = FindCandidates(corpus, {}, {}, {});
    const auto index = [&](std::string_view word) {
        const Candidate* c = FindSubject(table, kSubjectContainsWord, word);
        EXPECT_NE(c, nullptr) << word;
        return static_cast<size_t>(c - table.candidates.data());
    };
    // Training: all of "prize", one "lottery" message, the ham.
    std::vector<uint32_t> train = {0, 2, 4, 6, 1};
    for (uint32_t m = 8; m < corpus.mail.size(); ++m) {
        train.push_back(m);
    }
    const Evidence evidence = CountEvidence(corpus, table, train);
    EXPECT_EQ(evidence.spam, 5);
    EXPECT_EQ(evidence.ham, 12);
    EXPECT_EQ(evidence.spamHits[index("PRIZE")], 4u);
    EXPECT_EQ(evidence.spamDomains[index("PRIZE")], 4u);
    EXPECT_EQ(evidence.spamHits[index("LOTTERY")], 1u);
    EXPECT_EQ(evidence.spamDomains[index("LOTTERY")], 1u);
    const std::vector<double> weights = FitWeights(evidence, {});
    EXPECT_GT(weights[index("PRIZE")], 0);
    EXPECT_EQ(weights[index("LOTTERY")], 0);  // one message is below the support needed
    EXPECT_LT(weights[index("MEETING")], 0);

    const std::vector<double> none = FitWeights(CountEvidence(corpus, table, {8, 9, 10}), {});
    EXPECT_EQ(none[index("PRIZE")], 0);  // held out whole
}

// The margin taken off each subject rule: a subject that shares many weak words with spam stays
// below the threshold on its own, while one strong word, or weak words and the sender together,
// still reach it; scored by the plug-in's own scorers.
TEST(LearnRuleSet, SubjectMarginKeepsManyWeakWordsBelowTheThresholdButNotAStrongOne) {
    LearnCorpus corpus;
    const char* subjects[] = {"get the best deals now", "jackpot", "get the best deals now"};
    const char* senders[] = {"news@shop.example", "x@y.example", "88121@cash.example"};
    for (int copy = 0; copy < 2; ++copy) {
        for (int i = 0; i < 3; ++i) {
            corpus.mail.push_back({subjects[i], senders[i], true});
        }
    }
    const CandidateTable table = FindCandidates(corpus, {}, {}, {});
    // Every subject word weighs 1.5 but "jackpot", which weighs 6; being all digits weighs 4.5 on
    // the sender side; the rest nothing.
    std::vector<double> weights(table.candidates.size(), 0.0);
    for (size_t c = 0; c < weights.size(); ++c) {
        const Candidate& candidate = table.candidates[c];
        if (candidate.file == RuleFile::Subject && candidate.subject.Condition == kSubjectContainsWord &&
            !candidate.subject.CaseMatters) {
            weights[c] = candidate.subject.Pattern == "JACKPOT" ? 6.0 : 1.5;
        } else if (candidate.file == RuleFile::Sender && candidate.sender.UserCondition == kSenderIsNumeric) {
            weights[c] = 4.5;
        }
    }
    const auto scores = [&](double margin) {
        PointSettings points;
        points.scale = 100 / 6.0;
        points.subjectMargin = margin;
        const RuleSet rules = MakeRuleSet(table, weights, points);
        RuleLines lines;
        AppendLines(table, rules, lines);
        std::vector<int32_t> totals;
        for (size_t m = 0; m < 3; ++m) {
            totals.push_back(ScoreMessage(corpus.mail[m].subject, corpus.mail[m].sender,
                                          RuleSource::FromLines(lines.subject), RuleSource::FromLines(lines.sender),
                                          nullptr, kQuiet)
                                 .total);
        }
        return totals;
    };
    // Without a margin four of the five weak words (25 points each) reach the threshold, and the
    // walk stops there; with a margin of 1 the five make 5 x 8.
    EXPECT_EQ(scores(0), (std::vector<int32_t>{100, 100, 100}));
    const std::vector<int32_t> held = scores(1.0);
    EXPECT_EQ(held[0], 40);       // weak words alone
    EXPECT_EQ(held[1], 83);       // one strong word: round(5 x 100/6)
    EXPECT_EQ(held[2], 40 + 75);  // weak words and a sender that spam favours
}

TEST(LearnSearch, CatchesSpamWithinTheHamLimitOnMailItWasNotFittedOn) {
    LearnCorpus corpus;
    const char* spamWords[] = {"winner", "prize", "cash", "offer"};
    const char* hamWords[] = {"meeting", "patch", "lunch", "minutes", "release"};
    for (int i = 0; i < 60; ++i) {
        corpus.mail.push_back({std::string("claim your ") + spamWords[i % 4] + " now",
                               "promo" + std::to_string(i) + "@deals" + std::to_string(i % 6) + ".biz", true});
    }
    for (int i = 0; i < 240; ++i) {
        corpus.mail.push_back(
            {std::string("Re: the ") + hamWords[i % 5] + (i % 7 == 0 ? " cash" : ""), "colleague@example.org", false});
    }
    const CandidateTable table = FindCandidates(corpus, {}, {}, {});
    ExistingValues none;
    none.subject.resize(corpus.mail.size());
    none.sender.resize(corpus.mail.size());
    SearchSettings settings;
    settings.maxHamRate = 0.0;
    settings.curveRates = {0.0, 0.02, 0.1};
    const SearchResult result = SearchRules({corpus, table, none, settings}, CrossSplits(MakeDomainFolds(corpus, 10)));
    EXPECT_TRUE(result.withinHamLimit);
    EXPECT_EQ(result.validated.hamFlagged, 0u);
    EXPECT_GE(result.validated.spamCaught, 54u);
    EXPECT_GT(result.rules.Size(), 0u);
    EXPECT_LE(result.rules.Size(), settings.maxRules);

    // The curve is what the search would choose at each rate: at the rate asked for, the choice
    // made; at higher rates at least as much spam, and never more ham than the rate allows.
    ASSERT_EQ(result.curve.size(), 3u);
    EXPECT_EQ(result.curve[0].validated.spamCaught, result.validated.spamCaught);
    EXPECT_EQ(result.curve[0].choice.theta, result.choice.theta);
    for (size_t i = 0; i < result.curve.size(); ++i) {
        const Outcome& point = result.curve[i].validated;
        EXPECT_LE(point.hamFlagged, static_cast<size_t>(settings.curveRates[i] * 240)) << i;
        EXPECT_GE(point.spamCaught, i == 0 ? 0 : result.curve[i - 1].validated.spamCaught) << i;
    }
}

}  // namespace
}  // namespace tarvisk::learn
