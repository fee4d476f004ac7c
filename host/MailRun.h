// A run of a mode that scores mail: the plug-in loaded, each message of the inputs scored through
// it once, as the client scores it, and handed with its score to the mode's reporter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "host/MailReader.h"
#include "host/Options.h"
#include "host/PluginClient.h"

namespace tarvisk::host {

// How the run went, for the reporter's last word.
struct MailTally {
    size_t scored = 0;
    size_t skipped = 0;
    std::map<SkipReason, size_t> skippedFor;
};

// What a mode does with the scored messages.
class MailReporter {
  public:
    virtual ~MailReporter() = default;
    // The plug-in is loaded; nothing is scored yet.
    virtual void Started(const PluginClient& /*plugin*/) {}
    // One message and the plug-in's score for it; number counts from 1.
    virtual void Scored(size_t number, const MailMessage& message, int32_t score) = 0;
    // Every message is scored; answers the run's exit status.
    virtual int Finished(const MailTally& tally) = 0;
};

// Loads the plug-in of options, scores every message of its inputs through it, and tells
// reporter; answers the exit status. Raises std::runtime_error when the plug-in cannot be loaded
// or an input cannot be read.
int ScoreMail(const Options& options, MailReporter& reporter);

// The count line's words for the tally: "3 messages scored, 1 skipped (1 not a mail message)".
std::string ScoredInWords(const MailTally& tally);

}  // namespace tarvisk::host
