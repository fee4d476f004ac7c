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

#include "learn/Learn.h"
#include "learn/LearnCandidates.h"
#include "learn/LearnChart.h"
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

std::string RegisteredKey(std::string_view domain) {
    return kRegisteredDomainKey + FormatSenderLine(kSenderNoCondition, "", kSenderEquals, domain, false, "1");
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
        {"x", "Ann <ann@mail.shop.co.uk>", RegisteredKey("SHOP.CO.UK"), true},  // with its subdomains
        {"x", "Ann <ann@mail.shop.co.uk>", SenderKey(kSenderNoCondition, "", kSenderEndsWith, "SHOP.CO.UK"),
         false},  // would hold on WORKSHOP.CO.UK
        {"x", "ann@shop.co.uk", RegisteredKey("SHOP.CO.UK"), true},
        {"x", "ann@shop.co.uk", SenderKey(kSenderNoCondition, "", kSenderEquals, "SHOP.CO.UK"), false},  // the same line
        {"x", "ann@lists.org.uk", SenderKey(kSenderNoCondition, "", kSenderContainsWord, "ORG"),
         false},  // a kind of domain, not anyone's
        {"x", "ann@lists.org.uk", SenderKey(kSenderNoCondition, "", kSenderContainsWord, "LISTS"), true},
        {"x", "Ann <ann@mail.shop.co.uk>", SenderKey(kSenderNoCondition, "", kSenderEndsWith, ".UK"), true},
        {"x", "Ann <ann@mail.shop.co.uk>", SenderKey(kSenderEquals, "ANN", kSenderEquals, "MAIL.SHOP.CO.UK"), true},

        {"x", "ann@shop.com", RegisteredKey("SHOP.COM"), true},
        {"x", "ann@shop.com", SenderKey(kSenderNoCondition, "", kSenderEndsWith, ".SHOP.COM"), false},  // in it
        {"Do you owe money? [1njps]", "a@b.com", SubjectKey(kSubjectContains, "MONE"), true},  // runs of 4 and 5
        {"Do you owe money? [1njps]", "a@b.com", SubjectKey(kSubjectContains, "MONEY"), true},
        {"Do you owe money? [1njps]", "a@b.com", SubjectKey(kSubjectContains, "U OWE"), true},
        {"Do you owe money? [1njps]", "a@b.com", SubjectKey(kSubjectContains, "MONEY?"), false},
        {"x", "sales9913@cash.biz", SenderKey(kSenderContains, "SAL", kSenderNoCondition, ""), true},  // 3 and 4
        {"x", "sales9913@cash.biz", SenderKey(kSenderContains, "9913", kSenderNoCondition, ""), true},
        {"x", "sales9913@cash.biz", SenderKey(kSenderContains, "S9913", kSenderNoCondition, ""), false},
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
    limits.maxTracked = 400;  // of some 3,000 proposals
    limits.mergeSameHits = false;  // many hold on every message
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
    return (c.subdomainsToo ? kRegisteredDomainKey : 'R') +
           FormatSenderLine(r.UserCondition, r.UserPattern, r.DomainCondition, r.DomainPattern, r.CaseMatters, "1");
}

Candidate CandidateOf(const std::string& key) {
    Candidate c;
    c.file = key.front() == 'S' ? RuleFile::Subject : RuleFile::Sender;
    const bool parsed = c.file == RuleFile::Subject ? ParseSubjectLine(key.substr(1), c.subject)
                                                    : ParseSenderLine(key.substr(1), c.sender);
    EXPECT_TRUE(parsed) << key;
    if (key.front() == kRegisteredDomainKey) {
        c.subdomainsToo = true;
        c.subdomains = c.sender;
        c.subdomains.DomainCondition = kSenderEndsWith;
        c.subdomains.DomainPattern = "." + c.sender.DomainPattern;
    }
    return c;
}

// Candidates are decided only on the messages that can hold them; that lookup must never pass over
// a message that the plug-in's conditions say a candidate holds on, whether or not that message
// proposed it: a phrase inside longer words ("free money" in "xfree moneyx", which proposes
// "XFREE MONEYX"), a leading tag longer than what is looked up, a subject shorter than its rule, a
// domain that ends like another, a registered domain's subdomains, runs of the user part, case.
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
        {"mortgage rates", "MORTGAGE.Deals99@a.shop.com"},
        {"low rates", "deals@shop.com.example"},
    };
    for (const auto& [subject, sender] : mail) {
        corpus.mail.push_back({subject, sender, corpus.mail.size() % 2 == 0});
    }
    CandidateLimits limits;
    limits.minSupport = 1;
    limits.mergeSameHits = false;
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
                       : SenderRuleValue(candidate.sender, sender.Parts()) > 0 ||
                             (candidate.subdomainsToo && SenderRuleValue(candidate.subdomains, sender.Parts()) > 0);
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

// Of candidates that hold on exactly the same messages one is kept, a whole word before the runs
// of bytes inside it: fitted side by side, the runs of one word would weigh as one candidate that
// the regularisation holds back less.
TEST(LearnCandidates, OfCandidatesOnTheSameMailOneIsKeptTheWordFirst) {
    const LearnCorpus corpus = Corpus({{"help needed", true}, {"needed now", true}, {"agenda", false}});
    const CandidateTable merged = FindCandidates(corpus, {}, {}, {});
    EXPECT_NE(FindSubject(merged, kSubjectContainsWord, "NEEDED"), nullptr);
    for (const char* run : {"NEED", "EEDE", "EDED", "NEEDE", "EEDED"}) {
        EXPECT_EQ(FindSubject(merged, kSubjectContains, run), nullptr) << run;
    }
    CandidateLimits all;
    all.mergeSameHits = false;
    const CandidateTable unmerged = FindCandidates(corpus, all, {}, {});
    EXPECT_NE(FindSubject(unmerged, kSubjectContains, "EEDE"), nullptr);
    EXPECT_GT(unmerged.candidates.size(), merged.candidates.size());
}

// A table of candidates by hand: hits[c] lists the messages candidate c holds on; every spam
// message comes from a registered domain of its own.
CandidateTable TableOf(const LearnCorpus& corpus, const std::vector<std::vector<uint32_t>>& hits) {
    CandidateTable table;
    table.hits.resize(corpus.mail.size());
    table.senderGroups.resize(corpus.mail.size());
    for (uint32_t m = 0; m < corpus.mail.size(); ++m) {
        table.senderGroups[m] = m;
    }
    for (uint32_t c = 0; c < hits.size(); ++c) {
        Candidate candidate;
        candidate.subject = {kSubjectContains, "W" + std::to_string(c), false, 1};
        table.candidates.push_back(candidate);
        for (uint32_t m : hits[c]) {
            table.hits[m].push_back(c);
        }
    }
    return table;
}

std::vector<uint32_t> Range(uint32_t from, uint32_t to) {
    std::vector<uint32_t> range;
    for (uint32_t m = from; m < to; ++m) {
        range.push_back(m);
    }
    return range;
}

// Fitted together, two near-copies of one rule share its evidence: each weighs about half of what
// the rule weighs alone, where weights fitted one at a time would give each the whole.
TEST(LearnModel, NearCopiesOfOneRuleShareItsWeight) {
    LearnCorpus corpus;
    for (int i = 0; i < 120; ++i) {
        corpus.mail.push_back({"s", "x", i < 20});
    }
    std::vector<uint32_t> rule = Range(0, 15);  // on 15 of the 20 spam and 2 ham
    rule.push_back(20);
    rule.push_back(21);
    std::vector<uint32_t> copy = rule;  // the same and one ham more
    copy.push_back(22);
    const std::vector<uint32_t> hamWord = Range(30, 110);

    const CandidateTable alone = TableOf(corpus, {rule, hamWord});
    const CandidateTable both = TableOf(corpus, {rule, hamWord, copy});
    const Fit one = FitModel(corpus, alone, corpus.All(), {});
    const Fit two = FitModel(corpus, both, corpus.All(), {});
    ASSERT_GT(one.weights[0], 0);
    EXPECT_LT(one.weights[1], 0);
    EXPECT_GT(two.weights[0], 0.3 * one.weights[0]);
    EXPECT_GT(two.weights[2], 0.3 * one.weights[0]);
    EXPECT_LT(two.weights[0], 0.8 * one.weights[0]);
    EXPECT_LT(two.weights[2], 0.8 * one.weights[0]);
    EXPECT_LT(two.weights[0] + two.weights[2], 1.5 * one.weights[0]);
    // On a message that holds both, the evidence is about what the rule alone gives.
    EXPECT_NEAR(Decision(both, two, 0), Decision(alone, one, 0), 0.5 * one.weights[0]);
}

// Ham weighs less the more of it its sender's domain sends: a list's hundred messages would otherwise
// outvote the one message of a correspondent who writes rarely. A word on four spam and on that one
// ham leans less to spam when the list's ham is weighed down, and nothing changes when every ham
// sender writes once.
TEST(LearnModel, HamFromADomainThatSendsMuchOfItWeighsLess) {
    LearnCorpus corpus;
    for (int i = 0; i < 41; ++i) {
        corpus.mail.push_back({"s", "x", i < 8});
    }
    std::vector<uint32_t> word = Range(0, 4);  // on four spam and the lone ham
    word.push_back(8);
    CandidateTable table = TableOf(corpus, {word, Range(9, 41)});
    const CandidateTable alone = table;  // every message from a domain of its own
    for (uint32_t m = 9; m < 41; ++m) {
        table.senderGroups[m] = 9;  // the list
    }
    ModelSettings unweighted;
    unweighted.hamDomainPower = 0;
    const Fit plain = FitModel(corpus, table, corpus.All(), unweighted);
    const Fit weighed = FitModel(corpus, table, corpus.All(), {});
    ASSERT_GT(plain.weights[0], 0);
    EXPECT_LT(weighed.weights[0], 0.5 * plain.weights[0]);
    EXPECT_LT(weighed.weights[1], 0);  // the list's ham still says ham

    const Fit aloneWeighed = FitModel(corpus, alone, corpus.All(), {});
    const Fit alonePlain = FitModel(corpus, alone, corpus.All(), unweighted);
    EXPECT_EQ(aloneWeighed.weights, alonePlain.weights);
    EXPECT_EQ(aloneWeighed.bias, alonePlain.bias);
}

// Mail left out of the fit tells nothing: a candidate that holds only on mail outside train, or on
// too little of it, weighs nothing.
TEST(LearnModel, WeighsCandidatesOnTheMailFittedOnAlone) {
    LearnCorpus corpus;
    for (int i = 0; i < 60; ++i) {
        corpus.mail.push_back({"s", "x", i < 20});
    }
    const CandidateTable table = TableOf(corpus, {Range(0, 10), {10}, Range(30, 60), {15, 16}});
    const std::vector<uint32_t> train = Range(0, 14);  // 14 spam; the ham from 20
    std::vector<uint32_t> fitted = train;
    for (uint32_t m : Range(20, 60)) {
        fitted.push_back(m);
    }
    const Fit fit = FitModel(corpus, table, fitted, {});
    EXPECT_GT(fit.weights[0], 0);
    EXPECT_EQ(fit.weights[1], 0);  // one message
    EXPECT_LT(fit.weights[2], 0);
    EXPECT_EQ(fit.weights[3], 0);  // held out whole
}

// A rule that lowers the score opens a door for any spam that has what it names: it must name
// where the ham comes from, not a top-level domain nor a word that spam of many senders shares.
// Most of this ham is a reply, and so is much of the spam; much of the ham comes from .org, and
// some spam too. The list's tag and its sender may lower the score; "Re:" and ".org" may not.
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
    CandidateLimits limits;
    limits.mergeSameHits = false;
    const CandidateTable table = FindCandidates(corpus, limits, {}, {});
    const Fit fit = FitModel(corpus, table, corpus.All(), {});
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
          Door{RuleFile::Subject, kSubjectContains, "RE: "}, Door{RuleFile::Sender, kSenderEndsWith, ".ORG"}}) {
        EXPECT_GE(fit.weights[find(door.file, door.condition, door.pattern)], 0) << door.pattern;
    }
    EXPECT_LT(fit.weights[find(RuleFile::Subject, kSubjectStartsWith, "[DEV]")], 0);
    EXPECT_LT(fit.weights[find(RuleFile::Sender, kSenderEquals, "LISTS.EXAMPLE.ORG")], 0);
}

// Adds the rule set's rules to lines in the layout, as the rule files hold them.
void AppendLines(const CandidateTable& table, const RuleSet& rules, const WalkLayout& layout, RuleLines& lines) {
    for (const std::string& line : LayoutLines(table, rules.subject, RuleFile::Subject, layout)) {
        lines.subject.push_back(line);
    }
    for (const std::string& line : LayoutLines(table, rules.sender, RuleFile::Sender, layout)) {
        lines.sender.push_back(line);
    }
}

// The stand-in walk must give the totals that the real scorers give for the lines written in the
// layout, the existing ones first, at every scale and bar: the search trusts it, rescaling one walk
// for each cut. A low bar raises the subject's first rule (EndsWith "" +0 for a bar of 1).
TEST(LearnWalk, AgreesWithTheScorers) {
    LearnCorpus corpus;
    const char* subjects[] = {"FREE money!!!", "free", "Re: free money", "money money", "", "MONEY"};
    const char* senders[] = {"a@spam.biz", "b@mail.spam.biz", "friend@example.org",
                             "x@spam.biz", "y@example.org",   "9@spam.biz"};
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
    WalkModel walk(table, weights, corpus.All(), &existing, 100);
    for (const auto& [scale, bar] : {std::pair(15.0, 26), {7.0, 26}, {4.0, 5}, {2.0, 1}, {0.6, 3}, {31.0, 26}}) {
        const WalkLayout layout = WalkLayout{}.WithBar(100, bar);
        const RuleSet rules = MakeRuleSet(table, weights, scale, 100);
        ASSERT_GE(rules.Size(), 2u) << scale;
        RuleLines lines = existingLines;
        AppendLines(table, rules, layout, lines);
        walk.Rescale(scale, layout);
        for (size_t m = 0; m < corpus.mail.size(); ++m) {
            const MessageScore real =
                ScoreMessage(corpus.mail[m].subject, corpus.mail[m].sender, RuleSource::FromLines(lines.subject),
                             RuleSource::FromLines(lines.sender), nullptr, kQuiet);
            EXPECT_EQ(walk.Score(m), real.total) << corpus.mail[m].subject << " at scale " << scale;
        }
    }
}

// A candidate of each kind for the layout's tests: subject words, and sender domains.
CandidateTable LayoutTable() {
    CandidateTable table;
    for (const char* word : {"WINNER", "JACKPOT"}) {
        Candidate c;
        c.subject = {kSubjectContainsWord, word, false, 1};
        table.candidates.push_back(c);
    }
    for (const char* domain : {"FRIEND.ORG", "SHOP.COM"}) {
        Candidate c;
        c.file = RuleFile::Sender;
        c.sender = {kSenderNoCondition, "", kSenderEquals, domain, false, 1};
        table.candidates.push_back(c);
    }
    Candidate pair = table.candidates.back();  // SHOP.COM with its subdomains, whose first line is the same
    pair.subdomainsToo = true;
    pair.subdomains = pair.sender;
    pair.subdomains.DomainCondition = kSenderEndsWith;
    pair.subdomains.DomainPattern = ".SHOP.COM";
    table.candidates.push_back(pair);
    return table;
}

// The plug-in never scores the sender of a subject that reached 100. In the layout a subject needs
// 125 for that, so below it a sender the user's ham comes from still lowers a subject that looks
// like spam, while a stranger's sender lifts it to the threshold; at 125 and above it is spam.
TEST(LearnRuleSet, TheLayoutLetsAKnownSenderSaveASubjectBelow125) {
    const CandidateTable table = LayoutTable();
    const WalkLayout layout;
    RuleSet rules;
    rules.subject = {{1, 130}, {0, 110}};  // JACKPOT, WINNER
    rules.sender = {{2, -90}};            // FRIEND.ORG
    RuleLines lines;
    AppendLines(table, rules, layout, lines);
    ASSERT_EQ(lines.subject.size(), 3u);
    EXPECT_EQ(lines.subject[0], FormatSubjectLine(kSubjectEndsWith, "", false, "-25"));
    ASSERT_EQ(lines.sender.size(), 2u);
    EXPECT_EQ(lines.sender[1], FormatSenderLine(kSenderNoCondition, "", kSenderNoCondition, "", false, "99"));
    struct Case {
        const char* subject;
        const char* sender;
        int32_t total;
    };
    for (const Case& c : {Case{"You are a winner", "ann@friend.org", 94}, Case{"You are a winner", "x@stranger.biz", 184},
                          Case{"Jackpot", "ann@friend.org", 105}, Case{"lunch", "x@stranger.biz", 74},
                          Case{"lunch", "ann@friend.org", -16}}) {
        const MessageScore score = ScoreMessage(c.subject, c.sender, RuleSource::FromLines(lines.subject),
                                                RuleSource::FromLines(lines.sender), nullptr, kQuiet);
        EXPECT_EQ(score.total, c.total) << c.subject << " from " << c.sender;
    }
    // The plain points would flag the winner from a friend: 110 skips the sender.
    const std::vector<std::string> plainSubject = {FormatSubjectLine(kSubjectContainsWord, "WINNER", false, "110")};
    const std::vector<std::string> plainSender = {
        FormatSenderLine(kSenderNoCondition, "", kSenderEquals, "FRIEND.ORG", false, "-90")};
    EXPECT_EQ(ScoreMessage("You are a winner", "ann@friend.org", RuleSource::FromLines(plainSubject),
                           RuleSource::FromLines(plainSender), nullptr, kQuiet)
                  .total,
              110);
}

// Two candidates can write the same line (a domain's Equals, and the same registered domain with
// its subdomains): the file holds it once, with the points of both, and no line twice.
TEST(LearnRuleSet, NoFileHoldsTheSameLineTwice) {
    const CandidateTable table = LayoutTable();
    const std::vector<std::string> lines =
        LayoutLines(table, {{3, 30}, {4, 12}, {2, -40}}, RuleFile::Sender, WalkLayout{});
    const std::vector<std::string> expected = {
        FormatSenderLine(kSenderNoCondition, "", kSenderEquals, "FRIEND.ORG", false, "-40"),
        FormatSenderLine(kSenderNoCondition, "", kSenderNoCondition, "", false, "99"),
        FormatSenderLine(kSenderNoCondition, "", kSenderEquals, "SHOP.COM", false, "42"),
        FormatSenderLine(kSenderNoCondition, "", kSenderEndsWith, ".SHOP.COM", false, "12"),
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(LayoutLines(table, {}, RuleFile::Subject, WalkLayout{}).empty());  // no offset alone
}

// The folds: a registered domain's spam all in one fold (its subdomains too), the ham of one sender
// spread over the folds, near even, and the same every time.
TEST(LearnValidation, FoldsGroupSpamByDomainAndDealHamByMessage) {
    LearnCorpus corpus;
    for (int d = 0; d < 30; ++d) {
        for (int i = 0; i <= d % 7; ++i) {
            const std::string host = i % 2 == 0 ? "mail." : "smtp.";
            corpus.mail.push_back({"s", "u" + std::to_string(i) + "@" + host + "d" + std::to_string(d) + ".co.uk", true});
        }
    }
    for (int i = 0; i < 200; ++i) {
        corpus.mail.push_back({"s", i % 2 == 0 ? "boss@work.example" : "friend" + std::to_string(i) + "@home.example",
                               false});
    }
    const auto folds = MakeFolds(corpus, 5, 3);
    EXPECT_EQ(folds, MakeFolds(corpus, 5, 3));
    ASSERT_EQ(folds.size(), 5u);
    std::map<std::string, size_t> spamFoldOf;
    std::vector<uint32_t> all;
    for (size_t f = 0; f < folds.size(); ++f) {
        size_t spam = 0;
        size_t boss = 0;
        for (uint32_t m : folds[f]) {
            all.push_back(m);
            if (corpus.mail[m].spam) {
                ++spam;
                const std::string group(SenderGroup(PrepareSender(corpus.mail[m].sender).upperDomain));
                const auto [where, added] = spamFoldOf.emplace(group, f);
                EXPECT_EQ(where->second, f) << group << " is split";
            } else {
                boss += corpus.mail[m].sender == "boss@work.example" ? 1u : 0u;
            }
        }
        EXPECT_NEAR(static_cast<double>(spam), static_cast<double>(corpus.SpamCount()) / 5, 7) << "fold " << f;
        EXPECT_EQ(folds[f].size() - spam, 40u) << "fold " << f;
        EXPECT_NEAR(static_cast<double>(boss), 100.0 / 5, 8) << "fold " << f;  // one sender, every fold
    }
    EXPECT_EQ(spamFoldOf.size(), 30u);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, corpus.All());

    // How far the ham's senders carry forward: half the later ham is the boss's, seen before.
    const auto spam = static_cast<uint32_t>(corpus.SpamCount());
    Split split;
    split.train = Range(spam, spam + 140);
    split.test = Range(spam + 140, spam + 200);
    const Recurrence recurrence = HamRecurrence(corpus, split);
    EXPECT_EQ(recurrence.ham, 60u);
    EXPECT_EQ(recurrence.sameAddress, 30u);
    EXPECT_EQ(recurrence.sameDomain, 60u);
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

TEST(LearnSearch, CatchesSpamWithinTheHamLimitOnMailItWasNotFittedOn) {
    LearnCorpus corpus;
    const char* spamWords[] = {"winner", "prize", "cash", "offer"};
    const char* hamWords[] = {"meeting", "patch", "lunch", "minutes", "release"};
    for (int i = 0; i < 60; ++i) {
        corpus.mail.push_back({std::string("claim your ") + spamWords[i % 4] + " now",
                               "promo" + std::to_string(i) + "@deals" + std::to_string(i % 6) + ".biz", true});
    }
    for (int i = 0; i < 240; ++i) {
        corpus.mail.push_back({std::string("Re: the ") + hamWords[i % 5] + (i % 7 == 0 ? " cash" : ""),
                               "colleague" + std::to_string(i % 4) + "@example.org", false});
    }
    const CandidateTable table = FindCandidates(corpus, {}, {}, {});
    ExistingValues none;
    none.subject.resize(corpus.mail.size());
    none.sender.resize(corpus.mail.size());
    SearchSettings settings;
    settings.maxHamRate = 0.0;
    settings.curveRates = {0.0, 0.02, 0.1};
    const SearchResult result = SearchRules({corpus, table, none, settings}, CrossSplits(MakeFolds(corpus, 10, 1)),
                                            LaterMailSplit(corpus, 0.3));
    EXPECT_TRUE(result.withinHamLimit);
    EXPECT_EQ(result.validated.hamFlagged, 0u);
    EXPECT_GE(result.validated.spamCaught, 54u);
    EXPECT_GT(result.rules.Size(), 0u);
    EXPECT_LE(result.rules.Size() + 2, settings.maxRules);
    ASSERT_EQ(result.heldOutScores.size(), corpus.mail.size());
    for (uint32_t m = 0; m < corpus.mail.size(); ++m) {
        EXPECT_TRUE(corpus.mail[m].spam || result.heldOutScores[m] < settings.threshold) << m;
    }

    // The curve is what the search would choose at each rate: at the rate asked for, the choice
    // made; at higher rates at least as much spam, and never more ham than the rate allows.
    ASSERT_EQ(result.curve.size(), 3u);
    EXPECT_EQ(result.curve[0].validated.spamCaught, result.validated.spamCaught);
    EXPECT_EQ(result.curve[0].cut, result.cut);
    for (size_t i = 0; i < result.curve.size(); ++i) {
        const Outcome& point = result.curve[i].validated;
        EXPECT_LE(point.hamFlagged, static_cast<size_t>(settings.curveRates[i] * 240)) << i;
        EXPECT_GE(point.spamCaught, i == 0 ? 0 : result.curve[i - 1].validated.spamCaught) << i;
    }
}

// The whole learner on a small mailbox: the current rules first, byte for byte, then the learned
// ones in the layout, no line twice in a file, and at most --max-rules learned lines.
LearnCorpus MeetingsAndMeds() {
    LearnCorpus corpus;
    for (int i = 0; i < 40; ++i) {
        corpus.mail.push_back({"Cheap meds " + std::to_string(i % 3), "offers@mail.pharma" + std::to_string(i % 5) + ".biz",
                               true, 1000 + i});
        corpus.mail.push_back({"Minutes of the meeting", i % 2 ? "ann@shop.com" : "bob@mail.shop.com", false, 1000 + i});
        corpus.mail.push_back({"Re: lunch", "cid@shop.com", false, 1000 + i});
    }
    return corpus;
}

// The layout's bar is in learned points whatever the threshold: below 100 the subject's first rule
// lowers more (at 50 the bar once went negative, and the points with it: most ham was flagged).
TEST(Learn, AnyThresholdSeparatesTheMail) {
    const LearnCorpus corpus = MeetingsAndMeds();
    for (const int32_t threshold : {50, 100, 130}) {
        SearchSettings settings;
        settings.threshold = threshold;
        const LearnResult result = LearnRules(corpus, {}, settings);
        EXPECT_EQ(result.after.outcome.spamCaught, 40u) << threshold;
        EXPECT_EQ(result.after.outcome.hamFlagged, 0u) << threshold;
    }
}

TEST(Learn, WritesTheCurrentRulesFirstAndNoLineTwice) {
    const LearnCorpus corpus = MeetingsAndMeds();
    RuleLines current;
    current.subject = {FormatSubjectLine(kSubjectContainsWord, "viagra", false, "100"), "not a rule"};
    SearchSettings settings;
    settings.maxRules = 12;
    const LearnResult result = LearnRules(corpus, current, settings);
    ASSERT_GE(result.proposed.subject.size(), 3u);
    EXPECT_EQ(result.proposed.subject[0], current.subject[0]);
    EXPECT_EQ(result.proposed.subject[1], "not a rule") << "carried over as it stands";
    EXPECT_EQ(result.rejected.subject, std::vector<std::string>{"not a rule"});
    EXPECT_TRUE(result.proposed.subject[2].starts_with(FormatSubjectLine(kSubjectEndsWith, "", false, "")))
        << "the layout's first subject rule";
    const size_t learned = result.proposed.subject.size() + result.proposed.sender.size() - current.subject.size();
    EXPECT_LE(learned, settings.maxRules);
    EXPECT_GT(result.after.outcome.spamCaught, 30u);
    EXPECT_EQ(result.after.outcome.hamFlagged, 0u);
    for (const std::vector<std::string>* file : {&result.proposed.subject, &result.proposed.sender}) {
        std::vector<std::string> sorted = *file;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    }
}

// The chart of a result: the chosen rate among the curve's in its order, marked once, and the
// held-out scores parted into spam and ham.
TEST(LearnChart, MarksTheChosenRateAmongTheCurvesAndPartsTheScores) {
    LearnCorpus corpus;
    corpus.mail = {{"a", "x@y.z", true}, {"b", "x@y.z", false}, {"c", "x@y.z", true}, {"d", "x@y.z", false}};
    LearnResult result;
    result.table.folds = 10;
    result.search.validated = {2, 1, 2, 0};
    result.search.curve = {{0.001, {2, 1, 2, 0}, 0}, {0.01, {2, 2, 2, 1}, 0}};
    result.search.heldOutScores = {150, -20, 90, 40};
    SearchSettings settings;
    settings.maxHamRate = 0.002;
    const reports::Chart chart = LearnChart(corpus, result, settings);
    EXPECT_EQ(chart.title, "Learning from 2 spam and 2 ham messages in 10 folds");
    ASSERT_EQ(chart.panels.size(), 3u);
    const reports::Panel& trade = chart.panels[0];
    ASSERT_EQ(trade.points.size(), 3u);
    EXPECT_EQ(trade.points[0].label, "0.1%, 0.2% chosen") << "the chosen rate chose the same cut as 0.1%";
    EXPECT_TRUE(trade.points[1].chosen);
    EXPECT_EQ(trade.points[2].label, "1%");
    EXPECT_EQ(chart.panels[1].title, "held-out spam (2 messages)");
    EXPECT_EQ(chart.panels[1].notes[0], "1 of 2 messages at or above 100 (50%)");
    EXPECT_EQ(chart.panels[2].title, "held-out ham (2 messages)");

    settings.maxHamRate = 0.01;  // on the curve: marked there, not added
    EXPECT_EQ(LearnChart(corpus, result, settings).panels[0].points.size(), 2u);
    EXPECT_EQ(LearnChart(corpus, result, settings).panels[0].points[1].label, "1% chosen");

    result.search = {};  // no ham held out: nothing was chosen
    EXPECT_TRUE(LearnChart(corpus, result, settings).panels[0].points.empty());
}

}  // namespace
}  // namespace tarvisk::learn
