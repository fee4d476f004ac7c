#include "host/RuleWatch.h"

#include <sys/stat.h>

#include <exception>
#include <string_view>

namespace tarvisk::host {

RuleWatch::RuleWatch(std::string folder) : rules_(RuleSource::InFolder(std::move(folder))) {}

RuleWatch::Files RuleWatch::Look() const {
    Files files;
    for (size_t i = 0; i < files.size(); ++i) {
        struct stat status {};
        if (::stat(rules_.RulePath(i == 0 ? RuleFile::Subject : RuleFile::Sender).c_str(), &status) == 0) {
            FileState& file = files[i];
            file.found = true;
            file.device = static_cast<unsigned long long>(status.st_dev);
            file.inode = static_cast<unsigned long long>(status.st_ino);
            file.mode = static_cast<unsigned>(status.st_mode);
            file.size = static_cast<long long>(status.st_size);
            file.modified = static_cast<long long>(status.st_mtime);
            file.changed = static_cast<long long>(status.st_ctime);
        }
    }
    return files;
}

std::string RuleWatch::FaultFor(const MailMessage& message) {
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
