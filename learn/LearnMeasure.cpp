/*
 * Applies rules to a whole corpus in two ways. MeasureRules runs the full message scoring and
 * learns through an observer which lines counted, building tallies for the lines and a list of the
 * ham that was flagged. ValuesOf evaluates parsed rules one by one and keeps their values for each
 * message, with no total or threshold; SubjectRulesOf and SenderRulesOf make such parsed rules
 * from lines.
 */
#include "learn/LearnMeasure.h"

#include <utility>

#include "scoring/uCheck.h"

namespace tarvisk::learn {

namespace {

// Notes the rules that counted for one message.
class Recorder final : public ScoreObserver {
  public:
    // The words stay empty here, as the observer is not given them; MeasureRules fills them in
    // from the line's tally.
    void SubjectRuleCounted(size_t lineNumber, const TSubjectFormat&, int32_t value) override {
        hits.push_back({RuleFile::Subject, lineNumber, {}, value});
    }
    void SenderRuleCounted(size_t lineNumber, const TSenderFormat&, int32_t value) override {
        hits.push_back({RuleFile::Sender, lineNumber, {}, value});
    }

    std::vector<RuleHit> hits;
};

}  // namespace

// A rejected line leaves no gap, so an index in the result matches the index in lines only when
// all lines before it were accepted.
std::vector<TSubjectFormat> SubjectRulesOf(const std::vector<std::string>& lines) {
    std::vector<TSubjectFormat> rules;
    TSubjectFormat rule;
    for (const std::string& line : lines) {
        if (ParseSubjectLine(line, rule)) {
            rules.push_back(rule);
        }
    }
    return rules;
}

std::vector<TSenderFormat> SenderRulesOf(const std::vector<std::string>& lines) {
    std::vector<TSenderFormat> rules;
    TSenderFormat rule;
    for (const std::string& line : lines) {
        if (ParseSenderLine(line, rule)) {
            rules.push_back(rule);
        }
    }
    return rules;
}

ExistingValues ValuesOf(const LearnCorpus& corpus,
                        const std::vector<TSubjectFormat>& subject,
                        const std::vector<TSenderFormat>& sender) {
    ExistingValues values;
    values.subject.resize(corpus.mail.size());
    values.sender.resize(corpus.mail.size());
    for (size_t m = 0; m < corpus.mail.size(); ++m) {
        const PreparedSubject preparedSubject = PrepareSubject(corpus.mail[m].subject);
        for (const TSubjectFormat& rule : subject) {
            // Zero is dropped but a negative value is kept, since it lowers a score: rules giving
            // 40, 0 and -10 leave 40 and -10, in rule order, with nothing to tell which rule gave
            // which.
            if (const int32_t value = SubjectRuleValue(rule, preparedSubject.text, preparedSubject.upper); value != 0) {
                values.subject[m].push_back(value);
            }
        }
        const PreparedSender preparedSender = PrepareSender(corpus.mail[m].sender);
        for (const TSenderFormat& rule : sender) {
            if (const int32_t value = SenderRuleValue(rule, preparedSender.Parts()); value != 0) {
                values.sender[m].push_back(value);
            }
        }
    }
    return values;
}

Measurement MeasureRules(const LearnCorpus& corpus,
                         const RuleLines& lines,
                         int32_t threshold,
                         const LearnProgress& progress) {
    Measurement measurement;
    reports::RuleTallies<RuleTally> tallies;
    tallies.Add(RuleFile::Subject, lines.subject, 2);
    tallies.Add(RuleFile::Sender, lines.sender, 2);

    // Each line's rule read once for all the messages, not again for every message.
    const ReadRuleLines subjectRead(RuleFile::Subject, lines.subject);
    const ReadRuleLines senderRead(RuleFile::Sender, lines.sender);
    const RuleSource subjectRules = RuleSource::FromReadLines(subjectRead);
    const RuleSource senderRules = RuleSource::FromReadLines(senderRead);
    for (size_t m = 0; m < corpus.mail.size(); ++m) {
        const LabelledMail& message = corpus.mail[m];
        Recorder recorder;
        const int32_t total =
            ScoreMessage(message.subject, message.sender, subjectRules, senderRules, &recorder, kQuiet).total;
        // A total equal to the threshold already flags the message: with a threshold of 100, 100
        // is flagged and 99 is not.
        const bool flagged = total >= threshold;
        measurement.outcome.Add(message.spam, flagged);
        for (RuleHit& hit : recorder.hits) {
            // The result of Find is used unchecked, so the line numbers reported by the scoring
            // must be among those given to the tallies above, which start at 2.
            RuleTally& tally = *tallies.Find(hit.file, hit.line);
            ++(message.spam ? tally.spamHits : tally.hamHits);
            hit.words = tally.words;
        }
        if (flagged && !message.spam) {
            // The hits can be moved out because they have been tallied by now and the recorder
            // lasts for this message only.
            measurement.falsePositives.push_back({m, total, std::move(recorder.hits)});
        }
        if (progress && m % 256 == 0) {
            progress("measuring", m, corpus.mail.size());
        }
    }
    measurement.rules = tallies.Take();
    return measurement;
}

}  // namespace tarvisk::learn
