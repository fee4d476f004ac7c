// Reading a run's mail: every message of the inputs named on the command line, in order, then the
// message that --subject and --sender make.
#pragma once

#include <string>

#include "host/MailReader.h"
#include "host/Options.h"

namespace tarvisk::host {

// Hears the messages as they are read.
class MailSink {
  public:
    virtual ~MailSink() = default;
    // A message read whole; answers false to stop reading.
    virtual bool Message(const MailMessage& message) = 0;
    // A part of an input that is no message and was skipped: where it is and why.
    virtual void Skipped(const std::string& where, const std::string& why) = 0;
};

// Reads the inputs of options into sink. Raises std::runtime_error for an input that is missing or
// cannot be read.
void ReadInputs(const Options& options, MailSink& sink);

}  // namespace tarvisk::host
