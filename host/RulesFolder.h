// Where a run finds the rules it starts from: the folder of --rules or the plug-in's own, and the
// rule lines of its two files for --learn and --import.
#pragma once

#include <string>

#include "host/Options.h"
#include "rules/RuleFileReader.h"

namespace tarvisk::host {

// The folder of --rules, ending with a path separator, or the folder beside this program where the
// plug-in reads its rules.
std::string RulesFolder(const Options& options);

// The rule lines of subject.rls and sender.rls in folder (ending with a path separator) after their
// first line, empty lines left out. A missing file gives no lines and clears its flag in present. A
// first line that is not the header is told on standard error and its rules are read all the same,
// as the plug-in reads them. Raises std::system_error when a file cannot be read.
struct CurrentRules {
    RuleLines lines;
    bool subjectPresent = false;
    bool senderPresent = false;
};
CurrentRules ReadCurrentRules(const std::string& folder);

}  // namespace tarvisk::host
