// Mail read, parsed and handed to the sink in three threads, one after the other like a pipeline.
//
// Reading a mailbox (the reads, finding every line and the header blocks), parsing the headers,
// and scoring them each cost about as much, so they run side by side: the reader cuts the next
// messages while a second thread parses the ones before and the caller's thread scores the ones
// before those. Between two threads go batches of a few hundred messages (a megabyte of headers at
// most, past which the blocks no longer stay in the cache from one thread to the next; much smaller
// ones cost a thread's wake-up every few messages), at most two waiting, so memory stays flat; an
// emptied batch goes back with its strings' room, so that steady reading allocates nothing.
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "mail/HeaderBlocks.h"

namespace tarvisk::mail {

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

// A header block parsed into message; false when it holds no mail header.
bool Parse(const HeaderBlock& block, bool wantDates, MailMessage& message) {
    return StartsWithHeaderField(block.bytes) && ParseMessage(block.bytes, message, wantDates);
}

void Clear(std::string& text) {
    text.clear();
    if (text.capacity() > kRoomKept) {
        text.shrink_to_fit();
    }
}

// A part of the input that is skipped.
struct Skip {
    std::string where;
    SkipReason reason{};
    std::string details;
};

// What the reader found: a message's header block, or a part skipped.
struct Found {
    bool skipped = false;
    HeaderBlock block;
    Skip skip;
};

// What the parser made of it: a message, or a part skipped.
struct Parsed {
    bool skipped = false;
    MailMessage message;
    Skip skip;
};

// Items are kept when a batch is emptied, so that their strings' room is filled again.
template <class Item>
struct Batch {
    std::vector<Item> items;
    size_t used = 0;
    size_t bytes = 0;

    Item& Next() {
        if (used == items.size()) {
            items.emplace_back();
        }
        return items[used++];
    }
    bool Full() const { return used >= kBatchMessages || bytes >= kBatchBytes; }
};

// The batches from one thread to the next.
template <class Item>
class Handoff {
  public:
    // The giver's side: hands a batch over, waiting while kBatchesWaiting wait, and gets an empty one
    // back; false once the taker has stopped.
    bool Give(Batch<Item>& batch) {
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

    // The giver is done: more as its work answered, or error as it threw.
    void Finish(bool more, std::exception_ptr error) {
        const std::lock_guard lock(mutex_);
        finished_ = true;
        more_ = more;
        error_ = std::move(error);
        changed_.notify_all();
    }

    // The taker's side: the next batch, the one it had going back to the giver; false once the giver
    // is done and nothing waits, and More and Error then tell how it ended.
    bool Take(Batch<Item>& batch) {
        std::unique_lock lock(mutex_);
        if (!batch.items.empty()) {
            batch.used = 0;
            batch.bytes = 0;
            spare_.push_back(std::move(batch));
            batch = Batch<Item>();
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

    // The taker wants no more; the giver learns it at its next hand-over.
    void Stop() {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

    bool More() const { return more_; }
    const std::exception_ptr& Error() const { return error_; }

  private:
    Batch<Item> Spare() {
        if (spare_.empty()) {
            return Batch<Item>();
        }
        Batch<Item> batch = std::move(spare_.back());
        spare_.pop_back();
        return batch;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch<Item>> waiting_;
    std::vector<Batch<Item>> spare_;
    bool stopped_ = false;
    bool finished_ = false;
    bool more_ = true;
    std::exception_ptr error_;
};

// The reader in its own thread: blocks and skips gathered into batches for the parser.
class Batching final : public BlockSink {
  public:
    explicit Batching(Handoff<Found>& handoff) : handoff_(handoff) {}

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
        found.skip = {where, reason, details};
        if (batch_.Full()) {
            HandOver();
        }
    }

    bool Stopped() const override { return stopped_; }

    // Hands over what the batch holds; false once the parser has stopped.
    bool HandOver() {
        if (!stopped_ && batch_.used != 0 && !handoff_.Give(batch_)) {
            stopped_ = true;
        }
        return !stopped_;
    }

  private:
    Handoff<Found>& handoff_;
    Batch<Found> batch_;
    bool stopped_ = false;
};

// The parser in its own thread: the reader's batches parsed into batches for the sink. Answers
// whether the reader read everything; false when the sink's side stopped.
bool ParseBatches(Handoff<Found>& found, Handoff<Parsed>& parsed, bool wantDates) {
    Batch<Found> in;
    Batch<Parsed> out;
    while (found.Take(in)) {
        for (size_t i = 0; i < in.used; ++i) {
            Found& item = in.items[i];
            Parsed& result = out.Next();
            result.skipped = item.skipped;
            if (item.skipped) {
                std::swap(result.skip, item.skip);
            } else if (Parse(item.block, wantDates, result.message)) {
                std::swap(result.message.origin, item.block.origin);
            } else {
                result.skipped = true;
                result.skip = {item.block.Where(), SkipReason::NotAMessage, "no mail header in it"};
            }
            Clear(item.block.bytes);
            out.bytes += result.message.subject.size() + result.message.sender.size();
            if (out.Full() && !parsed.Give(out)) {
                return false;
            }
        }
    }
    if (found.Error()) {
        std::rethrow_exception(found.Error());
    }
    return (out.used == 0 || parsed.Give(out)) && found.More();
}

// Hands a skipped part or a message to sink; false once the sink asked to stop.
bool Hand(MailSink& sink, const Parsed& parsed) {
    if (parsed.skipped) {
        sink.Skipped(parsed.skip.where, parsed.skip.reason, parsed.skip.details);
        return true;
    }
    return sink.Message(parsed.message);
}

// The reader and the parser in threads of their own, the sink in the caller's.
bool ReadAside(MailSink& sink, const std::function<bool(BlockSink&)>& read) {
    Handoff<Found> found;
    Handoff<Parsed> parsed;
    // Whatever ends this thread's side, the others are told and waited for.
    std::thread reader;
    std::thread parser;
    struct Joined {
        Handoff<Found>& found;
        Handoff<Parsed>& parsed;
        std::thread& reader;
        std::thread& parser;
        ~Joined() {
            parsed.Stop();
            found.Stop();
            for (std::thread* thread : {&parser, &reader}) {
                if (thread->joinable()) {
                    thread->join();
                }
            }
        }
    } joined{found, parsed, reader, parser};
    // Each thread tells the next how it ended, and stops the one before it when it ends early.
    reader = std::thread([&] {
        bool more = false;
        std::exception_ptr error;
        try {
            Batching batching(found);
            more = read(batching) && batching.HandOver();
        } catch (...) {
            error = std::current_exception();
        }
        found.Finish(more, std::move(error));
    });
    parser = std::thread([&, wantDates = sink.WantsDates()] {
        bool more = false;
        std::exception_ptr error;
        try {
            more = ParseBatches(found, parsed, wantDates);
        } catch (...) {
            error = std::current_exception();
        }
        found.Stop();
        parsed.Finish(more, std::move(error));
    });

    Batch<Parsed> batch;
    bool stopped = false;
    while (!stopped && parsed.Take(batch)) {
        for (size_t i = 0; i < batch.used && !stopped; ++i) {
            stopped = !Hand(sink, batch.items[i]);
        }
    }
    if (stopped) {
        return false;
    }
    if (parsed.Error()) {
        std::rethrow_exception(parsed.Error());
    }
    return parsed.More();
}

// The reader in the caller's thread: each block parsed and handed on as soon as it is found.
class ParseAtOnce final : public BlockSink {
  public:
    explicit ParseAtOnce(MailSink& sink) : sink_(sink), wantDates_(sink.WantsDates()) {}

    bool Block(HeaderBlock& block) override {
        if (stopped_) {
            return false;
        }
        std::swap(parsed_.message.origin, block.origin);
        parsed_.skipped = !Parse(block, wantDates_, parsed_.message);
        if (parsed_.skipped) {
            std::swap(parsed_.message.origin, block.origin);
            parsed_.skip = {block.Where(), SkipReason::NotAMessage, "no mail header in it"};
        }
        stopped_ = !Hand(sink_, parsed_);
        return !stopped_;
    }

    void Skipped(const std::string& where, SkipReason reason, const std::string& details) override {
        if (!stopped_) {
            sink_.Skipped(where, reason, details);
        }
    }

    bool Stopped() const override { return stopped_; }

  private:
    MailSink& sink_;
    bool wantDates_;
    bool stopped_ = false;
    Parsed parsed_;  // its strings' room kept from message to message
};

}  // namespace

bool ReadIntoSink(MailSink& sink, bool aside, const std::function<bool(BlockSink&)>& read) {
    if (aside) {
        return ReadAside(sink, read);
    }
    ParseAtOnce parsing(sink);
    return read(parsing);
}

}  // namespace tarvisk::mail
