// The line reader against a plain model of the line rules, on arbitrary bytes, buffer sizes and
// read sizes: the lines must not depend on where the reads end.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rules/LineReader.h"

namespace {

using namespace tarvisk;

// Serves the bytes in reads of varying length, steered by the first bytes of the input.
class ChoppySource final : public ByteSource {
public:
    ChoppySource(std::string_view bytes, std::string_view lengths) : bytes_(bytes), lengths_(lengths) {}
    size_t Read(char* buffer, size_t size) override {
        size_t n = lengths_.empty() ? size : static_cast<unsigned char>(lengths_[next_++ % lengths_.size()]) % 17 + 1;
        n = std::min<size_t>({n, size, bytes_.size()});
        std::memcpy(buffer, bytes_.data(), n);
        bytes_.remove_prefix(n);
        return n;
    }

private:
    std::string_view bytes_;
    std::string_view lengths_;
    size_t next_ = 0;
};

// The rules stated plainly: lines end at LF, every CR is dropped, a 0x1A that begins a line ends
// the data, and bytes after the last LF form a last line.
std::vector<std::string> Model(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty() && bytes.front() != '\x1A') {
        const size_t lf = bytes.find('\n');
        std::string line(bytes.substr(0, lf));
        std::erase(line, '\r');
        lines.push_back(std::move(line));
        bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const size_t bufferSize = data[0] % 64 + 1;
    const size_t lengthsSize = std::min<size_t>(data[1] % 8, size - 2);
    const std::string_view lengths(reinterpret_cast<const char*>(data) + 2, lengthsSize);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2 + lengthsSize, size - 2 - lengthsSize);

    ChoppySource source(bytes, lengths);
    LineReader reader(source, bufferSize);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) {
        lines.emplace_back(line);
    }
    if (lines != Model(bytes)) {
        std::abort();
    }
    return 0;
}
