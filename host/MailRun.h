// A run of a mode that scores mail: each message of the inputs read as it comes, scored once
// through the loaded plug-in as the client scores it (unless the mode scores on rules of its own,
// --rules), and handed to the mode's reporter. The run also tells what the plug-in cannot: what was
// skipped and why, a log that cannot be written, and output that cannot be written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "host/Options.h"
#include "host/PluginClient.h"
#include "mail/Mail.h"

namespace tarvisk::host {

// How the run went, for the reporter's last word.
struct MailTally {
    size_t scored = 0;
    size_t skipped = 0;
    mail::SkipCounts skippedFor;
    // Messages scored 0 because a rule file could not be read, by what went wrong.
    size_t unscored = 0;
    std::map<std::string, size_t> unscoredFor;
};

// The plug-in's score for a message.
struct PluginScore {
    int32_t value = 0;
    bool logFailed = false;  // the plug-in could not log, so value is 0 whatever the rules say
};

// What a mode does with the scored messages.
class MailReporter {
  public:
    virtual ~MailReporter() = default;
    // Scoring begins, through plugin, or on the rules of --rules when plugin is null.
    virtual void Started(const PluginClient* /*plugin*/) {}
    // One message and the plug-in's score for it (none with --rules); number counts from 1. Answers,
    // when the mode scored the message on the rules of --rules, what ended that scoring (a rule file
    // that could not be read), or an empty text.
    virtual std::string Scored(size_t number, const mail::MailMessage& message, std::optional<PluginScore> score) = 0;
    // Every message is scored; answers the exit status that the report itself calls for.
    virtual int Finished(const MailTally& tally) = 0;
};

// Scores every message of the inputs of options and tells reporter; answers the exit status: the
// reporter's, or kExitFailure when anything was skipped, a rule file could not be read, or the log
// or the output could not be written. Raises std::runtime_error when the plug-in cannot be loaded.
int ScoreMail(const Options& options, MailReporter& reporter);

// The count line's words for the tally: "3 messages scored, 1 skipped (1 not a mail message)", and
// "3 messages scored (3 of them 0: cannot open /x/subject.rls: No such file or directory)".
std::string ScoredInWords(const MailTally& tally);

// The messages at or above --threshold, for the rows' marks and the count line.
class ThresholdCount {
  public:
    explicit ThresholdCount(std::optional<int32_t> threshold) : threshold_(threshold) {}

    bool Given() const { return threshold_.has_value(); }

    // Counts a score; true when it is at or above the threshold.
    bool Count(int32_t score) {
        const bool reached = threshold_ && score >= *threshold_;
        reached_ += reached ? 1u : 0u;
        return reached;
    }

    // The count line: ScoredInWords, then "; 4 at or above 50" when a threshold was given.
    std::string CountLine(const MailTally& tally) const {
        std::string line = ScoredInWords(tally);
        if (threshold_) {
            line += "; " + std::to_string(reached_) + " at or above " + std::to_string(*threshold_);
        }
        return line;
    }

  private:
    std::optional<int32_t> threshold_;
    size_t reached_ = 0;
};

// The run of a mode whose reporter Report is made from the options.
template <class Report>
int ScoreMailInto(const Options& options) {
    Report report(options);
    return ScoreMail(options, report);
}

}  // namespace tarvisk::host
