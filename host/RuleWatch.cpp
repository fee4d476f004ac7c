#include "host/RuleWatch.h"

#include <exception>
#include <string_view>

namespace tarvisk::host {

RuleWatch::RuleWatch(std::string folder) : rules_(RuleSource::InFolder(std::move(folder))) {}

RuleWatch::FileState RuleWatch::LookAt(RuleFile which) const {
    return platform::StatusOf(rules_.RulePath(which));
}

RuleWatch::Files RuleWatch::Look() const {
    return {LookAt(RuleFile::Subject), LookAt(RuleFile::Sender)};
}

std::string RuleWatch::FaultFor(const mail::MailMessage& message, bool subjectRead) {
    // Nearly every 0 comes with the files as they were: a look at the one file not known to be read
    // tells so, and only a change is scored again.
    if (subjectRead && lastSound_ && (*lastSound_)[1] == LookAt(RuleFile::Sender)) {
        return {};
    }
    const Files now = Look();
    if (lastSound_ == now) {
        return {};
    }
    try {
        ScoreMessage(message.subject, std::string_view(message.sender), rules_, rules_, nullptr, kQuiet);
    } catch (const std::exception& error) {
        lastSound_.reset();
        return error.what();
    }
    lastSound_ = now;
    return {};
}

}  // namespace tarvisk::host
