#include "host/Inputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Host.h"
#include "rules/Cp1252.h"

namespace tarvisk::host {

namespace {

constexpr const char* kStandardInput = "standard input";

// Standard input: an mbox or one message, from a file, a pipe or a terminal, but never from a device
// such as /dev/zero that would give bytes forever.
bool ReadStandardInput(MailSink& sink) {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) == 0 && (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) &&
        !platform::IsTerminal(STDIN_FILENO)) {
        sink.Skipped(kStandardInput, SkipReason::NotMail, "a device, not mail");
        return true;
    }
    return ReadMailStream(STDIN_FILENO, kStandardInput, sink);
}

}  // namespace

bool ReadMailInputs(const std::vector<std::string>& inputs, MailSink& sink) {
    InitializeMail();
    for (const std::string& input : inputs) {
        if (!(input == "-" ? ReadStandardInput(sink) : ReadMail(input, sink))) {
            return false;
        }
    }
    return true;
}

void ReadInputs(const Options& options, MailSink& sink) {
    if (!ReadMailInputs(options.inputs, sink)) {
        return;
    }
    if (options.HasCommandLineMessage()) {
        sink.Message(
            {"command line", ToWindows1252(options.subject.value_or("")), ToWindows1252(options.sender.value_or(""))});
    }
}

}  // namespace tarvisk::host
