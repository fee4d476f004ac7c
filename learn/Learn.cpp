/*
 * Runs the learning as a sequence in which each step feeds the next. The current lines are
 * filtered first, and the baseline measurement, the candidate search and the proposal all work
 * from the filtered set. The search's choice of settings is then scored on splits it was not made
 * on, and the learned rules are turned back into text lines. Both measurements use the same corpus
 * and threshold, so before and after can be compared.
 */
#include "learn/Learn.h"

#include <string>
#include <vector>

#include "learn/LearnValidation.h"
#include "rules/RuleFormat.h"

namespace tarvisk::learn {

namespace {

constexpr uint32_t kFoldSeed = 7;
constexpr double kLaterShare = 0.3;  // the later mail held out to see how rules carry forward in time

// Keeps the order, text and duplicates of the lines as they are. The callers' parse functions give
// only a verdict; the record they fill is thrown away.
template <class Parse>
std::vector<std::string> Accepted(const std::vector<std::string>& lines, Parse parse) {
    std::vector<std::string> accepted;
    for (const std::string& line : lines) {
        if (parse(line)) {
            accepted.push_back(line);
        }
    }
    return accepted;
}

// The points come from the search, not from the candidate's own record, which holds just the 1 it
// was decided with. candidate.file tells which of the two records was filled, so only that one may
// be read.
std::string ProposedLine(const Candidate& candidate, int32_t points) {
    const std::string text = std::to_string(points);
    if (candidate.file == RuleFile::Subject) {
        const TSubjectFormat& r = candidate.subject;
        return FormatSubjectLine(r.Condition, r.Pattern, r.CaseMatters, text);
    }
    const TSenderFormat& r = candidate.sender;
    return FormatSenderLine(r.UserCondition, r.UserPattern, r.DomainCondition, r.DomainPattern, r.CaseMatters, text);
}

}  // namespace

LearnResult LearnRules(const LearnCorpus& corpus,
                       const RuleLines& current,
                       const SearchSettings& settings,
                       const LearnProgress& progress) {
    LearnResult result;
    result.current.subject = Accepted(current.subject, [](const std::string& line) {
        TSubjectFormat r;
        return ParseSubjectLine(line, r);
    });
    result.current.sender = Accepted(current.sender, [](const std::string& line) {
        TSenderFormat r;
        return ParseSenderLine(line, r);
    });
    const std::vector<TSubjectFormat> subjectRules = SubjectRulesOf(result.current.subject);
    const std::vector<TSenderFormat> senderRules = SenderRulesOf(result.current.sender);
    // Measured on the filtered lines, which also open the proposal, so a current rule has the same
    // line number in before and after.
    result.before = MeasureRules(corpus, result.current, settings.threshold, progress);

    const CandidateTable table = FindCandidates(corpus, CandidateLimits{}, subjectRules, senderRules, progress);
    result.candidates = table.candidates.size();
    const ExistingValues existing = ValuesOf(corpus, subjectRules, senderRules);
    const SearchContext context{corpus, table, existing, settings};
    // The settings are chosen in folds by sender domain, unless one domain holds most of one kind of
    // mail; the choice is then judged the other way too, and on later mail, for comparison.
    const auto domainFolds = MakeDomainFolds(corpus, settings.folds);
    const auto messageFolds = MakeFolds(corpus, settings.folds, kFoldSeed);
    const bool byDomain = !Lopsided(corpus, domainFolds);
    result.domainFolds = domainFolds;
    result.search = SearchRules(context, CrossSplits(byDomain ? domainFolds : messageFolds), progress);
    const Outcome otherWay =
        Validate(context, CrossSplits(byDomain ? messageFolds : domainFolds), result.search.choice, progress);
    const Outcome later = Validate(context, {LaterMailSplit(corpus, kLaterShare)}, result.search.choice, progress);

    result.proposed = result.current;
    for (const ProposedRule& rule : result.search.rules.subject) {
        const Candidate& candidate = table.candidates[rule.candidate];
        result.proposed.subject.push_back(ProposedLine(candidate, rule.points));
        result.heldOn[{RuleFile::Subject, result.proposed.subject.size() + 1}] = {candidate.spamHits,
                                                                                  candidate.hamHits};
    }
    for (const ProposedRule& rule : result.search.rules.sender) {
        const Candidate& candidate = table.candidates[rule.candidate];
        result.proposed.sender.push_back(ProposedLine(candidate, rule.points));
        result.heldOn[{RuleFile::Sender, result.proposed.sender.size() + 1}] = {candidate.spamHits, candidate.hamHits};
    }
    result.after = MeasureRules(corpus, result.proposed, settings.threshold, progress);

    // Filled by position, so the order must match the fields of LearnTable. When byDomain is false
    // the third and fourth outcomes swap sources: the one by domain comes from otherWay and the
    // one by message from the search itself.
    result.table = {result.before.outcome,
                    result.after.outcome,
                    byDomain ? result.search.validated : otherWay,
                    byDomain ? otherWay : result.search.validated,
                    later,
                    settings.folds,
                    kLaterShare,
                    settings.threshold,
                    byDomain};
    return result;
}

}  // namespace tarvisk::learn
