// Hit statistics: per rule, how many messages it added points to and how many of those reached a
// threshold, so that dead and noisy rules stand out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/Chart.h"
#include "reports/Explain.h"
#include "reports/RuleTallies.h"

namespace tarvisk::reports {

struct RuleStats : RuleRow {
    size_t added = 0;    // messages the rule added points to
    size_t reached = 0;  // of those, the messages whose total reached the threshold
};

class HitStats {
  public:
    // Lists every rule that the readers accept in the two rule files of folder; a file that
    // cannot be read gives no rules (the plug-in warns about it when it scores).
    HitStats(const std::string& folder, int32_t threshold);
    // Lists every rule among rule lines held in memory, as Save writes them after the header:
    // lines[0] is line 2 of its file.
    HitStats(const std::vector<std::string>& subjectLines,
             const std::vector<std::string>& senderLines,
             int32_t threshold);

    // Counts one scored message: the rules that added points to it, and its total.
    void Count(const Explanation& explanation, int32_t total);

    // Rules that never added points first, then the ones that most often pushed a message the way
    // its total did not go (positive points on messages that stayed below the threshold, negative
    // points on messages that reached it), then file order.
    std::vector<RuleStats> Sorted() const;

    int32_t Threshold() const { return threshold_; }
    size_t MessagesReached() const { return messagesReached_; }

  private:
    int32_t threshold_;
    RuleTallies<RuleStats> rules_;  // subject rules, then sender rules, each in file order
    size_t messagesReached_ = 0;
};

// The statistics as a table (UTF-8) with a summary line that begins with scored, the run's own
// words for how many messages it scored and skipped.
std::string FormatStatsTable(const HitStats& stats, std::string_view scored);

// The statistics as CSV with a header row: file, line, rule, points, added, reached_threshold.
std::string FormatStatsCsv(const HitStats& stats);

// The statistics as a chart under title: where the scores of each series (an input of the run) fall
// against the threshold in the left column, the rules that added points most often in the right.
Chart StatsChart(const HitStats& stats, const std::vector<ScoreSeries>& scores, std::string title);

}  // namespace tarvisk::reports
