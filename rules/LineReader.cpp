/*
 * Cuts lines out of one reused buffer, whose unread part is [begin_, end_). Next hands out an
 * ordinary line as a view into that buffer and passes the others to NextUnusual, which gathers a
 * line across refills in longLine_ and filters stray CRs through scratch_. The next call may
 * overwrite any of the three, which limits the life of a returned line.
 */
#include "rules/LineReader.h"

#include <algorithm>

namespace tarvisk {

namespace {

constexpr char kEndOfFile = '\x1A';

// The first LF in [at, end), stepping over CRs; end when there is none.
const char* FindLineFeed(const char* at, const char* end) {
    for (;;) {
        at = FindLineBreak(at, end);
        if (at == end || *at == '\n') {
            return at;
        }
        ++at;
    }
}

}  // namespace

LineReader::LineReader(ByteSource& source, size_t bufferSize)
    : source_(source),
      buffer_(std::make_unique_for_overwrite<char[]>(std::max<size_t>(bufferSize, 1))),
      bufferSize_(std::max<size_t>(bufferSize, 1)) {}

bool LineReader::Refill() {
    // Adds the old buffer's length before end_ changes, so Offset stays right. With a 4-byte
    // buffer and "abcdef\n", consumed_ becomes 4, the LF is found at index 2, begin_ becomes 3 and
    // Offset gives 7.
    consumed_ += end_;
    begin_ = 0;
    if (source_.AtEnd()) {
        end_ = 0;
        return false;
    }
    end_ = source_.Read(buffer_.get(), bufferSize_);
    return end_ > 0;
}

std::string_view LineReader::WithoutCarriageReturns(std::string_view raw) {
    if (!raw.empty() && raw.back() == '\r') {
        raw.remove_suffix(1);
    }
    const char* const end = raw.data() + raw.size();
    // The text holds no LF, so a break found here is a CR inside the line.
    if (FindLineBreak(raw.data(), end) == end) {
        return raw;
    }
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
    // Tested only where a line begins; a 0x1A that opens a refilled buffer in mid-line stays text.
    if (buffer_[begin_] == kEndOfFile) {
        finished_ = true;
        return false;
    }

    // The usual line ends at LF or CR LF with no other CR in it, within the buffer.
    const char* const start = buffer_.get() + begin_;
    const char* const end = buffer_.get() + end_;
    const char* const lineBreak = FindLineBreak(start, end);
    if (lineBreak != end) {
        const size_t length = static_cast<size_t>(lineBreak - start);
        if (*lineBreak == '\n') {
            begin_ += length + 1;
            line = std::string_view(start, length);
            return true;
        }
        // When the CR is the buffer's last byte, its LF is still unread; the size test then leaves
        // the line to NextUnusual.
        if (end - lineBreak >= 2 && lineBreak[1] == '\n') {
            begin_ += length + 2;
            line = std::string_view(start, length);
            return true;
        }
    }
    return NextUnusual(line, start, lineBreak);
}

bool LineReader::NextUnusual(std::string_view& line, const char* start, const char* lineBreak) {
    const char* const end = buffer_.get() + end_;
    const char* lf = FindLineFeed(lineBreak, end);
    if (lf != end) {
        const size_t length = static_cast<size_t>(lf - start);
        begin_ += length + 1;
        line = WithoutCarriageReturns(std::string_view(start, length));
        return true;
    }

    // The line runs past the buffer: gather it until its LF or the end of the source.
    longLine_.assign(start, static_cast<size_t>(end - start));
    while (Refill()) {
        lf = FindLineFeed(buffer_.get(), buffer_.get() + end_);
        const size_t length = static_cast<size_t>(lf - buffer_.get());
        longLine_.append(buffer_.get(), length);
        // A length equal to end_ means that no LF was found and the whole buffer belongs to the
        // line.
        if (length < end_) {
            begin_ = length + 1;
            line = WithoutCarriageReturns(longLine_);
            return true;
        }
    }
    // The source ended without an LF, yet the gathered text is still a line; the emptied buffer
    // makes the next call try Refill and finish.
    begin_ = end_ = 0;
    line = WithoutCarriageReturns(longLine_);
    return true;
}

}  // namespace tarvisk
