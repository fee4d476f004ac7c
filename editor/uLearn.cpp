/*
 * Runs the learner off the window's thread and brings its result back to the window.
 * btnLearnRunClick checks the inputs, copies what the work needs and starts Learn, which fills
 * pending_ while the window's timer calls Tick. When the work ends well, Tick moves pending_ into
 * shown_, and from then on the window reads only shown_. btnLearnAddClick appends the rules in
 * shown_ to the tables and then drops them. The window must leave pending_ alone while the work
 * runs, since the worker writes it without a lock here.
 */
#include "editor/uLearn.h"

#include <exception>
#include <optional>
#include <utility>

#include "editor/MailRead.h"
#include "editor/Rows.h"
#include "editor/WindowWork.h"
#include "learn/Learn.h"
#include "learn/LearnChart.h"
#include "learn/LearnReport.h"
#include "reports/OptionValues.h"
#include "rules/Cp1252.h"

namespace tarvisk::editor {

namespace {

// A report (UTF-8, LF) as the window shows it (Windows-1252, CR LF).
std::string WindowText(const std::string& utf8) {
    // The CR is put in after the conversion, byte by byte: "a\nb" becomes "a\r\nb". The input must
    // have bare LFs, as a CR LF would come out as CR CR LF.
    std::string text;
    for (char c : ToWindows1252(utf8)) {
        if (c == '\n') {
            text += '\r';
        }
        text += c;
    }
    return text;
}

template <typename Rule, typename Parse>
std::vector<Rule> RulesAfter(const std::vector<std::string>& lines, size_t first, Parse parse) {
    std::vector<Rule> rules;
    for (size_t i = first; i < lines.size(); ++i) {
        Rule rule;
        if (parse(lines[i], rule)) {
            rules.push_back(rule);
        }
    }
    return rules;
}

// Reads the mail and learns; what --learn prints on its standard error for bad input is the
// report then.
void Learn(mail::MailSource& mail,
           const std::vector<std::string>& spam,
           const std::vector<std::string>& ham,
           const RuleLines& current,
           const learn::SearchSettings& settings,
           WorkProgress& progress,
           LearnOutcome& outcome) {
    learn::LearnCorpus corpus;
    MailTallies tallies;
    // Both kinds go into one corpus, each message marked with isSpam; tallies is shared as well,
    // so the skipped messages of both runs are listed together.
    for (const bool isSpam : {true, false}) {
        ReadInputs(mail, isSpam ? spam : ham, isSpam ? "reading spam" : "reading ham", MailDates::Wanted, progress,
                   tallies, [&](const mail::MailMessage& message) {
                       corpus.mail.push_back({message.subject, message.sender, isSpam, message.date});
                   });
    }
    std::string text;
    for (const std::string& skip : tallies.skipped) {
        text += "skipped " + skip + "\n";
    }
    const size_t spamRead = corpus.SpamCount();
    // One kind alone is not enough: 120 spam and 0 ham stop here. Only the report is set, so the
    // chart and the rule lists stay empty and the window ends with "no rules proposed".
    if (spamRead == 0 || corpus.HamCount() == 0) {
        text += "nothing to learn from: " + std::to_string(spamRead) + " spam and " +
                std::to_string(corpus.HamCount()) + " ham messages read; rules are learned from both\n";
        outcome.report = WindowText(text);
        return;
    }
    const learn::LearnResult result =
        learn::LearnRules(corpus, current, settings, [&](const char* stage, size_t done, size_t total) {
            // Called by the learner as it goes, which is what lets Cancel take effect during the
            // search: the exception leaves Learn before the outcome is written.
            progress.Report(stage, done, total);
            progress.ThrowIfCancelled();
        });
    if (!text.empty()) {
        text += "\n";
    }
    text += "Learning from " + std::to_string(corpus.SpamCount()) + " spam and " + std::to_string(corpus.HamCount()) +
            " ham messages" +
            (tallies.skipped.empty() ? "" : " (" + std::to_string(tallies.skipped.size()) + " skipped)") + "\n";
    text += learn::FormatCurrentRules("the tables", result) + "\n\n";
    text += learn::FormatLearnResult(corpus, result, settings);
    outcome.report = WindowText(text);
    outcome.chart = learn::LearnChart(corpus, result, settings);
    // The proposal holds the current lines first, so their count is where the new ones begin. Only
    // the new ones are kept; otherwise Add would put the tables' own rows in a second time.
    outcome.subjectRules = RulesAfter<TSubjectFormat>(
        result.proposed.subject, result.current.subject.size(),
        [](const std::string& line, TSubjectFormat& rule) { return ParseSubjectLine(line, rule); });
    outcome.senderRules = RulesAfter<TSenderFormat>(
        result.proposed.sender, result.current.sender.size(),
        [](const std::string& line, TSenderFormat& rule) { return ParseSenderLine(line, rule); });
}

WorkControls WorkOf(const TfrmLearnControls& c) {
    return {c.btnLearnRun, c.btnLearnCancel, c.prgLearn, c.txtLearnStatus};
}

// The stage of the work and how far it has come: "reading spam 120...".
std::string ProgressText(const WorkState& state) {
    // The work has no stage until its first report. A total of 0 means the end is not known, so
    // the "of" part is left out: "starting 0..." against a stage with "3 of 10...".
    std::string status = state.stage.empty() ? "starting" : state.stage;
    status += " " + std::to_string(state.done);
    if (state.total != 0) {
        status += " of " + std::to_string(state.total);
    }
    return status + "...";
}

}  // namespace

TfrmLearn::TfrmLearn(const TfrmLearnControls& controls, mail::MailSource& mail) : c_(controls), mail_(mail) {
    c_.btnLearnCancel.SetEnabled(false);
    c_.btnLearnAdd.SetEnabled(false);
}

void TfrmLearn::btnLearnRunClick() {
    try {
        // A second run would reset pending_ while the first still writes into it.
        if (Running()) {
            return;
        }
        const std::vector<std::string> spam = InputPaths(c_.txtLearnSpam.Text());
        const std::vector<std::string> ham = InputPaths(c_.txtLearnHam.Text());
        if (spam.empty() || ham.empty()) {
            c_.txtLearnReport.SetText(
                "Name the mail to learn from: the spam and the ham, each as files (an mbox, saved messages) or "
                "folders of saved messages.");
            return;
        }
        const std::optional<double> hamShare = reports::FractionOfPercent(c_.txtLearnHamShare.Text());
        if (!hamShare) {
            c_.txtLearnReport.SetText("The share of ham that may be flagged is a percentage from 0 to 100, not \"" +
                                      c_.txtLearnHamShare.Text() + "\".");
            return;
        }
        // The work gets its own copy of the rows as Save writes them, but for a lone empty row, where
        // Add puts the proposal; the tables stay free to change.
        RuleLines current;
        // Without this check the lone empty row would count as a current rule line, though Add
        // will overwrite that row.
        if (!OnlyAnEmptyRow(c_.gridAsunto)) {
            current.subject = SubjectTableLines(c_.gridAsunto);
        }
        if (!OnlyAnEmptyRow(c_.gridSender)) {
            current.sender = SenderTableLines(c_.gridSender);
        }
        learn::SearchSettings settings;
        settings.maxHamRate = *hamShare;
        // Must come before Start, since from then on the worker owns pending_.
        pending_ = {};
        // The paths, settings and rows are copied into the work, so it touches no control and no
        // table. Only pending_ and the mail source are held by reference, and both must outlive
        // the work.
        work_.Start([=, &outcome = pending_, &mail = mail_, current = std::move(current)](WorkProgress& progress) {
            Learn(mail, spam, ham, current, settings, progress, outcome);
        });
        // The last run's report and proposal go: what is shown from now on is this run's.
        shown_ = {};
        c_.txtLearnReport.SetText("");
        c_.btnLearnAdd.SetEnabled(false);
        c_.chtLearn.SetChart({});
        ShowWorkStarted(WorkOf(c_), "Reading the mail...");
    } catch (const std::exception& error) {
        c_.application.ShowError(error.what());
    }
}

void TfrmLearn::btnLearnCancelClick() {
    work_.Cancel();
}

bool TfrmLearn::Tick() {
    try {
        return TickWork(
            work_, WorkOf(c_), ProgressText, {"Cancelled; the tables are as they were.", "Learning failed: "}, [this] {
                // Runs only when the work was neither cancelled nor failed. In those two cases
                // shown_ stays empty, as the Run click left it, and Add stays disabled. The
                // exchange leaves pending_ empty for the next run.
                shown_ = std::exchange(pending_, {});
                c_.txtLearnReport.SetText(shown_.report);
                c_.chtLearn.SetChart(shown_.chart);
                const size_t proposed = shown_.subjectRules.size() + shown_.senderRules.size();
                c_.txtLearnStatus.SetText(proposed == 0
                                              ? "Done; no rules proposed."
                                              : "Done; " + std::to_string(proposed) +
                                                    " rules proposed. Add proposed rules puts them in the tables.");
                c_.btnLearnAdd.SetEnabled(proposed != 0);
            });
    } catch (const std::exception& error) {
        c_.application.ShowError(error.what());
    }
    // Reached only after an error, and stops the timer as the end of the work does.
    return false;
}

void TfrmLearn::btnLearnAddClick() {
    try {
        // The button alone is not relied on: a click during a run, or after the proposal was
        // added, does nothing.
        if (Running() || (shown_.subjectRules.empty() && shown_.senderRules.empty())) {
            return;
        }
        c_.txtLearnStatus.SetText(AppendRows(c_.gridAsunto, shown_.subjectRules, c_.gridSender, shown_.senderRules) +
                                  ". They are not saved until Save.");
        // Cleared only after AppendRows has returned, so an error there keeps the proposal and the
        // button. The report and chart stay on show; a second click finds no rules to add.
        shown_.subjectRules.clear();
        shown_.senderRules.clear();
        c_.btnLearnAdd.SetEnabled(false);
    } catch (const std::exception& error) {
        c_.application.ShowError(error.what());
    }
}

}  // namespace tarvisk::editor
