#include "host/PluginDialogs.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "toolbox/Cp1252.h"

namespace tarvisk::host {

using toolbox::FromWindows1252;

PluginDialogs::PluginDialogs() {
    capture_ = ::memfd_create("tarvisk-dialogs", MFD_CLOEXEC);
    saved_ = capture_ < 0 ? -1 : ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0 && capture_ >= 0) {
        ::close(capture_);
        capture_ = -1;  // standard error is shut: the dialogs go where it goes
    }
}

PluginDialogs::~PluginDialogs() {
    if (capture_ >= 0) {
        ::close(capture_);
        ::close(saved_);
    }
}

void PluginDialogs::Begin() {
    if (capture_ >= 0) {
        std::fflush(stderr);
        ::dup2(capture_, STDERR_FILENO);
    }
}

void PluginDialogs::End() {
    if (capture_ < 0) {
        return;
    }
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    const off_t size = ::lseek(capture_, 0, SEEK_CUR);
    if (size <= 0) {
        return;
    }
    std::string caught(static_cast<size_t>(size), '\0');
    const ssize_t n = ::pread(capture_, caught.data(), caught.size(), 0);
    caught.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (::ftruncate(capture_, 0) != 0 || ::lseek(capture_, 0, SEEK_SET) != 0) {
        ::close(capture_);  // cannot be emptied: catch no more
        ::close(saved_);
        capture_ = saved_ = -1;
    }
    thisCall_.clear();
    for (size_t start = 0; start < caught.size();) {
        const size_t end = std::min(caught.find('\n', start), caught.size());
        Note(caught.substr(start, end - start));
        start = end + 1;
    }
}

// Counts a dialog once for the message being scored, however often the call showed it.
void PluginDialogs::Note(const std::string& line) {
    auto [at, added] = index_.emplace(line, shown_.size());
    if (added) {
        shown_.emplace_back(line, 0);
    }
    if (std::find(thisCall_.begin(), thisCall_.end(), at->second) == thisCall_.end()) {
        thisCall_.push_back(at->second);
        ++shown_[at->second].second;
    }
}

std::string PluginDialogs::Report() const {
    std::string report;
    for (const auto& [line, messages] : shown_) {
        const size_t colon = line.find(": ");
        const bool dialog = line.starts_with("warning: ") || line.starts_with("error: ");
        const std::string kind = dialog ? line.substr(0, colon) : "plug-in";
        std::string text = FromWindows1252(dialog ? line.substr(colon + 2) : line);
        // The dialog's CR pairs are its paragraph breaks.
        for (size_t at = 0; (at = text.find('\r', at)) != std::string::npos;) {
            const size_t length = text.compare(at, 2, "\r\r") == 0 ? 2 : 1;
            text.replace(at, length, "\n    ");
            at += 5;
        }
        report +=
            kind + " (" + std::to_string(messages) + (messages == 1 ? " message): " : " messages): ") + text + "\n";
    }
    return report;
}

}  // namespace tarvisk::host
