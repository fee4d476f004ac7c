#include "host/Inputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "mail/HeaderBlocks.h"
#include "platform/Host.h"
#include "rules/Cp1252.h"

namespace tarvisk::host {

namespace {

// Standard input: an mbox or one message, from a file, a pipe or a terminal, but never from a device
// such as /dev/zero that would give bytes forever.
bool ReadStandardInput(mail::BlockSink& sink) {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) == 0 && (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) &&
        !platform::IsTerminal(STDIN_FILENO)) {
        sink.Skipped(kStandardInput, mail::SkipReason::NotMail, "a device, not mail");
        return true;
    }
    return mail::ReadStreamBlocks(STDIN_FILENO, kStandardInput, sink);
}

}  // namespace

bool AnyComesAsWritten(const std::vector<std::string>& inputs) {
    return std::any_of(inputs.begin(), inputs.end(), [](const std::string& input) {
        return input == "-" ? mail::ComesAsWritten(STDIN_FILENO) : mail::ComesAsWritten(input);
    });
}

bool ReadMailInputs(const std::vector<std::string>& inputs, mail::MailSink& sink) {
    mail::InitializeMail();
    // Files and folders are read ahead of the scoring in a thread of their own, all in one; an input
    // that comes as it is written is read with the scoring, so that each message is scored as soon
    // as its header has come.
    return mail::ReadIntoSink(sink, !AnyComesAsWritten(inputs), [&](mail::BlockSink& blocks) {
        for (const std::string& input : inputs) {
            if (!(input == "-" ? ReadStandardInput(blocks) : mail::ReadPathBlocks(input, blocks))) {
                return false;
            }
        }
        return true;
    });
}

void ReadInputs(const Options& options, mail::MailSink& sink) {
    if (!ReadMailInputs(options.inputs, sink)) {
        return;
    }
    if (options.HasCommandLineMessage()) {
        sink.Message({.subject = ToWindows1252(options.subject.value_or("")),
                      .sender = ToWindows1252(options.sender.value_or("")),
                      .origin = kCommandLineOrigin});
    }
}

}  // namespace tarvisk::host
