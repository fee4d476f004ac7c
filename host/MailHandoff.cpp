// Header blocks from the reading thread to the caller's, which parses them and feeds the sink.
//
// Reading a mailbox (the reads, finding every line and the header blocks) costs about as much as
// parsing the headers and scoring them, so the two run side by side: the reader fills batches of
// blocks while the caller's thread parses and scores the batch before. A batch holds a few hundred
// messages (a megabyte of headers at most, past which the blocks no longer stay in the cache
// between the two threads; much smaller ones cost a thread's wake-up every few messages), and at
// most two wait, so memory stays flat; an emptied batch goes back to the reader with its strings'
// room, so that steady reading allocates nothing.
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/HeaderBlocks.h"

namespace tarvisk::host {

namespace {

constexpr size_t kBatchMessages = 256;
constexpr size_t kBatchBytes = 1024 * 1024;  // of header blocks
constexpr size_t kBatchesWaiting = 2;
constexpr size_t kRoomKept = 64 * 1024;  // a string that grew past this for one large header is freed

// Whether bytes begin with a header field: a name of printable ASCII characters other than the
// colon, then (after the blanks of the obsolete syntax) a colon. GMime takes any run of bytes before
// a colon for a name, so a part of binary junk that holds a colon early would pass for a message.
bool StartsWithHeaderField(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && bytes[i] >= '!' && bytes[i] <= '~' && bytes[i] != ':') {
        ++i;
    }
    const size_t nameEnd = i;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) {
        ++i;
    }
    return nameEnd > 0 && i < bytes.size() && bytes[i] == ':';
}

// Parses header blocks into messages for the sink; false once the sink asked to stop.
class Parsing {
  public:
    explicit Parsing(MailSink& sink) : sink_(sink), wantDates_(sink.WantsDates()) {}

    bool Block(HeaderBlock& block) {
        if (stopped_) {
            return false;
        }
        std::swap(message_.origin, block.origin);
        if (!StartsWithHeaderField(block.bytes) || !ParseMessage(block.bytes, message_, wantDates_)) {
            std::swap(message_.origin, block.origin);
            sink_.Skipped(block.Where(), SkipReason::NotAMessage, "no mail header in it");
        } else if (!sink_.Message(message_)) {
            stopped_ = true;
        }
        return !stopped_;
    }

    void Skipped(const std::string& where, SkipReason reason, const std::string& details) {
        if (!stopped_) {
            sink_.Skipped(where, reason, details);
        }
    }

    bool Stopped() const { return stopped_; }

  private:
    MailSink& sink_;
    bool wantDates_;
    bool stopped_ = false;
    MailMessage message_;  // its strings' room kept from message to message
};

// The reader in the caller's thread: each block parsed as soon as it is found.
class ParseAtOnce final : public BlockSink {
  public:
    explicit ParseAtOnce(MailSink& sink) : parsing_(sink) {}

    bool Block(HeaderBlock& block) override { return parsing_.Block(block); }
    void Skipped(const std::string& where, SkipReason reason, const std::string& details) override {
        parsing_.Skipped(where, reason, details);
    }
    bool Stopped() const override { return parsing_.Stopped(); }

  private:
    Parsing parsing_;
};

// What the reader found, one item of a batch: a message's header block, or a part skipped (where it
// is then stands in block.origin).
struct Found {
    bool skipped = false;
    HeaderBlock block;
    SkipReason reason{};
    std::string details;
};

// Items are kept when a batch is emptied, so that their strings' room is filled again.
struct Batch {
    std::vector<Found> items;
    size_t used = 0;
    size_t bytes = 0;

    Found& Next() {
        if (used == items.size()) {
            items.emplace_back();
        }
        return items[used++];
    }
    bool Full() const { return used >= kBatchMessages || bytes >= kBatchBytes; }
};

// The batches between the two threads.
class Handoff {
  public:
    // The reader's side: hands a full batch over, waiting while kBatchesWaiting wait, and gets an
    // empty one back; false once the caller's side has stopped.
    bool Give(Batch& batch) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || waiting_.size() < kBatchesWaiting; });
        if (stopped_) {
            return false;
        }
        waiting_.push_back(std::move(batch));
        batch = Spare();
        changed_.notify_all();
        return true;
    }

    // The reader is done: more as its read answered, or error as it threw.
    void Finish(bool more, std::exception_ptr error) {
        const std::lock_guard lock(mutex_);
        finished_ = true;
        more_ = more;
        error_ = std::move(error);
        changed_.notify_all();
    }

    // The caller's side: the next batch, the one it had going back to the reader; false once the
    // reader is done and nothing waits.
    bool Take(Batch& batch) {
        std::unique_lock lock(mutex_);
        if (batch.used != 0 || !batch.items.empty()) {
            batch.used = 0;
            batch.bytes = 0;
            spare_.push_back(std::move(batch));
            batch = Batch();
        }
        changed_.wait(lock, [&] { return finished_ || !waiting_.empty(); });
        if (waiting_.empty()) {
            return false;
        }
        batch = std::move(waiting_.front());
        waiting_.pop_front();
        changed_.notify_all();
        return true;
    }

    // The caller's side wants no more; the reader ends at its next hand-over.
    void Stop() {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

    bool More() const { return more_; }
    const std::exception_ptr& Error() const { return error_; }

  private:
    Batch Spare() {
        if (spare_.empty()) {
            return Batch();
        }
        Batch batch = std::move(spare_.back());
        spare_.pop_back();
        return batch;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> waiting_;
    std::vector<Batch> spare_;
    bool stopped_ = false;
    bool finished_ = false;
    bool more_ = true;
    std::exception_ptr error_;
};

// The reader in its own thread: blocks and skips gathered into batches for the handoff.
class Batching final : public BlockSink {
  public:
    explicit Batching(Handoff& handoff) : handoff_(handoff) {}

    bool Block(HeaderBlock& block) override {
        if (stopped_) {
            return false;
        }
        Found& found = batch_.Next();
        found.skipped = false;
        std::swap(found.block.origin, block.origin);
        std::swap(found.block.bytes, block.bytes);
        found.block.inMbox = block.inMbox;
        found.block.offset = block.offset;
        found.block.line = block.line;
        batch_.bytes += found.block.bytes.size();
        block.origin.clear();
        Clear(block.bytes);
        return !batch_.Full() || HandOver();
    }

    void Skipped(const std::string& where, SkipReason reason, const std::string& details) override {
        Found& found = batch_.Next();
        found.skipped = true;
        found.block.origin = where;
        found.reason = reason;
        found.details = details;
        if (batch_.Full()) {
            HandOver();
        }
    }

    bool Stopped() const override { return stopped_; }

    // Hands over what the batch holds; false once the caller's side has stopped.
    bool HandOver() {
        if (!stopped_ && batch_.used != 0 && !handoff_.Give(batch_)) {
            stopped_ = true;
        }
        return !stopped_;
    }

  private:
    static void Clear(std::string& text) {
        text.clear();
        if (text.capacity() > kRoomKept) {
            text.shrink_to_fit();
        }
    }

    Handoff& handoff_;
    Batch batch_;
    bool stopped_ = false;
};

// Gives the caller's thread the batches of a reader in a thread of its own.
bool ReadAside(MailSink& sink, const std::function<bool(BlockSink&)>& read) {
    Handoff handoff;
    std::thread reader([&] {
        bool more = false;
        std::exception_ptr error;
        try {
            Batching batching(handoff);
            more = read(batching) && batching.HandOver();
        } catch (...) {
            error = std::current_exception();
        }
        handoff.Finish(more, std::move(error));
    });
    // Whatever ends this thread's side, the reader is told and waited for.
    struct Joined {
        Handoff& handoff;
        std::thread& reader;
        ~Joined() {
            handoff.Stop();
            if (reader.joinable()) {
                reader.join();
            }
        }
    } joined{handoff, reader};

    Parsing parsing(sink);
    Batch batch;
    while (!parsing.Stopped() && handoff.Take(batch)) {
        for (size_t i = 0; i < batch.used && !parsing.Stopped(); ++i) {
            Found& found = batch.items[i];
            if (found.skipped) {
                parsing.Skipped(found.block.origin, found.reason, found.details);
            } else {
                parsing.Block(found.block);
            }
        }
    }
    handoff.Stop();
    reader.join();
    if (handoff.Error()) {
        std::rethrow_exception(handoff.Error());
    }
    return !parsing.Stopped() && handoff.More();
}

}  // namespace

bool ReadIntoSink(MailSink& sink, bool aside, const std::function<bool(BlockSink&)>& read) {
    if (aside) {
        return ReadAside(sink, read);
    }
    ParseAtOnce parsing(sink);
    return read(parsing);
}

}  // namespace tarvisk::host
