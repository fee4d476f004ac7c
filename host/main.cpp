// tarvisk-host: stands in for the mail client. Loads a Tarvisk plug-in by path, serves each
// message's subject and sender through the client's field callback, and reports on the scores in
// the mode that the command line picks (host/Modes.h); --help lists them.
#include <cstdio>
#include <exception>
#include <span>

#include "generated/TarviskVersion.h"
#include "host/CommandLine.h"
#include "host/Modes.h"

int main(int argc, char** argv) {
    using namespace tarvisk::host;
    const CommandLine line =
        ParseCommandLine(std::span<const char* const>(argv + 1, static_cast<size_t>(argc > 0 ? argc - 1 : 0)));
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(UsageText().c_str(), stdout);
            return kExitOk;
        case CommandLine::Action::Version:
            std::puts("tarvisk-host " TARVISK_PLUGIN_VERSION_TEXT);
            return kExitOk;
        case CommandLine::Action::UsageError:
            std::fprintf(stderr, "tarvisk-host: %s\nTry 'tarvisk-host --help' for the options.\n", line.error.c_str());
            return kExitUsage;
        case CommandLine::Action::Run:
            break;
    }
    try {
        return line.options.mode->run(line.options);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "tarvisk-host: %s\n", error.what());
        return kExitFailure;
    }
}
