// Cutting a byte stream into messages' header blocks as it is read: an mbox at its postmark lines,
// or one message. Only the header block of the message at hand is kept; bodies pass by unread.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "mail/HeaderBlocks.h"

namespace tarvisk::mail {

namespace {

constexpr size_t kReadSize = 64 * 1024;
constexpr size_t kLineStartKept = 256;  // enough of a line to tell a postmark line
constexpr std::string_view kPostmarkStart = "From ";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool IsPostmark(std::string_view line) {
    if (!line.starts_with("From ")) {
        return false;
    }
    line.remove_prefix(5);
    const size_t senderEnd = line.find_first_of(" \t");
    if (senderEnd == 0 || senderEnd == std::string_view::npos) {
        return false;
    }
    const std::string_view date = line.substr(senderEnd);
    bool time = false;
    bool year = false;
    for (size_t i = 0; i < date.size(); ++i) {
        if (i + 4 <= date.size() && IsDigit(date[i]) && date[i + 1] == ':' && IsDigit(date[i + 2]) &&
            IsDigit(date[i + 3])) {
            time = true;
        }
        if (i + 4 <= date.size() && IsDigit(date[i]) && IsDigit(date[i + 1]) && IsDigit(date[i + 2]) &&
            IsDigit(date[i + 3]) && (i == 0 || !IsDigit(date[i - 1])) &&
            (i + 4 == date.size() || !IsDigit(date[i + 4]))) {
            year = true;
        }
    }
    return time && year;
}

namespace {

// Whether line is a postmark line escaped by an mbox writer: one or more ">" before it.
bool IsEscapedPostmark(std::string_view line) {
    const size_t marks = line.find_first_not_of('>');
    return marks != 0 && marks != std::string_view::npos && IsPostmark(line.substr(marks));
}

class MessageCutter {
  public:
    // The cutter's strings are room's, kept with their size from stream to stream.
    MessageCutter(const std::string& name, BlockSink& sink, StreamRoom& room)
        : name_(name), sink_(sink), lineStart_(room.lineStart), block_(room.block) {
        lineStart_.clear();
        block_.origin.clear();
        block_.bytes.clear();
    }

    // Takes the next bytes of the stream; false once no more are wanted (the sink asked to stop, or
    // a single message's header is complete).
    bool Feed(std::string_view bytes) {
        while (!bytes.empty() && !done_) {
            if (mode_ == Mode::Mbox && !inHeader_ && atLineStart_) {
                bytes.remove_prefix(PassBodyLines(bytes));
                if (bytes.empty()) {
                    break;
                }
            }
            if (mode_ != Mode::Unknown && inHeader_ && atLineStart_ && !overflow_) {
                bytes.remove_prefix(TakeHeaderLines(bytes));
                if (bytes.empty()) {
                    break;
                }
            }
            const size_t end = bytes.find('\n');
            const size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
            Segment(bytes.substr(0, length), end != std::string_view::npos);
            bytes.remove_prefix(length);
        }
        return !done_;
    }

    // The stream has ended: the last message is complete. False when the sink asked to stop.
    bool End() {
        if (!done_ && !atLineStart_) {
            LineEnded();
        }
        if (!done_ && inMessage_) {
            Finish();
        }
        return !stopped_;
    }

    // The bytes taken so far.
    size_t Offset() const { return offset_; }

  private:
    enum class Mode { Unknown, Mbox, Single };

    // In a message's body only a line that begins "From " can matter, as the postmark line of the
    // next message; the whole lines before the next such line are passed over, only counted. Answers
    // the bytes passed; bytes begin at a line start.
    size_t PassBodyLines(std::string_view bytes) {
        size_t at = 0;
        while (bytes.size() - at >= kPostmarkStart.size() &&
               bytes.compare(at, kPostmarkStart.size(), kPostmarkStart) != 0) {
            const size_t end = bytes.find('\n', at);
            if (end == std::string_view::npos) {
                break;  // the line goes on in the next block
            }
            ++lineNumber_;
            at = end + 1;
        }
        offset_ += at;
        return at;
    }

    // Header lines that can neither end the header (a blank line) nor begin a message (a line that
    // begins "From "), whole in bytes, are taken in one piece; the line that can, or that the block
    // cuts, is left to Segment, as is a block that would pass the header limit. Answers the bytes
    // taken; bytes begin at a line start.
    size_t TakeHeaderLines(std::string_view bytes) {
        if (firstOfHeader_) {
            return 0;  // LineEnded looks at it
        }
        size_t at = 0;
        size_t lines = 0;
        for (;;) {
            const void* found = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
            if (found == nullptr) {
                break;
            }
            const size_t end = static_cast<size_t>(static_cast<const char*>(found) - bytes.data()) + 1;
            const std::string_view line = bytes.substr(at, end - at);
            if (line == "\n" || line == "\r\n" || line.starts_with(kPostmarkStart)) {
                break;
            }
            ++lines;
            at = end;
        }
        if (block_.bytes.size() + at > kMaxHeaderBytes) {
            return 0;
        }
        block_.bytes.append(bytes.substr(0, at));
        lineNumber_ += lines;
        offset_ += at;
        return at;
    }

    // A piece of the current line; complete when it ends the line.
    void Segment(std::string_view piece, bool complete) {
        if (atLineStart_) {
            lineOffset_ = offset_;
            ++lineNumber_;
            lineStart_.clear();
            lineLength_ = 0;
            headerAtLineStart_ = block_.bytes.size();
        }
        // Past its first bytes, a line is kept only when it may be a postmark line; until then it is
        // all kept, so lineStart_ holds the line up to lineLength_.
        if (lineLength_ < kPostmarkStart.size()) {
            lineStart_.append(piece.substr(0, kPostmarkStart.size() - lineLength_));
        }
        if (lineStart_.size() < kLineStartKept && lineStart_.starts_with(kPostmarkStart)) {
            lineStart_.append(piece.substr(lineStart_.size() - lineLength_, kLineStartKept - lineStart_.size()));
        }
        lineLength_ += piece.size();
        if (inHeader_ && !overflow_) {
            if (block_.bytes.size() + piece.size() > kMaxHeaderBytes) {
                overflow_ = true;
                block_.bytes.clear();
                block_.bytes.shrink_to_fit();
                if (mode_ == Mode::Unknown) {
                    mode_ = lineStart_.starts_with("From ") ? Mode::Mbox : Mode::Single;
                }
                if (mode_ == Mode::Single) {
                    Finish();  // nothing of it can be scored, and nothing else follows it
                    return;
                }
            } else {
                block_.bytes.append(piece);
            }
        }
        offset_ += piece.size();
        atLineStart_ = complete;
        if (complete) {
            LineEnded();
        }
    }

    void LineEnded() {
        const std::string_view line = lineStart_;
        const bool blank = lineLength_ <= 2 && (line == "\n" || line == "\r\n" || line.empty());
        const bool firstOfHeader = std::exchange(firstOfHeader_, false);
        if (mode_ == Mode::Unknown) {
            mode_ = line.starts_with("From ") ? Mode::Mbox : Mode::Single;
            if (mode_ == Mode::Mbox) {
                block_.bytes.clear();  // the postmark line is the mbox's, not the message's
                firstOfHeader_ = true;
                return;
            }
        } else if (mode_ == Mode::Mbox && IsPostmark(line)) {
            if (!overflow_) {
                block_.bytes.resize(headerAtLineStart_);
            }
            if (inMessage_) {
                cutShortAt_ = inHeader_ && headerAtLineStart_ > 0 ? lineNumber_ : 0;
                Finish();
            }
            if (!done_) {
                Begin();
            }
            return;
        }
        if (firstOfHeader && mode_ == Mode::Mbox && !overflow_ &&
            IsEscapedPostmark(std::string_view(block_.bytes).substr(headerAtLineStart_))) {
            // What an mbox writer leaves of a message that itself began with a postmark line: mail
            // readers pass over it, and the header follows.
            block_.bytes.resize(headerAtLineStart_);
            return;
        }
        if (inHeader_ && blank) {
            // The header is whole: the message is handed on now, not when the next one begins, so
            // that a message that comes down a pipe is scored as soon as its header has come.
            Finish();
        }
    }

    // A message of an mbox begins at the postmark line just read, which is not kept.
    void Begin() {
        inMessage_ = true;
        inHeader_ = true;
        firstOfHeader_ = true;
        overflow_ = false;
        block_.bytes.clear();
        messageOffset_ = lineOffset_;
        messageLine_ = lineNumber_;
        ++messageNumber_;
    }

    void Finish() {
        inMessage_ = false;
        inHeader_ = false;
        block_.inMbox = mode_ == Mode::Mbox;
        block_.origin.assign(name_);
        if (block_.inMbox) {
            block_.origin += " #";
            block_.origin += std::to_string(messageNumber_);
        }
        block_.offset = messageOffset_;
        block_.line = messageLine_;
        if (overflow_) {
            sink_.Skipped(block_.Where(), SkipReason::TooLarge,
                          "its header is larger than " + std::to_string(kMaxHeaderBytes >> 20) + " MiB");
        } else if (cutShortAt_ != 0) {
            // What its header holds is no guide to the score: the subject or the sender may be
            // among the lines that are missing.
            sink_.Skipped(block_.Where(), SkipReason::CutShort,
                          "its header is cut short: the postmark line of the next message (line " +
                              std::to_string(cutShortAt_) + ") comes before the blank line that ends it");
        } else if (!sink_.Block(block_)) {
            stopped_ = true;
            done_ = true;
        }
        block_.bytes.clear();
        cutShortAt_ = 0;
        if (block_.bytes.capacity() > kReadSize) {
            block_.bytes.shrink_to_fit();
        }
        if (mode_ == Mode::Single) {
            done_ = true;
        }
    }

    const std::string& name_;
    BlockSink& sink_;
    Mode mode_ = Mode::Unknown;
    bool done_ = false;
    bool stopped_ = false;

    size_t offset_ = 0;  // bytes of the stream taken so far
    bool atLineStart_ = true;
    size_t lineOffset_ = 0;
    size_t lineNumber_ = 0;
    size_t lineLength_ = 0;
    std::string& lineStart_;  // the first bytes of the current line
    size_t headerAtLineStart_ = 0;

    // The message at hand; the stream's first bytes are one until its first line tells otherwise.
    bool inMessage_ = true;
    bool inHeader_ = true;
    bool firstOfHeader_ = false;  // the current line is the first of an mbox message's header
    bool overflow_ = false;
    size_t cutShortAt_ = 0;  // the line of the postmark that came while its header was still open
    HeaderBlock& block_;     // its bytes are the header block so far
    size_t messageOffset_ = 0;
    size_t messageLine_ = 1;
    size_t messageNumber_ = 1;
};

}  // namespace

bool ReadStreamBlocks(int fd, const std::string& name, BlockSink& sink) {
    // The read block is not cleared, as reads write what is looked at.
    StreamRoom& room = sink.Room();
    if (!room.buffer) {
        room.buffer = std::make_unique_for_overwrite<char[]>(kReadSize);
    }
    char* const buffer = room.buffer.get();
    MessageCutter cutter(name, sink, room);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, kReadSize);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // The message being read is lost with the rest of the stream; those before it are scored.
            const std::string why = std::generic_category().message(errno);
            sink.Skipped(name, SkipReason::Unreadable,
                         cutter.Offset() == 0
                             ? "cannot be read: " + why
                             : "cannot be read past byte " + std::to_string(cutter.Offset()) + ": " + why);
            return true;
        }
        if (n == 0) {
            return cutter.End();
        }
        if (!cutter.Feed(std::string_view(buffer, static_cast<size_t>(n)))) {
            return cutter.End();
        }
    }
}

bool ReadBytesBlocks(std::string_view bytes, size_t readSize, const std::string& name, BlockSink& sink) {
    MessageCutter cutter(name, sink, sink.Room());
    while (!bytes.empty()) {
        const size_t n = std::min(readSize, bytes.size());
        if (!cutter.Feed(bytes.substr(0, n))) {
            break;
        }
        bytes.remove_prefix(n);
    }
    return cutter.End();
}

bool ReadMailStream(int fd, const std::string& name, MailSink& sink) {
    return ReadIntoSink(sink, !ComesAsWritten(fd),
                        [&](BlockSink& blocks) { return ReadStreamBlocks(fd, name, blocks); });
}

}  // namespace tarvisk::mail
