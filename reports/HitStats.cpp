/*
 * Tallies, for each rule, how many scored messages it added points to and how many of those
 * reached the threshold, then renders the tallies as a table, as CSV or as a chart. A constructor
 * first lists the rules under their file and line number. Count then looks up every hit of an
 * explanation by that same pair, so the listed rules must be the ones the messages were scored on.
 * The renderers take their rows from Sorted, which orders a copy and leaves the tallies as they
 * are.
 */
#include "reports/HitStats.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "reports/ReportText.h"
#include "reports/RuleWords.h"
#include "rules/Cp1252.h"
#include "rules/RuleFileReader.h"
#include "rules/RuleFormat.h"

namespace tarvisk::reports {

namespace {

// Quotes a field only when it holds a comma, a quote or a line break, and doubles each quote
// inside it: a,"b" becomes "a,""b""".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

// How often a rule pushed a message the way its total did not go: points added to a message that
// stayed below the threshold, or points taken from one that reached it.
size_t Misses(const RuleStats& rule) {
    // With added 10 and reached 4, a rule of +5 points has 6 misses and one of -5 has 4. Count
    // raises reached only together with added, so the difference cannot wrap below zero.
    return rule.points < 0 ? rule.reached : rule.added - rule.reached;
}

}  // namespace

HitStats::HitStats(const std::string& folder, int32_t threshold) : threshold_(threshold) {
    for (RuleFile file : {RuleFile::Subject, RuleFile::Sender}) {
        RuleFileContent content;
        try {
            content = ReadRuleFileAt(folder + std::string(RuleFileName(file)));
        } catch (const std::system_error&) {
            continue;
        }
        rules_.Add(file, content.AfterFirstLine(), 2);
    }
}

HitStats::HitStats(const std::vector<std::string>& subjectLines,
                   const std::vector<std::string>& senderLines,
                   int32_t threshold)
    : threshold_(threshold) {
    rules_.Add(RuleFile::Subject, subjectLines, 2);
    rules_.Add(RuleFile::Sender, senderLines, 2);
}

void HitStats::Count(const Explanation& explanation, int32_t total) {
    // A total equal to the threshold counts as reached.
    const bool reached = total >= threshold_;
    messagesReached_ += reached ? 1 : 0;
    for (const RuleHit& hit : explanation.hits) {
        // A hit without a listed rule, as when its file could not be read above, is passed over.
        if (RuleStats* rule = rules_.Find(hit.file, hit.line); rule != nullptr) {
            ++rule->added;
            rule->reached += reached ? 1 : 0;
        }
    }
}

std::vector<RuleStats> HitStats::Sorted() const {
    std::vector<RuleStats> sorted = rules_.Tallies();
    std::stable_sort(sorted.begin(), sorted.end(), [](const RuleStats& a, const RuleStats& b) {
        // Rules without hits come first and tie among themselves with 0 misses; the stable sort
        // leaves ties in file order.
        if ((a.added == 0) != (b.added == 0)) {
            return a.added == 0;
        }
        return Misses(a) > Misses(b);
    });
    return sorted;
}

std::string FormatStatsTable(const HitStats& stats, std::string_view scored) {
    const std::string reachedTitle = ">=" + std::to_string(stats.Threshold());
    std::string text =
        Padded("added", 6) + Padded(reachedTitle, 8) + Padded("below", 7) + Padded("points", 8) + "  rule\n";
    size_t dead = 0;
    const std::vector<RuleStats> sorted = stats.Sorted();
    for (const RuleStats& rule : sorted) {
        const std::string place = std::string(RuleFileName(rule.file)) + " line " + std::to_string(rule.line);
        // The widths 6, 8, 7 and 8 repeat those of the title row and must change together with
        // them.
        text += Padded(std::to_string(rule.added), 6) + Padded(std::to_string(rule.reached), 8) +
                Padded(std::to_string(rule.added - rule.reached), 7) + Padded(std::to_string(rule.points), 8) + "  " +
                place + ColumnGap(place.size(), 22) + Shown(rule.words) + "\n";
        dead += rule.added == 0 ? 1 : 0;
    }
    text += std::string(scored) + ", " + std::to_string(stats.MessagesReached()) + " at or above " +
            std::to_string(stats.Threshold()) + "; " + std::to_string(dead) + " of " +
            reports::Counted(sorted.size(), "rule", "rules") + " never added points\n";
    return text;
}

std::string FormatStatsCsv(const HitStats& stats) {
    std::string text = "file,line,rule,points,added,reached_threshold\r\n";
    for (const RuleStats& rule : stats.Sorted()) {
        text += std::string(RuleFileName(rule.file)) + "," + std::to_string(rule.line) + "," +
                CsvField(Shown(rule.words)) + "," + std::to_string(rule.points) + "," + std::to_string(rule.added) +
                "," + std::to_string(rule.reached) + "\r\n";
    }
    return text;
}

Chart StatsChart(const HitStats& stats, const std::vector<ScoreSeries>& scores, std::string title) {
    // The last argument, 0 here and 1 for the rules panel below, is the column: left, then right.
    Chart chart{std::move(title), ScoreHistograms(scores, stats.Threshold(), 0)};
    std::vector<RuleBar> rules;
    for (const RuleStats& rule : stats.Sorted()) {
        rules.push_back({FromWindows1252(rule.words), rule.added, rule.reached});
    }
    chart.panels.push_back(TopRulesPanel(std::move(rules), stats.Threshold(), 1));
    return chart;
}

}  // namespace tarvisk::reports
