#include "importers/ImportInput.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tarvisk::importers {

namespace {

constexpr size_t kBlockSize = 64 * 1024;

}  // namespace

std::string_view ImportInput::Head() {
    while (buffer_.size() < kHeadSize && ReadMore()) {
    }
    return std::string_view(buffer_).substr(0, kHeadSize);
}

bool ImportInput::ReadMore() {
    if (sourceDone_) {
        return false;
    }
    // Read into a block of its own: a source that hands out a few bytes at a time (a pipe) then
    // costs what it hands out, not a block's worth of the buffer each time.
    if (!block_) {
        block_ = std::make_unique<char[]>(kBlockSize);
    }
    const size_t read = source_.Read(block_.get(), kBlockSize);
    buffer_.append(block_.get(), read);
    sourceDone_ = read == 0;
    return read != 0;
}

bool ImportInput::NextLine(std::string_view& line) {
    if (linesDone_) {
        return false;
    }
    if (buffer_.capacity() > 4 * kBlockSize && buffer_.size() - at_ < kBlockSize) {
        // A long line is behind: give its memory back.
        buffer_.erase(0, at_);
        buffer_.shrink_to_fit();
        at_ = 0;
    }
    for (size_t searched = at_;;) {
        const size_t lineFeed = buffer_.find('\n', searched);
        if (lineFeed != std::string::npos || !ReadMoreKeepingLine(searched)) {
            const size_t end = lineFeed != std::string::npos ? lineFeed : buffer_.size();
            line = std::string_view(buffer_).substr(at_, end - at_);
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            linesDone_ = lineFeed == std::string::npos;
            at_ = end + 1;
            return true;
        }
    }
}

bool ImportInput::ReadMoreKeepingLine(size_t& searched) {
    // Only the line being gathered stays in the buffer.
    buffer_.erase(0, at_);
    searched = buffer_.size();
    at_ = 0;
    return ReadMore();
}

std::string ImportInput::Rest() {
    if (linesDone_) {
        return {};
    }
    while (ReadMore()) {
    }
    linesDone_ = true;
    buffer_.erase(0, at_);
    at_ = 0;
    return std::move(buffer_);
}

}  // namespace tarvisk::importers
