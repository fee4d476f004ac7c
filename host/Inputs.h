// Reading a run's mail: every message of the inputs named on the command line, in order ("-" is
// standard input), then the message that --subject and --sender make.
#pragma once

#include "host/MailReader.h"
#include "host/Options.h"

namespace tarvisk::host {

// Reads the inputs of options into sink, telling it of every part that is skipped; stops when the
// sink asks to.
void ReadInputs(const Options& options, MailSink& sink);

}  // namespace tarvisk::host
