// The plug-in scores a message 0 when one of its rule files cannot be read, and warns only when the
// file is missing. The host scores such a message once more on the same files, quietly, and tells
// what went wrong.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "mail/Mail.h"
#include "platform/Host.h"
#include "scoring/uCheck.h"

namespace tarvisk::host {

class RuleWatch {
  public:
    // Watches subject.rls and sender.rls in folder (ending with a path separator).
    explicit RuleWatch(std::string folder);

    // For a message that the plug-in scored 0: what kept its rules from being read (the scorers'
    // error, "cannot open /x/subject.rls: No such file or directory"), or an empty text.
    // subjectRead tells that the plug-in's call is known to have read subject.rls whole (its log grew
    // for the message), which spares looking at that file.
    std::string FaultFor(const mail::MailMessage& message, bool subjectRead = false);

  private:
    using FileState = platform::PathStatus;
    using Files = std::array<FileState, 2>;
    Files Look() const;
    FileState LookAt(RuleFile which) const;

    RuleSource rules_;
    // The files as they were when a message was last scored on them without a fault: while they stay
    // so, a score of 0 is the rules' own and is not scored again.
    std::optional<Files> lastSound_;
};

}  // namespace tarvisk::host
