// Labelled mail read from the user's inputs (mbox, .eml, Maildir) through the host's mail reader,
// keeping of each message only its subject and sender.
#pragma once

#include <string>
#include <vector>

#include "host/LearnCorpus.h"

namespace tarvisk::host {

// Appends every message of the inputs to corpus with the label spam; each message that could not
// be read is added to skipped as "origin: reason". Raises std::runtime_error for a missing input.
void ReadLabelledMail(const std::vector<std::string>& inputs,
                      bool spam,
                      LearnCorpus& corpus,
                      std::vector<std::string>& skipped);

}  // namespace tarvisk::host
