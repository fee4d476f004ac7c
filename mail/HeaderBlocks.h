// The reading half of the mail reader: inputs cut into their messages' header blocks, not yet
// parsed. ReadMail runs it in a thread of its own while the caller's thread parses the blocks and
// feeds the sink, so that reading the next messages and scoring the last ones overlap.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "mail/MailReader.h"

namespace tarvisk::mail {

// A message's header block as the cutter found it.
struct HeaderBlock {
    std::string origin;   // the file, with the message's number in an mbox
    std::string bytes;    // the header block, ending with its blank line when it has one
    bool inMbox = false;  // where an mbox's message begins, for reports:
    size_t offset = 0;    //   the byte of its postmark line
    size_t line = 0;      //   and that line's number

    // Where the message is in reports: its origin, with the byte and line of its postmark in an mbox.
    std::string Where() const {
        return inMbox ? origin + " (byte " + std::to_string(offset) + ", line " + std::to_string(line) + ")" : origin;
    }
};

// What reading a stream holds that is worth keeping for the next: a Maildir opens one for every
// message, and each would otherwise allocate its read block and grow its strings anew. The sink holds
// it, not a thread_local object: i686 MinGW calls such an object's destructor at a thread's end with
// the wrong calling convention, after its storage may be gone.
struct StreamRoom {
    std::unique_ptr<char[]> buffer;  // the read block, made on first use
    std::string lineStart;
    HeaderBlock block;
};

// Hears the header blocks and the skipped parts of the inputs as they are read.
class BlockSink {
  public:
    virtual ~BlockSink() = default;
    // A message's header block. The sink may take its strings, leaving others in their place; false
    // to stop reading.
    virtual bool Block(HeaderBlock& block) = 0;
    virtual void Skipped(const std::string& where, SkipReason reason, const std::string& details) = 0;
    // Whether reading should end: the sink of the messages asked to stop.
    virtual bool Stopped() const = 0;

    // The room that the streams read into this sink share, one after the other.
    StreamRoom& Room() { return room_; }

  private:
    StreamRoom room_;
};

// Whether an input comes as it is written (a pipe, a FIFO, a terminal) and is read in the caller's
// thread, each message handed on as soon as it has come, rather than read ahead: the open file
// descriptor fd, or the path.
bool ComesAsWritten(int fd);
bool ComesAsWritten(const std::string& path);

// Reads path (a Maildir, a folder of .eml files, an mbox, a message or a named pipe) into blocks;
// false when it asked to stop.
bool ReadPathBlocks(const std::string& path, BlockSink& blocks);

// Reads an mbox or a single message from the open file descriptor fd, named name in reports.
bool ReadStreamBlocks(int fd, const std::string& name, BlockSink& blocks);

// Cuts bytes as ReadStreamBlocks cuts a stream that gives them in reads of readSize bytes (at least
// 1), for the fuzz target, which tries every place where a read can end.
bool ReadBytesBlocks(std::string_view bytes, size_t readSize, const std::string& name, BlockSink& blocks);

// Runs read and gives sink its messages, each header block parsed, and its skips, in the order read
// found them. With aside set, read runs in a thread of its own, a few dozen messages ahead of the
// sink; without, in the caller's thread, each block given to the sink as soon as it is found (a
// stream that comes as it is written). False when the sink asked to stop; an exception thrown on
// either side ends both and is thrown here.
bool ReadIntoSink(MailSink& sink, bool aside, const std::function<bool(BlockSink&)>& read);

}  // namespace tarvisk::mail
