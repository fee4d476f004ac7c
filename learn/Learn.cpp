#include "learn/Learn.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "learn/LearnValidation.h"
#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"

namespace tarvisk::learn {

namespace {

constexpr uint32_t kFoldSeed = 7;
constexpr double kLaterShare = 0.3;  // the later mail held out to see how rules carry forward in time

template <class Parse>
std::vector<std::string> Rejected(const std::vector<std::string>& lines, Parse parse) {
    std::vector<std::string> rejected;
    for (const std::string& line : lines) {
        if (!parse(line)) {
            rejected.push_back(line);
        }
    }
    return rejected;
}

// What each learned line that added points to no message holds on, by its own condition.
HeldOn HeldOnOf(const LearnCorpus& corpus, const Measurement& after, const RuleLines& proposed, const RuleLines& current) {
    HeldOn heldOn;
    for (const RuleTally& rule : after.rules) {
        const bool subject = rule.file == RuleFile::Subject;
        const size_t first = (subject ? current.subject.size() : current.sender.size()) + 2;
        if (rule.line < first || rule.spamHits + rule.hamHits != 0) {
            continue;
        }
        const std::string& line = (subject ? proposed.subject : proposed.sender)[rule.line - 2];
        TSubjectFormat s;
        TSenderFormat r;
        if (subject ? !ParseSubjectLine(line, s) : !ParseSenderLine(line, r)) {
            continue;
        }
        std::pair<size_t, size_t> counts;
        for (const LabelledMail& message : corpus.mail) {
            bool holds = false;
            if (subject) {
                const PreparedSubject text = PrepareSubject(message.subject);
                holds = SubjectRuleValue(s, text.text, text.upper) != 0;
            } else {
                holds = SenderRuleValue(r, PrepareSender(message.sender).Parts()) != 0;
            }
            if (holds) {
                ++(message.spam ? counts.first : counts.second);
            }
        }
        heldOn[{rule.file, rule.line}] = counts;
    }
    return heldOn;
}

}  // namespace

LearnResult LearnRules(const LearnCorpus& corpus,
                       const RuleLines& current,
                       const SearchSettings& settings,
                       const LearnProgress& progress) {
    LearnResult result;
    result.current = current;
    result.rejected.subject = Rejected(current.subject, [](const std::string& line) {
        TSubjectFormat r;
        return ParseSubjectLine(line, r);
    });
    result.rejected.sender = Rejected(current.sender, [](const std::string& line) {
        TSenderFormat r;
        return ParseSenderLine(line, r);
    });
    const std::vector<TSubjectFormat> subjectRules = SubjectRulesOf(result.current.subject);
    const std::vector<TSenderFormat> senderRules = SenderRulesOf(result.current.sender);
    result.before = MeasureRules(corpus, result.current, settings.threshold, progress);

    const CandidateTable table = FindCandidates(corpus, CandidateLimits{}, subjectRules, senderRules, progress);
    result.candidates = table.candidates.size();
    const ExistingValues existing = ValuesOf(corpus, subjectRules, senderRules);
    const SearchContext context{corpus, table, existing, settings};
    result.folds = MakeFolds(corpus, settings.folds, kFoldSeed);
    const Split later = LaterMailSplit(corpus, kLaterShare);
    result.search = SearchRules(context, CrossSplits(result.folds), later, progress);

    result.proposed = result.current;
    for (const std::string& line : LayoutLines(table, result.search.rules.subject, RuleFile::Subject, settings.layout)) {
        result.proposed.subject.push_back(line);
    }
    for (const std::string& line : LayoutLines(table, result.search.rules.sender, RuleFile::Sender, settings.layout)) {
        result.proposed.sender.push_back(line);
    }
    result.after = MeasureRules(corpus, result.proposed, settings.threshold, progress);
    result.heldOn = HeldOnOf(corpus, result.after, result.proposed, result.current);

    result.table = {result.before.outcome,
                    result.after.outcome,
                    result.search.validated,
                    result.search.later,
                    result.folds.size(),
                    kLaterShare,
                    settings.threshold,
                    HamRecurrence(corpus, later)};
    return result;
}

}  // namespace tarvisk::learn
