#include "rules/LineReader.h"

#include <algorithm>
#include <cstring>

namespace tarvisk {

namespace {

constexpr char kEndOfFile = '\x1A';

}  // namespace

LineReader::LineReader(ByteSource& source, size_t bufferSize)
    : source_(source),
      buffer_(std::make_unique_for_overwrite<char[]>(std::max<size_t>(bufferSize, 1))),
      bufferSize_(std::max<size_t>(bufferSize, 1)) {}

bool LineReader::Refill() {
    begin_ = 0;
    if (source_.AtEnd()) {
        end_ = 0;
        return false;
    }
    end_ = source_.Read(buffer_.get(), bufferSize_);
    return end_ > 0;
}

std::string_view LineReader::WithoutLoneCarriageReturns(std::string_view raw) {
    scratch_.clear();
    for (char c : raw) {
        if (c != '\r') {
            scratch_.push_back(c);
        }
    }
    return scratch_;
}

bool LineReader::Next(std::string_view& line) {
    if (finished_) {
        return false;
    }
    if (begin_ == end_ && !Refill()) {
        finished_ = true;
        return false;
    }
    if (buffer_[begin_] == kEndOfFile) {
        finished_ = true;
        return false;
    }

    const char* start = buffer_.get() + begin_;
    const void* lf = std::memchr(start, '\n', end_ - begin_);
    if (lf != nullptr) {
        const size_t length = static_cast<size_t>(static_cast<const char*>(lf) - start);
        begin_ += length + 1;
        line = WithoutCarriageReturns(std::string_view(start, length));
        return true;
    }

    // The line runs past the buffer: gather it until its LF or the end of the source.
    longLine_.assign(start, end_ - begin_);
    while (Refill()) {
        lf = std::memchr(buffer_.get(), '\n', end_);
        if (lf != nullptr) {
            const size_t length = static_cast<size_t>(static_cast<const char*>(lf) - buffer_.get());
            longLine_.append(buffer_.get(), length);
            begin_ = length + 1;
            line = WithoutCarriageReturns(longLine_);
            return true;
        }
        longLine_.append(buffer_.get(), end_);
    }
    begin_ = end_ = 0;
    line = WithoutCarriageReturns(longLine_);
    return true;
}

}  // namespace tarvisk
