/*
 * Turns the outcome of a learning run into text for the user. FormatLearnResult builds the whole
 * report by calling the formatters for false positives, rule hits, the table and the curve, and
 * appending what each returns. The functions keep no state and print nothing; the caller decides
 * where the text goes. Measurements refer to mail by its index in the corpus, so a corpus and the
 * results shown with it must belong together.
 */
#include "learn/LearnReport.h"

#include <algorithm>
#include <cstdio>

#include "reports/ReportText.h"
#include "reports/RuleWords.h"
#include "scoring/uCheck.h"

namespace tarvisk::learn {

using reports::ColumnGap;
using reports::Padded;
using reports::Shown;
using reports::Signed;

namespace {

// The label column is 24 wide after two leading blanks, so the figures start at column 26, the
// width FormatLearnTable gives its header.
std::string Row(const std::string& label, const Outcome& outcome) {
    std::string row = "  " + label;
    row += ColumnGap(label.size(), 24);
    row += Padded(CountAndShare(outcome.spamCaught, outcome.spam), 22) + "  ";
    row += Padded(CountAndShare(outcome.hamFlagged, outcome.ham), 22) + "\n";
    return row;
}

}  // namespace

// A total of 0 is shown as 0.00% instead of dividing by zero. The percentage is padded to six
// characters, so 2.40 and 100.00 take the same room and stay aligned.
std::string CountAndShare(size_t count, size_t of) {
    char share[32];
    std::snprintf(share, sizeof share, "%6.2f%%",
                  of == 0 ? 0.0 : 100.0 * static_cast<double>(count) / static_cast<double>(of));
    return std::to_string(count) + " of " + std::to_string(of) + " " + share;
}

std::string FormatFalsePositives(const std::string& title, const LearnCorpus& corpus, const Measurement& measurement) {
    // Leaves out the title too, so FormatLearnResult can append the result without testing it and
    // no heading stands over an empty list.
    if (measurement.falsePositives.empty()) {
        return {};
    }
    std::string text = title + "\n";
    for (const FalsePositive& fp : measurement.falsePositives) {
        // fp.message is an index into corpus.mail, so this must be the corpus that was measured.
        const LabelledMail& message = corpus.mail[fp.message];
        text += "  " + Padded(std::to_string(fp.total), 6) + "  subject \"" + Shown(message.subject) + "\"\n";
        text += "          sender  \"" + Shown(message.sender) + "\"\n";
        for (const RuleHit& hit : fp.rules) {
            text += "          " + Padded(Signed(hit.points), 6) + "  " + std::string(RuleFileName(hit.file)) +
                    " line " + std::to_string(hit.line) + "  " + Shown(hit.words) + "\n";
        }
    }
    return text;
}

std::string FormatRuleHits(const Measurement& measurement,
                           size_t firstSubjectLine,
                           size_t firstSenderLine,
                           const HeldOn& heldOn) {
    std::string text = "  points   spam    ham  rule\n";
    for (const RuleTally& rule : measurement.rules) {
        // Each file has its own first line to show, as the two are numbered separately.
        // FormatLearnResult passes 0 for both to list the current rules without skipping one.
        if (rule.line < (rule.file == RuleFile::Subject ? firstSubjectLine : firstSenderLine)) {
            continue;
        }
        text += "  " + Padded(Signed(rule.points), 6) + " " + Padded(std::to_string(rule.spamHits), 6) + " " +
                Padded(std::to_string(rule.hamHits), 6) + "  " + std::string(RuleFileName(rule.file)) + " line " +
                std::to_string(rule.line) + "  " + Shown(rule.words);
        // The note is for a rule with no hits that still holds on some mail; a single hit is
        // enough to suppress it. In the pair found, first counts spam and second counts ham. With
        // the default empty heldOn no row gets a note.
        const auto held = heldOn.find({rule.file, rule.line});
        if (rule.spamHits + rule.hamHits == 0 && held != heldOn.end() && held->second.first + held->second.second > 0) {
            text += "  (holds on " + std::to_string(held->second.first) + " spam, " +
                    std::to_string(held->second.second) + " ham, each past " + std::to_string(SpamScoreLimit) +
                    " before it)";
        }
        text += "\n";
    }
    return text;
}

std::string FormatLearnTable(const LearnTable& table) {
    std::string header = "  at or above " + std::to_string(table.threshold);
    // The header's size already includes its two leading blanks, hence 26 here against 24 in Row.
    header += ColumnGap(header.size(), 26);
    std::string text = header + Padded("spam caught", 22) + "  " + Padded("ham flagged", 22) + "\n";
    text += Row("before, training", table.beforeTraining);
    text += Row("after, training", table.afterTraining);
    text += Row("after, in the folds", table.afterFolds);
    text += Row("after, on later mail", table.afterLater);
    char later[32];
    // laterShare is a fraction and is rounded to a whole percent: 0.2 is shown as 20%.
    std::snprintf(later, sizeof later, "%.0f%%", 100 * table.laterShare);
    text += "  In the folds, each of " + std::to_string(table.folds) +
            " is scored by rules fitted on the others; a spammer's registered\n"
            "  sender domain has all its spam in one fold, and the ham is dealt out by message. On later mail:\n"
            "  fitted on the earlier mail by date, scoring the latest " +
            std::string(later) + " of the spam and of the ham.\n";
    text += "  The rules before are not fitted, so they score the same either way.\n";
    // Both counts are shares of the same later ham, so they can be compared: they tell how much of
    // it comes from senders the earlier ham already had.
    const Recurrence& r = table.laterHam;
    text += "  Of the later ham, " + CountAndShare(r.sameAddress, r.ham) + " come from an address, and " +
            CountAndShare(r.sameDomain, r.ham) + " from a\n  registered domain, that the earlier ham came from.\n";
    return text;
}

// Relies on the rejected lines being counted among the current ones: 12 subject lines with 1
// rejected are reported as 11. The sizes are unsigned, so the difference must not fall below zero.
std::string FormatCurrentRules(const std::string& where, const LearnResult& result) {
    return "Current rules in " + where + ": " +
           std::to_string(result.current.subject.size() - result.rejected.subject.size()) + " subject, " +
           std::to_string(result.current.sender.size() - result.rejected.sender.size()) + " sender";
}

std::string FormatLearnResult(const LearnCorpus& corpus, const LearnResult& result, const SearchSettings& settings) {
    const std::string threshold = std::to_string(settings.threshold);
    std::string text = FormatFalsePositives(
        "Ham that the current rules score " + threshold + " or more (false positives):", corpus, result.before);
    // Without current rules there is nothing to tally, so the heading is left out as well.
    if (!result.before.rules.empty()) {
        text += "\nCurrent rules on this mail:\n" + FormatRuleHits(result.before, 0, 0);
    }
    text += "\n" + FormatLearnTable(result.table);
    const SearchResult& search = result.search;
    // Shared by the two formatted passages below. snprintf cuts off what does not fit, so a longer
    // paragraph may need a larger buffer.
    char line[1024];
    // maxHamRate is a fraction, so 0.001 is printed as 0.10%.
    if (!search.withinHamLimit) {
        std::snprintf(line, sizeof line, "  no cut kept the ham flagged within %.2f%% in the folds; this one flags the least\n",
                      100 * settings.maxHamRate);
        text += line;
    }
    text += "\n" + FormatCurve(search.curve);
    const WalkLayout& layout = search.layout;
    // Taken from the layout the search chose, not from settings.layout, because the search may
    // have moved the subject offset. With offsets -25 and +99 and a threshold of 100 the bar is
    // 100 + 25 - 99 = 26, and a subject alone needs 100 + 25 = 125.
    const int32_t bar = layout.Bar(settings.threshold);
    // The proposed sets contain the current lines, so the differences count just the added ones.
    // The arguments must stay in the order of the placeholders.
    std::snprintf(line, sizeof line,
                  "\nProposed rules: %zu subject, %zu sender lines, from %zu candidates, fitted together (a logistic\n"
                  "model). The first learned subject rule, EndsWith \"\" %+d, holds on every subject, and the sender\n"
                  "rule with No Condition on both parts, %+d, after the sender rules that lower scores, on every\n"
                  "sender: so a message reaches %s when its learned rules add up to %d, while a subject alone needs\n"
                  "%d to reach %d and skip the sender; below that a sender you know can still lower it. Hits count\n"
                  "the messages a rule added points to on this mail; rules after a walk's stop at %d add none:\n",
                  result.proposed.subject.size() - result.current.subject.size(),
                  result.proposed.sender.size() - result.current.sender.size(), result.candidates,
                  layout.subjectOffset, layout.senderOffset, threshold.c_str(), bar,
                  SpamScoreLimit - layout.subjectOffset, SpamScoreLimit, SpamScoreLimit);
    text += line;
    // heldOn goes with this list alone, so a proposed rule that is not reached can be told from
    // one that matches nothing.
    text += FormatRuleHits(result.after, result.current.subject.size() + 2, result.current.sender.size() + 2,
                           result.heldOn);
    text +=
        FormatFalsePositives("\nHam that the proposed rules score " + threshold + " or more:", corpus, result.after);
    return text;
}

std::string FormatCurve(const std::vector<CurvePoint>& curve) {
    std::string text = "  In the folds, as --max-ham-rate chooses:\n";
    text += "  --max-ham-rate   " + Padded("spam caught", 22) + "  " + Padded("ham flagged", 22) + "\n";
    for (const CurvePoint& point : curve) {
        char rate[32];
        // The rate is a fraction shown in percent without trailing zeros: 0.001 becomes 0.1.
        std::snprintf(rate, sizeof rate, "%g", 100 * point.maxHamRate);
        std::string row = "  " + std::string(rate);
        // 19 is the width of the heading's first column: two blanks, the 14 characters of the
        // option and three blanks.
        row += ColumnGap(row.size(), 19);
        text += row + Padded(CountAndShare(point.validated.spamCaught, point.validated.spam), 22) + "  " +
                Padded(CountAndShare(point.validated.hamFlagged, point.validated.ham), 22) + "\n";
    }
    return text;
}

std::string FormatFolds(const LearnCorpus& corpus, const std::vector<std::vector<uint32_t>>& folds) {
    // Turns the lists of messages per fold into a fold per message, so the lines can follow the
    // corpus order. A message found in no fold is written with fold 0.
    std::vector<size_t> foldOf(corpus.mail.size(), 0);
    for (size_t f = 0; f < folds.size(); ++f) {
        for (uint32_t m : folds[f]) {
            foldOf[m] = f;
        }
    }
    // Works on a copy, so the corpus keeps its text. Without it a tab in a subject would add a
    // column and a line break would split the record. Bytes are replaced one for one, so a CR and
    // LF become two blanks.
    const auto field = [](std::string value) {
        std::replace_if(
            value.begin(), value.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
        return value;
    };
    std::string text;
    for (size_t m = 0; m < corpus.mail.size(); ++m) {
        const LabelledMail& message = corpus.mail[m];
        text += std::to_string(foldOf[m]) + (message.spam ? "\tspam\t" : "\tham\t") + field(message.subject) + "\t" +
                field(message.sender) + "\n";
    }
    return text;
}

}  // namespace tarvisk::learn
