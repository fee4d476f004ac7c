/*
 * Checks how a stream of bytes is cut into lines: LF ends a line, CR is dropped wherever it
 * stands, and a Ctrl-Z as the first byte of a line ends the input. An in-memory source hands out
 * the bytes in pieces of a chosen size, and the reader pulls from it through its own buffer. The
 * same input is run with several buffer and piece sizes, since the lines must not depend on where
 * a read happens to stop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "rules/LineReader.h"

namespace tarvisk {
namespace {

// Serves a byte string in pieces of at most `piece` bytes, as a file read in small reads would.
class StringSource final : public ByteSource {
public:
    StringSource(std::string bytes, size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
    size_t Read(char* buffer, size_t size) override {
        // The smallest of what is asked for, what one piece allows and what is left; once all is
        // served this gives 0, which marks the end.
        const size_t n = std::min({size, piece_, bytes_.size() - at_});
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        // Counts the calls that return 0 as well, so a limit on reads has to leave room for the
        // one that finds the end.
        ++reads_;
        return n;
    }
    size_t Reads() const { return reads_; }

private:
    std::string bytes_;
    size_t piece_;
    size_t at_ = 0;
    size_t reads_ = 0;
};

// The default piece of 1 MiB is larger than any input here, so the buffer size alone decides how
// much a read delivers unless a test passes a smaller piece.
std::vector<std::string> ReadAll(const std::string& bytes, size_t bufferSize, size_t piece = 1 << 20) {
    StringSource source(bytes, piece);
    LineReader reader(source, bufferSize);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) {
        // Copied at once, so nothing depends on the view staying valid after the next call to
        // Next.
        lines.emplace_back(line);
    }
    // Asking again after the end must not start over or return the last line twice.
    EXPECT_FALSE(reader.Next(line)) << "the end stays the end";
    return lines;
}

using Lines = std::vector<std::string>;

struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
};

TEST(LineReader, CutsLines) {
    // In "Ctrl-Z after a lone CR" the CR is dropped from the line but still counts as its first
    // byte, so the Ctrl-Z behind it is ordinary data. Literals are split after \x1A because a
    // following "a" or "b" would be read as another hex digit.
    const Case cases[] = {
        {"nothing", "", {}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"mixed ends", "a\r\nb\nc\r\n", {"a", "b", "c"}},
        {"no final line end", "a\r\nb", {"a", "b"}},
        {"lone CR dropped", "a\rb\r\nc", {"ab", "c"}},
        {"CR CR LF", "a\r\r\n", {"a"}},
        {"CR at the very end", "a\r", {"a"}},
        {"only CR", "\r", {""}},
        {"empty lines kept", "\r\n\n\r\nx", {"", "", "", "x"}},
        {"LF alone", "\n", {""}},
        {"Ctrl-Z at a line start ends the file", "a\r\n\x1A" "b\r\nc\r\n", {"a"}},
        {"Ctrl-Z as the first byte", "\x1A" "a\r\n", {}},
        {"Ctrl-Z inside a line is a byte", "a\x1A" "b\r\nc", {"a\x1A" "b", "c"}},
        {"Ctrl-Z after a lone CR", "a\r\n\r\x1A" "b", {"a", "\x1A" "b"}},
        {"zero bytes kept", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
        {"high bytes", "\x84\xC5\x03\xFF\r\n", {"\x84\xC5\x03\xFF"}},
    };
    for (const Case& c : cases) {
        // A large buffer, a tiny one and one-byte reads: the lines never depend on where reads end.
        EXPECT_EQ(ReadAll(c.bytes, 64 * 1024), c.lines) << c.name;
        EXPECT_EQ(ReadAll(c.bytes, 2), c.lines) << c.name << " (buffer of 2)";
        // With reads of one byte, each CR arrives apart from the LF that follows it.
        EXPECT_EQ(ReadAll(c.bytes, 64, 1), c.lines) << c.name << " (reads of 1)";
    }
}

TEST(LineReader, LineLongerThanTheBuffer) {
    const std::string longLine(100000, 'x');
    // Each long line spans about 25 buffers of 4096 bytes. The second also has a lone CR near its
    // end, which must be dropped from a line that was pieced together.
    const std::string bytes = "first\r\n" + longLine + "\r\n" + longLine + "\rz\r\nlast";
    const Lines expected = {"first", longLine, longLine + "z", "last"};
    EXPECT_EQ(ReadAll(bytes, 4096), expected);
    EXPECT_EQ(ReadAll(bytes, 4096, 1000), expected);
}

TEST(LineReader, CRLFSplitAcrossReads) {
    // The CR ends one read and the LF begins the next.
    EXPECT_EQ(ReadAll("abc\r\ndef\r\n", 4), (Lines{"abc", "def"}));
    // The first four bytes are "abc" and the CR; the LF opens the next read and must not yield an
    // empty line.
    EXPECT_EQ(ReadAll("abc\r\ndef\r\n", 4, 4), (Lines{"abc", "def"}));
}

TEST(LineReader, ReadsInLargeBlocks) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        bytes += "rule line number " + std::to_string(i) + "\r\n";
    }
    StringSource source(bytes, 1 << 20);
    LineReader reader(source);
    std::string_view line;
    size_t count = 0;
    while (reader.Next(line)) {
        ++count;
    }
    EXPECT_EQ(count, 1000u);
    // The input is about 22 KB; the limit allows two reads with data and one that finds the end.
    EXPECT_LE(source.Reads(), 3u) << "the source is read a buffer at a time, not a line or a byte at a time";
}

}  // namespace
}  // namespace tarvisk
