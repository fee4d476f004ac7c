/*
 * Runs a scoring pass by loading the plug-in unless rules were given, then pushing each input
 * message through one sink that scores it, reports it and keeps the tally. Reading is driven from
 * outside: ReadInputs calls back into the sink, which holds all state of the run. Once reading
 * ends, the sink's Finish must come before the reporter's last word, and the two exit statuses are
 * merged.
 */
#include "host/MailRun.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "host/Inputs.h"
#include "host/LogWatch.h"
#include "host/PluginDialogs.h"
#include "host/Progress.h"
#include "host/RuleWatch.h"
#include "reports/ReportText.h"
#include "scoring/uCheckings.h"

namespace tarvisk::host {

namespace {

// Without a plug-in both watches stay null and no score is made, so code that uses them must first
// check for a score or a watch.
class ScoringSink final : public mail::MailSink {
  public:
    // rowByRow: the mail comes as it is written, and each message's row goes out with it.
    ScoringSink(const PluginClient* plugin, MailReporter& reporter, bool rowByRow)
        : plugin_(plugin), reporter_(reporter), rowByRow_(rowByRow) {
        if (plugin_ != nullptr) {
            logWatch_ = std::make_unique<LogWatch>(HostFolder());
            ruleWatch_ = std::make_unique<RuleWatch>(HostFolder());
        }
    }

    bool Message(const mail::MailMessage& message) override {
        std::optional<PluginScore> score;
        if (plugin_ != nullptr) {
            score.emplace();
            score->value = dialogs_.Catch([&] { return plugin_->Score(message); });
            // Read before Scored updates the watch, so that the failure is told for the first
            // message it hits and not again for later ones.
            const bool firstFailure = !logWatch_->Failed();
            score->logFailed = logWatch_->Scored(message, score->value);
            if (score->logFailed && firstFailure) {
                Say(logWatch_->FailureWords());
            }
        }
        std::string fault = reporter_.Scored(++tally_.scored, message, score);
        // A score exists only with a plug-in, so ruleWatch_ is set here. GrewForLast refers to the
        // message just passed to logWatch_->Scored, which must therefore run first.
        if (score && score->value == 0) {
            fault = ruleWatch_->FaultFor(message, logWatch_->GrewForLast());
        }
        if (!fault.empty()) {
            ++tally_.unscored;
            // The old count is tested: a fault that hits three messages is printed once, yet
            // counts 3 here and in unscored.
            if (tally_.unscoredFor[fault]++ == 0) {
                Say(fault + "; a message scores 0 while a rule file cannot be read");
            }
        }
        progress_.Done(message.origin);
        if (rowByRow_) {
            std::fflush(stdout);
        }
        if (std::ferror(stdout) != 0) {
            outputError_ = errno;
            return false;  // nobody reads what comes next
        }
        return true;
    }

    bool WantsDates() const override { return false; }  // scores and reports never show them

    void Skipped(const std::string& where, mail::SkipReason reason, const std::string& details) override {
        ++tally_.skipped;
        ++tally_.skippedFor[reason];
        Say("skipped " + where + ": " + details);
    }

    // The end of the run: the dialogs, once each, and the exit status that the run adds.
    int Finish() {
        progress_.Clear();
        std::fflush(stdout);
        std::fputs(dialogs_.Report().c_str(), stderr);
        return tally_.skipped != 0 || tally_.unscored != 0 || (logWatch_ && logWatch_->Failed()) ? kExitFailure
                                                                                                 : kExitOk;
    }

    const MailTally& Tally() const { return tally_; }
    int OutputError() const { return outputError_; }

  private:
    // Clears the progress display and flushes pending rows first, so that the words on stderr come
    // after the rows they follow.
    void Say(const std::string& words) {
        progress_.Clear();
        std::fflush(stdout);
        std::fprintf(stderr, "tarvisk-host: %s\n", words.c_str());
    }

    const PluginClient* plugin_;
    MailReporter& reporter_;
    bool rowByRow_;
    std::unique_ptr<LogWatch> logWatch_;
    std::unique_ptr<RuleWatch> ruleWatch_;
    PluginDialogs dialogs_;
    Progress progress_;
    MailTally tally_;
    int outputError_ = 0;
};

}  // namespace

int ScoreMail(const Options& options, MailReporter& reporter) {
    std::optional<PluginClient> plugin;
    if (!options.rules) {
        plugin.emplace(options.plugin);
    }
    reporter.Started(plugin ? &*plugin : nullptr);
    // The sink keeps a bare pointer to the plug-in and a reference to the reporter; both must
    // outlive it.
    ScoringSink sink(plugin ? &*plugin : nullptr, reporter, AnyComesAsWritten(options.inputs));
    ReadInputs(options, sink);
    const int runStatus = sink.Finish();
    if (sink.OutputError() != 0) {
        return kExitFailure;  // main says why, as for every output error
    }
    const int reportStatus = reporter.Finished(sink.Tally());
    // The reporter's failure wins: 2 from it and 1 from the run give 2, while 0 and 1 give 1.
    return reportStatus != kExitOk ? reportStatus : runStatus;
}

std::string ScoredInWords(const MailTally& tally) {
    std::string unscored;
    if (tally.unscored != 0) {
        unscored = " (" + std::to_string(tally.unscored) + " of them 0: ";
        bool first = true;
        // Faults come in the map's sorted order, without their own counts: three messages over
        // faults A and B give " (3 of them 0: A; B)".
        for (const auto& [fault, count] : tally.unscoredFor) {
            unscored += (first ? "" : "; ") + fault;
            first = false;
        }
        unscored += ")";
    }
    return reports::CountedInWords(tally.scored, "scored", unscored, mail::SkipCountsInWords(tally.skippedFor));
}

}  // namespace tarvisk::host
