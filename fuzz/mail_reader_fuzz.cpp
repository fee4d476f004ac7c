// The whole mail reader on any bytes: cut into header blocks wherever the reads end, each block
// parsed through GMime, and the messages and skips handed on by both handoffs (the threads that
// read files ahead of the sink, and the caller's thread that reads a pipe).
//
// The first byte chooses the read size, whether dates are wanted and where the sink stops; the rest
// is the stream. What must hold:
// - every message of the stream is accounted for, once and in order, as a message or a skip: an mbox
//   (a stream that begins "From ") holds one message for its first line and one for every later
//   postmark line, anything else is one message; each names its place ("m #3" in an mbox);
// - both handoffs give the same messages and skips, field for field;
// - the stream read as one header block for its three fields gives what a whole GMime message gives;
// - a sink that stops hears a beginning of that sequence and nothing after the stop;
// - no message's texts are much longer than the stream (memory stays bounded by what was read), and
//   its date is 0 when dates are not wanted.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mail/HeaderBlocks.h"
#include "mail/MailReader.h"

namespace {

using namespace tarvisk::mail;

const std::string kName = "m";

[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "mail_reader: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

// One message or skip as heard.
struct Heard {
    bool skipped = false;
    MailMessage message;
    std::string where;
    SkipReason reason{};
    std::string details;
    bool operator==(const Heard& other) const {
        return skipped == other.skipped && message.subject == other.message.subject &&
               message.sender == other.message.sender && message.date == other.message.date &&
               message.origin == other.message.origin && where == other.where && reason == other.reason &&
               details == other.details;
    }
};

class Recording final : public MailSink {
  public:
    Recording(bool wantsDates, size_t stopAfter) : wantsDates_(wantsDates), stopAfter_(stopAfter) {}

    bool Message(const MailMessage& message) override {
        if (stopped_) {
            Fail("a message heard after the sink stopped");
        }
        heard.push_back({.skipped = false, .message = message});
        ++messages_;
        stopped_ = stopAfter_ != 0 && messages_ == stopAfter_;
        return !stopped_;
    }
    void Skipped(const std::string& where, SkipReason reason, const std::string& details) override {
        if (stopped_) {
            Fail("a skip heard after the sink stopped");
        }
        heard.push_back({.skipped = true, .where = where, .reason = reason, .details = details});
    }
    bool WantsDates() const override { return wantsDates_; }

    std::vector<Heard> heard;

  private:
    bool wantsDates_;
    size_t stopAfter_;
    size_t messages_ = 0;
    bool stopped_ = false;
};

// How many messages the stream holds, worked out from its lines alone: the reader keeps the first
// 256 bytes of a line that begins "From " to tell a postmark line.
size_t MessagesIn(std::string_view bytes) {
    if (!bytes.starts_with("From ")) {
        return 1;
    }
    size_t count = 1;
    size_t at = bytes.find('\n');
    while (at != std::string_view::npos && at + 1 < bytes.size()) {
        const size_t start = at + 1;
        at = bytes.find('\n', start);
        const size_t end = at == std::string_view::npos ? bytes.size() : at + 1;
        if (IsPostmark(bytes.substr(start, std::min<size_t>(end - start, 256)))) {
            ++count;
        }
    }
    return count;
}

std::vector<Heard> Read(std::string_view bytes,
                        size_t readSize,
                        bool aside,
                        bool wantsDates,
                        size_t stopAfter,
                        bool& more) {
    Recording sink(wantsDates, stopAfter);
    more =
        ReadIntoSink(sink, aside, [&](BlockSink& blocks) { return ReadBytesBlocks(bytes, readSize, kName, blocks); });
    return std::move(sink.heard);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitializeMail();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return -1;
    }
    constexpr size_t kReadSizes[] = {1, 2, 3, 5, 16, 100, 4096, 65536};
    const size_t readSize = kReadSizes[data[0] & 7];
    const bool wantsDates = (data[0] & 8) != 0;
    const size_t stopAfter = data[0] >> 4;  // 0: never
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    bool more = false;
    const std::vector<Heard> all = Read(bytes, readSize, false, wantsDates, 0, more);
    if (!more) {
        Fail("the reading stopped with no sink asking it to");
    }
    const size_t expected = MessagesIn(bytes);
    if (all.size() != expected) {
        Fail("messages and skips heard", std::to_string(all.size()) + " for " + std::to_string(expected));
    }
    const bool mbox = bytes.starts_with("From ");
    for (size_t i = 0; i < all.size(); ++i) {
        const Heard& item = all[i];
        const std::string place = mbox ? kName + " #" + std::to_string(i + 1) : kName;
        if (item.skipped) {
            if (item.where != place && !item.where.starts_with(place + " (byte ")) {
                Fail("a skip out of place", item.where + " for " + place);
            }
            continue;
        }
        if (item.message.origin != place) {
            Fail("a message out of place", item.message.origin + " for " + place);
        }
        if (!wantsDates && item.message.date != 0) {
            Fail("a date read where none was wanted");
        }
        const size_t bound = 4 * bytes.size() + 64;
        if (item.message.subject.size() > bound || item.message.sender.size() > bound) {
            Fail("texts far longer than the stream");
        }
    }

    MailMessage quick;
    MailMessage whole;
    const bool quickMessage = ParseMessage(bytes, quick);
    if (quickMessage != ParseWholeMessage(bytes, whole) ||
        (quickMessage &&
         (quick.subject != whole.subject || quick.sender != whole.sender || quick.date != whole.date))) {
        Fail("the fields of the header block are not those of the whole message");
    }

    if (Read(bytes, readSize, true, wantsDates, 0, more) != all || !more) {
        Fail("the handoff of files gives other messages than that of pipes");
    }

    if (stopAfter != 0) {
        for (const bool aside : {false, true}) {
            const std::vector<Heard> stopped = Read(bytes, readSize, aside, wantsDates, stopAfter, more);
            size_t messages = 0;
            for (const Heard& item : stopped) {
                messages += item.skipped ? 0 : 1;
            }
            if (stopped.size() > all.size() || !std::equal(stopped.begin(), stopped.end(), all.begin())) {
                Fail("a stopped sink heard other messages than the beginning of them all");
            }
            if (more != (messages < stopAfter) || (more && stopped.size() != all.size())) {
                Fail("a stopped reading that does not say it stopped, or one that says so without a stop");
            }
        }
    }
    return 0;
}
