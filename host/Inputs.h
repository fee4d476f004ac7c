// Reading a run's mail: every message of the inputs named on the command line, in order ("-" is
// standard input), then the message that --subject and --sender make.
#pragma once

#include <string>
#include <vector>

#include "host/Options.h"
#include "mail/Mail.h"

namespace tarvisk::host {

// The origins that messages read from standard input and made by the command line carry.
inline constexpr const char* kStandardInput = "standard input";
inline constexpr const char* kCommandLineOrigin = "command line";

// Whether any of the named inputs comes as it is written (a pipe, a terminal; "-" is standard
// input): the inputs are then read with the scoring, and each message is scored, and its row shown,
// as soon as its header has come.
bool AnyComesAsWritten(const std::vector<std::string>& inputs);

// Reads every message of the named inputs into sink, in order, telling it of every part that is
// skipped; false when the sink asked to stop.
bool ReadMailInputs(const std::vector<std::string>& inputs, mail::MailSink& sink);

// Reads the inputs of options into sink, then the message that the command line makes; stops when
// the sink asks to.
void ReadInputs(const Options& options, mail::MailSink& sink);

}  // namespace tarvisk::host
