// The modes of tarvisk-host. A mode is one source file that defines its ModeInfo; adding one is
// that file and its row in the table in Modes.cpp.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "host/Options.h"

namespace tarvisk::host {

struct ModeInfo {
    std::string_view option;  // the option that picks the mode; empty for the plain scoring mode
    std::string_view usage;   // its synopsis lines, each after "tarvisk-host ", parted by line feeds
    std::string_view help;    // what it does, for --help, which wraps it
    // The complaint about the options that do not go with this mode, or an empty text.
    std::string (*checkOptions)(const Options& options);
    // Does the work and answers the exit status.
    int (*run)(const Options& options);
};

// Every mode, the plain scoring mode first.
std::span<const ModeInfo* const> Modes();

// The complaint of a mode that scores mail: none when there is mail to score.
std::string NeedsMail(const Options& options);

}  // namespace tarvisk::host
