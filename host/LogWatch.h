// The plug-in scores a message 0, without a word, when it cannot append to Tarvisk.log. The host
// knows more than the client: it watches the log, and says so once per run.
#pragma once

#include <cstdint>
#include <string>

#include "mail/Mail.h"

namespace tarvisk::host {

class LogWatch {
  public:
    // Watches Tarvisk.log in folder (ending with a path separator), where the plug-in logs.
    explicit LogWatch(std::string folder);
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    // After the plug-in scored message as score: whether the log failed for it.
    bool Scored(const mail::MailMessage& message, int32_t score);

    // Whether the log grew for the message last scored: the plug-in logs a message's sender once
    // its subject rules are read, so a message whose log grew got past subject.rls.
    bool GrewForLast() const { return grewForLast_; }

    // Whether the log failed for a message of this run.
    bool Failed() const { return failed_; }

    // What to tell the user, once the log has failed: its path, why, and what it does to scores.
    std::string FailureWords() const;

  private:
    struct LogState {
        bool exists = false;
        bool regular = false;
        bool folder = false;
        long long size = 0;
    };
    LogState Look();
    bool LogFailedFor(const mail::MailMessage& message, const LogState& now) const;

    std::string folder_;
    std::string path_;
    int fd_ = -1;  // the log as last seen by its path, while it is a regular file
    LogState last_;
    bool failed_ = false;
    bool grewForLast_ = false;
};

}  // namespace tarvisk::host
