// Labelled mail read from the user's inputs (mbox, .eml, Maildir) through the host's mail reader,
// keeping of each message only its subject and sender.
#pragma once

#include <string>
#include <vector>

#include "learn/LearnCorpus.h"

namespace tarvisk::host {

// Appends every message of the inputs to corpus with the label spam; each message that could not
// be read, and each input that is missing or no mail, is added to skipped as "where: reason".
void ReadLabelledMail(const std::vector<std::string>& inputs,
                      bool spam,
                      learn::LearnCorpus& corpus,
                      std::vector<std::string>& skipped);

}  // namespace tarvisk::host
