#include "host/LogWatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <system_error>

#include "scoring/uCheck.h"
#include "scoring/uCheckings.h"

namespace tarvisk::host {

LogWatch::LogWatch(std::string folder)
    : folder_(std::move(folder)), path_(folder_ + std::string(LogFileName)), last_(Look()) {}

LogWatch::LogState LogWatch::Look() const {
    struct stat status {};
    LogState state;
    if (::stat(path_.c_str(), &status) == 0) {
        state.exists = true;
        state.regular = S_ISREG(status.st_mode);
        state.folder = S_ISDIR(status.st_mode);
        state.size = static_cast<long long>(status.st_size);
    }
    return state;
}

// A score of 0 is the only one a failed log gives, and every message that scores 0 without a
// failure has had its sender logged: either a rule file stopped the scoring before the log (which
// the scorers here see too), or the log grew.
bool LogWatch::LogFailedFor(const MailMessage& message, const LogState& now) const {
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

bool LogWatch::Scored(const MailMessage& message, int32_t score) {
    const LogState now = Look();
    const bool failed = score == 0 && LogFailedFor(message, now);
    failed_ = failed_ || failed;
    last_ = now;
    return failed;
}

std::string LogWatch::FailureWords() const {
    std::string why;
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        why = " (" + std::generic_category().message(errno) + ")";
    } else {
        ::close(fd);
    }
    return path_ + " cannot be written" + why + "; the plug-in scores every message 0 while it cannot log";
}

}  // namespace tarvisk::host
