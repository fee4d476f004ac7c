/*
 * Runs the learning from start to end, each step feeding the next. The parsed current rules keep
 * FindCandidates from offering the same rules again, its table feeds SearchRules, and the rules
 * found there become lines appended to the current ones. The proposal is then measured with the
 * same threshold as the current rules were, so that before and after can be compared directly.
 * HeldOnOf comes last, since it picks its rules by the tallies of that second measurement.
 */
#include "learn/Learn.h"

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
    // A learned rule without a hit in the tallies, parsed once here and not again for each
    // message; only the record that file names is filled in.
    struct Idle {
        RuleFile file;
        size_t line;
        TSubjectFormat subject;
        TSenderFormat sender;
    };
    std::vector<Idle> idle;
    for (const RuleTally& rule : after.rules) {
        const bool subject = rule.file == RuleFile::Subject;
        const size_t first = (subject ? current.subject.size() : current.sender.size()) + 2;
        if (rule.line < first || rule.spamHits + rule.hamHits != 0) {
            continue;
        }
        Idle entry{rule.file, rule.line, {}, {}};
        const std::string& line = (subject ? proposed.subject : proposed.sender)[rule.line - 2];
        if (subject ? ParseSubjectLine(line, entry.subject) : ParseSenderLine(line, entry.sender)) {
            idle.push_back(std::move(entry));
        }
    }
    HeldOn heldOn;
    for (const Idle& rule : idle) {
        // Entered with zeros before any counting, so that a rule that holds on no message still
        // has an entry.
        heldOn[{rule.file, rule.line}] = {0, 0};
    }
    for (size_t m = 0; m < corpus.mail.size() && !idle.empty(); ++m) {
        const LabelledMail& message = corpus.mail[m];
        const PreparedSubject subject = PrepareSubject(message.subject);
        const PreparedSender sender = PrepareSender(message.sender);
        for (const Idle& rule : idle) {
            // Tested for being other than 0, not for being above it, so that a rule with negative
            // points counts as holding too.
            const bool holds = rule.file == RuleFile::Subject
                                   ? SubjectRuleValue(rule.subject, subject.text, subject.upper) != 0
                                   : SenderRuleValue(rule.sender, sender.Parts()) != 0;
            if (holds) {
                auto& counts = heldOn[{rule.file, rule.line}];
                ++(message.spam ? counts.first : counts.second);
            }
        }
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

    // Learned lines are only added at the end, so the current ones keep their line numbers;
    // HeldOnOf tells the two apart by the number of current lines.
    result.proposed = result.current;
    const WalkLayout& layout = result.search.layout;
    for (const std::string& line : LayoutLines(table, result.search.rules.subject, RuleFile::Subject, layout)) {
        result.proposed.subject.push_back(line);
    }
    for (const std::string& line : LayoutLines(table, result.search.rules.sender, RuleFile::Sender, layout)) {
        result.proposed.sender.push_back(line);
    }
    result.after = MeasureRules(corpus, result.proposed, settings.threshold, progress);
    result.heldOn = HeldOnOf(corpus, result.after, result.proposed, result.current);

    // Filled by position, in the order of LearnTable's fields. The first four are all of type
    // Outcome, so two of them swapped would still compile and mislabel the figures.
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
