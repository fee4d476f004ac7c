// The source of an import read as it comes, from any byte source: its first bytes for telling its
// format, then line by line, or the rest whole. Only the line being gathered is held, so memory
// follows the longest line, not the file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "rules/TextFile.h"

namespace tarvisk::importers {

// The source to import, read as it comes from a byte source.
class ImportInput {
  public:
    explicit ImportInput(ByteSource& source) : source_(source) {}

    // The source's first bytes (kHeadSize, or all when it is shorter), valid until the next call;
    // asked before the first line, so that NextLine and Rest still begin at the start.
    std::string_view Head();
    // The next line, without its LF and a CR before it, valid until the next call; false after
    // the last (the text after the last LF, empty when the source ends with one). Raises what the
    // source raises.
    bool NextLine(std::string_view& line);
    // Every byte not yet handed out as a line.
    std::string Rest();

    static constexpr size_t kHeadSize = 64 * 1024;

  private:
    // Reads one more block onto the end of the buffer; false at the end of the source.
    bool ReadMore();
    // Drops the lines handed out from the buffer, then reads more; searched is where the search for
    // the line's end goes on.
    bool ReadMoreKeepingLine(size_t& searched);

    ByteSource& source_;
    std::unique_ptr<char[]> block_;
    std::string buffer_;
    size_t at_ = 0;  // where the next line begins in buffer_
    bool sourceDone_ = false;
    bool linesDone_ = false;
};

}  // namespace tarvisk::importers
