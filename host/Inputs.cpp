#include "host/Inputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "host/HeaderBlocks.h"
#include "platform/Host.h"
#include "rules/Cp1252.h"

namespace tarvisk::host {

namespace {

constexpr const char* kStandardInput = "standard input";

// Standard input: an mbox or one message, from a file, a pipe or a terminal, but never from a device
// such as /dev/zero that would give bytes forever.
bool ReadStandardInput(BlockSink& sink) {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) == 0 && (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) &&
        !platform::IsTerminal(STDIN_FILENO)) {
        sink.Skipped(kStandardInput, SkipReason::NotMail, "a device, not mail");
        return true;
    }
    return ReadStreamBlocks(STDIN_FILENO, kStandardInput, sink);
}

}  // namespace

bool ReadMailInputs(const std::vector<std::string>& inputs, MailSink& sink) {
    InitializeMail();
    // Files and folders are read ahead of the scoring in a thread of their own, all in one; an input
    // that comes as it is written is read with the scoring, so that each message is scored as soon
    // as its header has come.
    const bool aside = std::none_of(inputs.begin(), inputs.end(), [](const std::string& input) {
        return input == "-" ? ComesAsWritten(STDIN_FILENO) : ComesAsWritten(input);
    });
    return ReadIntoSink(sink, aside, [&](BlockSink& blocks) {
        for (const std::string& input : inputs) {
            if (!(input == "-" ? ReadStandardInput(blocks) : ReadPathBlocks(input, blocks))) {
                return false;
            }
        }
        return true;
    });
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
