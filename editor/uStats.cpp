/*
 * Scores the chosen mail on copies of the two rule tables in background work, and shows a table of
 * rules, a chart and a status text. The work fills pending_; Tick, called from the window's timer,
 * moves that report into shown_ once the work has ended, and clicks on the list look only at
 * shown_. So pending_ belongs to the work for as long as it runs. The list and status texts are
 * converted to Windows-1252 on the way, while the chart's texts stay in UTF-8.
 */
#include "editor/uStats.h"

#include <exception>
#include <optional>
#include <utility>

#include "editor/MailRead.h"
#include "editor/Rows.h"
#include "editor/WindowWork.h"
#include "reports/Explain.h"
#include "reports/HitStats.h"
#include "reports/OptionValues.h"
#include "rules/Cp1252.h"
#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"

namespace tarvisk::editor {

namespace {

// Cuts the report's text (UTF-8) into the window's lines (Windows-1252).
std::vector<std::string> WindowLines(const std::string& utf8) {
    // A line feed ends a line rather than separating two: "a\nb\n" gives "a" and "b" with no empty
    // third line, while an empty line in the middle is kept.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos) {
            end = utf8.size();
        }
        lines.push_back(ToWindows1252(std::string_view(utf8).substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// Empty when nothing was skipped, which Show takes to mean that every message was read.
std::string SkippedText(const MailTallies& tallies) {
    std::string text;
    for (const std::string& skip : tallies.skipped) {
        text += "skipped " + ToWindows1252(skip) + "\r\n";
    }
    return text;
}

WorkControls WorkOf(const TfrmStatsControls& c) {
    return {c.btnStatsRun, c.btnStatsCancel, c.prgStats, c.txtStatsStatus};
}

}  // namespace

TfrmStats::TfrmStats(const TfrmStatsControls& controls,
                     const StringGrid& gridAsunto,
                     const StringGrid& gridSender,
                     mail::MailSource& mail)
    : c_(controls), gridAsunto_(gridAsunto), gridSender_(gridSender), mail_(mail) {
    c_.btnStatsCancel.SetEnabled(false);
}

void TfrmStats::btnStatsRunClick() {
    try {
        // A second run now would reset pending_ while the work still writes to it.
        if (Running()) {
            return;
        }
        // The input is checked before anything shown is cleared, so a missing path or a bad
        // threshold leaves the last run's table and chart standing.
        const std::vector<std::string> paths = InputPaths(c_.txtStatsInputs.Text());
        if (paths.empty()) {
            c_.txtStatsStatus.SetText(
                "Name the mail to score: a message file, an mbox, or a folder of saved messages.");
            return;
        }
        // The work gets its own copy of the rows as Save writes them; the tables stay free to change.
        std::vector<std::string> subjectLines = SubjectTableLines(gridAsunto_);
        std::vector<std::string> senderLines = SenderTableLines(gridSender_);
        const std::optional<int32_t> thresholdOf = reports::WholeNumberOf(c_.txtStatsThreshold.Text());
        if (!thresholdOf) {
            c_.txtStatsStatus.SetText("The threshold is a whole number, not \"" + c_.txtStatsThreshold.Text() + "\".");
            return;
        }
        const int32_t threshold = *thresholdOf;
        pending_ = {};
        c_.chtStats.SetChart({});
        // The paths and the threshold go in by copy and the lines by move. Only pending_ and mail_
        // are shared by reference, so both must outlive the work.
        work_.Start([=, &report = pending_, &mail = mail_, subject = std::move(subjectLines),
                     sender = std::move(senderLines)](WorkProgress& progress) {
            reports::HitStats stats(subject, sender, threshold);
            // Each line's rule read once for all the messages, as --stats reads its held files.
            const ReadRuleLines subjectRead(RuleFile::Subject, subject);
            const ReadRuleLines senderRead(RuleFile::Sender, sender);
            const RuleSource subjectRules = RuleSource::FromReadLines(subjectRead);
            const RuleSource senderRules = RuleSource::FromReadLines(senderRead);
            MailTallies tallies;
            // Each input read by itself, for its own series of scores.
            std::vector<reports::ScoreSeries> scores;
            for (const std::string& path : paths) {
                // The series goes in before the reading because the callback adds to
                // scores.back(). An input without messages keeps an empty series.
                scores.push_back({FromWindows1252(path), {}});
                ReadInputs(mail, {path}, "scoring", MailDates::LeftOut, progress, tallies,
                           [&](const mail::MailMessage& message) {
                               const reports::Explanation explanation =
                                   reports::ExplainMessage(subjectRules, senderRules, message.subject, message.sender,
                                                           reports::HitDetail::PlaceOnly);
                               stats.Count(explanation, explanation.total);
                               scores.back().scores.push_back(explanation.total);
                           });
            }
            report.status = SkippedText(tallies);
            const std::string scored = CountInWords(tallies, "scored");
            report.lines = WindowLines(reports::FormatStatsTable(stats, scored));
            report.chart = reports::StatsChart(stats, scores, "Statistics: " + scored);
            report.rowOfLine.assign(report.lines.size(), {RuleFile::Subject, 0});
            const std::vector<reports::RuleStats> sorted = stats.Sorted();
            for (size_t i = 0; i < sorted.size() && i + 1 < report.lines.size(); ++i) {
                report.rowOfLine[i + 1] = {sorted[i].file, RowOfLine(sorted[i].line)};
            }
        });
        // The last run's table goes: what is shown from now on is this run's.
        shown_ = {};
        c_.lstStats.SetItems({});
        ShowWorkStarted(WorkOf(c_), "Scoring...");
    } catch (const std::exception& error) {
        c_.application.ShowError(error.what());
    }
}

void TfrmStats::btnStatsCancelClick() {
    work_.Cancel();
}

bool TfrmStats::Tick() {
    try {
        // The exchange leaves pending_ empty as it hands the report to Show.
        return TickWork(
            work_, WorkOf(c_),
            [](const WorkState& state) { return std::to_string(state.done) + " messages scored..."; },
            {"Cancelled; nothing was counted.", "Scoring failed: "}, [this] { Show(std::exchange(pending_, {})); });
    } catch (const std::exception& error) {
        c_.application.ShowError(error.what());
    }
    // Reached only after an error; false tells the window's timer to stop.
    return false;
}

void TfrmStats::Show(const StatsReport& report) {
    shown_ = report;
    c_.lstStats.SetItems(shown_.lines);
    c_.chtStats.SetChart(shown_.chart);
    c_.txtStatsStatus.SetText(shown_.status.empty() ? "Every message was read." : shown_.status);
}

void TfrmStats::lstStatsClick() {
    try {
        const int32_t index = c_.lstStats.ItemIndex();
        // shown_ is empty from the start of a run until its report arrives, so a click in between
        // selects nothing.
        if (index < 0 || static_cast<size_t>(index) >= shown_.rowOfLine.size()) {
            return;
        }
        const auto [file, row] = shown_.rowOfLine[static_cast<size_t>(index)];
        if (row > 0) {
            c_.rows.SelectRow(file, row);
        }
    } catch (const std::exception& error) {
        c_.application.ShowError(error.what());
    }
}

}  // namespace tarvisk::editor
