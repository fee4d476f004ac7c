#include "host/LogWatch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <exception>

#include "platform/Host.h"
#include "scoring/uCheck.h"
#include "scoring/uCheckings.h"

namespace tarvisk::host {

LogWatch::LogWatch(std::string folder)
    : folder_(std::move(folder)), path_(folder_ + std::string(LogFileName)), last_(Look()) {}

LogWatch::~LogWatch() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// The log as it stands. A log that grew since the last look is seen through the file held open,
// which spares looking its path up for nearly every message; anything else (the log gone,
// replaced, not grown) is looked at by its path, as the plug-in finds it.
LogWatch::LogState LogWatch::Look() {
    struct stat status {};
    LogState state;
    if (fd_ >= 0 && ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink > 0 &&
        static_cast<long long>(status.st_size) > last_.size) {
        state.exists = true;
        state.regular = true;
        state.size = static_cast<long long>(status.st_size);
        return state;
    }
    if (const platform::PathStatus file = platform::StatusOf(path_); file.found) {
        state.exists = true;
        state.regular = file.regular;
        state.folder = file.folder;
        state.size = file.size;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (state.regular) {
        fd_ = platform::OpenPluginFileForReading(path_);
    }
    return state;
}

// A score of 0 is the only one a failed log gives, and every message that scores 0 without a
// failure has had its sender logged: either a rule file stopped the scoring before the log (which
// the scorers here see too), or the log grew.
bool LogWatch::LogFailedFor(const mail::MailMessage& message, const LogState& now) const {
    if (now.regular && now.size > last_.size) {
        return false;
    }
    MessageScore quiet;
    try {
        const RuleSource rules = RuleSource::InFolder(folder_);
        quiet = ScoreMessage(message.subject, message.sender, rules, rules, nullptr, kQuiet);
    } catch (const std::exception&) {
        return false;  // a rule file, not the log, ended the scoring
    }
    if (!now.exists || now.folder || now.regular) {
        return true;
    }
    // A device takes what it is given without growing: only a score that should not be 0 tells.
    return quiet.total != 0;
}

bool LogWatch::Scored(const mail::MailMessage& message, int32_t score) {
    const LogState now = Look();
    grewForLast_ = now.regular && now.size > last_.size;
    const bool failed = score == 0 && LogFailedFor(message, now);
    failed_ = failed_ || failed;
    last_ = now;
    return failed;
}

std::string LogWatch::FailureWords() const {
    const std::string reason = platform::WhyNotAppendable(path_);
    const std::string why = reason.empty() ? reason : " (" + reason + ")";
    return path_ + " cannot be written" + why + "; the plug-in scores every message 0 while it cannot log";
}

}  // namespace tarvisk::host
