// Cuts a byte stream into the lines of a rule file.
//
// A line ends at LF or CR LF and the line end is not part of its text; a CR that no LF follows is
// dropped from the text. A last line without a line end is read like any other. A 0x1A byte where a
// line begins ends the data: nothing after it is read. Lines have no length limit; the reader holds
// one buffer of the source plus, for a line longer than that, the line itself.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "rules/ByteSearch.h"
#include "rules/TextFile.h"

namespace tarvisk {

class LineReader {
  public:
    static constexpr size_t kDefaultBufferSize = 64 * 1024;

    explicit LineReader(ByteSource& source, size_t bufferSize = kDefaultBufferSize);

    // The next line, valid until the next call; false at the end of the data. Raises what the
    // source raises.
    bool Next(std::string_view& line);

    // How many bytes of the source lie before the next line: after a line, the offset just past its
    // line end; after the end of the data at a 0x1A byte, the offset of that byte.
    size_t Offset() const { return consumed_ + begin_; }

  private:
    // Reads more bytes into the empty buffer; false at the end of the source.
    bool Refill();
    // A line that holds a CR other than that of its CR LF, or that runs past the buffer.
    bool NextUnusual(std::string_view& line, const char* start, const char* lineBreak);
    // Drops every CR of the line (no LF in it); CR LF's CR and lone CRs go alike, and a line with
    // no CR but its last goes without a copy.
    std::string_view WithoutCarriageReturns(std::string_view raw);

    ByteSource& source_;
    // Left uninitialised: only bytes that the source wrote are ever read.
    std::unique_ptr<char[]> buffer_;
    size_t bufferSize_;
    size_t consumed_ = 0;  // the source's bytes before the buffer's
    size_t begin_ = 0;
    size_t end_ = 0;
    bool finished_ = false;
    std::string longLine_;  // a line that runs over the end of the buffer
    std::string scratch_;   // a line whose lone CRs were dropped
};

}  // namespace tarvisk
