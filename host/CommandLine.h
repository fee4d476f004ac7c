// Reading tarvisk-host's command line into Options, without side effects: the caller decides what
// to print and how to end.
#pragma once

#include <span>
#include <string>

#include "host/Options.h"

namespace tarvisk::host {

struct CommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    Options options;
    std::string error;  // for UsageError: what does not make sense, without the program's name
};

// Reads the arguments after the program's name. Options take their value as "--opt value" or
// "--opt=value"; "--" ends the options; "-" alone is an input (standard input).
CommandLine ParseCommandLine(std::span<const char* const> arguments);

// The usage text for --help, ending with a line feed.
std::string UsageText();

}  // namespace tarvisk::host
