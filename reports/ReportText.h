// Small pieces of text that the reports share: tarvisk-host's, its learner's, the rule check's and
// the imports'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvisk::reports {

// text with blanks in front, to width bytes at the least.
inline std::string Padded(std::string text, size_t width) {
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

// The columns that a UTF-8 text takes on a terminal, one for each character: every byte but those
// that continue a sequence.
inline size_t Utf8Width(std::string_view utf8) {
    size_t width = 0;
    for (const char c : utf8) {
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return width;
}

// The blanks after a column's used bytes that bring it to width, and one when it is that wide
// already, so that the next column never touches it.
inline std::string ColumnGap(size_t used, size_t width) {
    return std::string(used < width ? width - used : 1, ' ');
}

// A count with its noun, one or many as the count says: "1 rule", "3 rules", "0 rules".
inline std::string Counted(size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// A number of points with its sign, "+" for a positive one: +20, -5, 0.
inline std::string Signed(int32_t value) {
    return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

// What stands for the entries of one kind that a list leaves out past its first ones: "... and 3
// more like line 12, not listed", firstLine being the first of that kind.
inline std::string MoreNotListed(size_t more, size_t firstLine) {
    return "... and " + std::to_string(more) + " more like line " + std::to_string(firstLine) + ", not listed";
}

// How many messages a run went through, what note follows that count, and how many it skipped, by
// kind in the order given: "3 messages scored, 2 skipped (1 not a mail message, 1 missing)".
inline std::string CountedInWords(size_t done,
                                  std::string_view verb,
                                  std::string_view note,
                                  const std::vector<std::pair<std::string, size_t>>& skippedFor) {
    std::string words = std::to_string(done) + (done == 1 ? " message " : " messages ") + std::string(verb);
    words += note;
    size_t skipped = 0;
    for (const auto& kind : skippedFor) {
        skipped += kind.second;
    }
    if (skipped != 0) {
        words += ", " + std::to_string(skipped) + " skipped (";
        bool first = true;
        for (const auto& [reason, count] : skippedFor) {
            words += (first ? "" : ", ") + std::to_string(count) + " " + reason;
            first = false;
        }
        words += ")";
    }
    return words;
}

}  // namespace tarvisk::reports
