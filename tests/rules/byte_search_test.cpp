// The line and field searches against a plain byte-by-byte model, on random bytes rich in the bytes
// they look for, from every start to every end, for the portable search as well as the one built.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "rules/ByteSearch.h"

namespace tarvisk {
namespace {

const char* ModelLineBreak(const char* begin, const char* end) {
    for (const char* at = begin; at != end; ++at) {
        if (*at == '\n' || *at == '\r') {
            return at;
        }
    }
    return end;
}

const char* ModelSeparator(const char* begin, const char* end) {
    for (const char* at = begin; end - at >= 3; ++at) {
        if (std::string_view(at, 3) == FieldSeparator) {
            return at;
        }
    }
    return end;
}

// Random bytes, most of them plain, some of them line ends and separator bytes, alone or whole.
std::string RandomBytes(std::mt19937& random, size_t size) {
    static const std::string kSpecial = std::string("\n\r\x84\xC5\x03", 5);
    std::string bytes;
    while (bytes.size() < size) {
        const auto pick = random() % 40;
        if (pick == 0) {
            bytes.append(FieldSeparator);
        } else if (pick < 4) {
            bytes.push_back(kSpecial[random() % kSpecial.size()]);
        } else {
            bytes.push_back(static_cast<char>('a' + random() % 26));
        }
    }
    bytes.resize(size);
    return bytes;
}

TEST(ByteSearch, FindsWhatAByteByByteSearchFinds) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const std::string bytes = RandomBytes(random, 1 + random() % 70);
        const char* const data = bytes.data();
        for (size_t from = 0; from <= bytes.size(); ++from) {
            for (size_t to = from; to <= bytes.size(); ++to) {
                SCOPED_TRACE("round " + std::to_string(round) + " bytes " + std::to_string(from) + " to " +
                             std::to_string(to));
                const char* begin = data + from;
                const char* end = data + to;
                const char* lineBreak = ModelLineBreak(begin, end);
                ASSERT_EQ(FindLineBreak(begin, end), lineBreak);
                ASSERT_EQ(bytesearch::FindLineBreakByWords(begin, end), lineBreak);
                const char* separator = ModelSeparator(begin, end);
                ASSERT_EQ(FindSeparator(begin, end), separator);
                ASSERT_EQ(bytesearch::FindSeparatorByWords(begin, end), separator);
            }
        }
    }
}

TEST(ByteSearch, SameBytesFindsEveryDifference) {
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        const std::string a = RandomBytes(random, random() % 300);
        std::string b = a;
        const bool differ = !b.empty() && random() % 2 == 0;
        if (differ) {
            b[random() % b.size()] ^= static_cast<char>(1 + random() % 255);
        }
        const size_t from = a.empty() ? 0 : random() % a.size();
        const size_t size = a.size() - from;
        const bool same = a.compare(from, size, b, from, size) == 0;
        ASSERT_EQ(SameBytes(a.data() + from, b.data() + from, size), same) << "round " << round;
        ASSERT_EQ(bytesearch::SameBytesByWords(a.data() + from, b.data() + from, size), same) << "round " << round;
#if defined(__SSE2__)
        // SameBytes takes the wider vectors where the processor has them; this path must hold too.
        ASSERT_EQ(bytesearch::SameBytesBy16(a.data() + from, b.data() + from, size), same) << "round " << round;
#endif
    }
}

}  // namespace
}  // namespace tarvisk
