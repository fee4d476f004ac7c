// tarvisk-host: stands in for the mail client, and is the rules' toolbox. The modes that score mail
// through the plug-in load it by path and serve each message's subject and sender through the
// client's field callback; the others (--check, --learn, --import, and --explain and --stats with
// --rules) score with the plug-in's own code or none, without loading it. The command line picks
// the mode (host/Modes.h); --help lists them.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "generated/TarviskVersion.h"
#include "host/CommandLine.h"
#include "host/Modes.h"
#include "mail/MailReader.h"
#include "platform/Host.h"

namespace {

// Flushes standard output; false, after saying why, when what was written did not all get out.
bool OutputWritten() {
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return true;
    }
    const int why = tarvisk::platform::OutputWriteError() != 0 ? tarvisk::platform::OutputWriteError() : errno;
    std::fprintf(stderr, "tarvisk-host: cannot write the output: %s\n", why != 0 ? std::strerror(why) : "write error");
    return false;
}

int Run(const tarvisk::host::Options& options) {
    try {
        return options.mode->run(options);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "tarvisk-host: %s\n", error.what());
        return tarvisk::host::kExitFailure;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tarvisk::host;
    // GMime's start leaves SIGPIPE ignored (GLib's sockets want it so); it comes first, so that the
    // console's setting of it holds and a reader that goes away ends the run.
    tarvisk::mail::InitializeMail();
    tarvisk::platform::StartConsole();
    const std::vector<std::string> arguments = tarvisk::platform::ProgramArguments(argc, argv);
    std::vector<const char*> words;
    for (const std::string& argument : arguments) {
        words.push_back(argument.c_str());
    }
    const CommandLine line = ParseCommandLine(std::span<const char* const>(words.data(), words.size()));
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(UsageText().c_str(), stdout);
            return OutputWritten() ? kExitOk : kExitFailure;
        case CommandLine::Action::Version:
            std::puts("tarvisk-host " TARVISK_PLUGIN_VERSION_TEXT);
            return OutputWritten() ? kExitOk : kExitFailure;
        case CommandLine::Action::UsageError:
            std::fprintf(stderr, "tarvisk-host: %s\nTry 'tarvisk-host --help' for the options.\n", line.error.c_str());
            return kExitUsage;
        case CommandLine::Action::Run:
            break;
    }
    const int status = Run(line.options);
    return OutputWritten() ? status : kExitFailure;
}
