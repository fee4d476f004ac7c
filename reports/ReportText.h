// Small pieces of text that the reports of tarvisk-host and its learner share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvisk::reports {

// text with blanks in front, to width bytes at the least.
inline std::string Padded(std::string text, size_t width) {
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

// A number of points with its sign, "+" for a positive one: +20, -5, 0.
inline std::string Signed(int32_t value) {
    return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

}  // namespace tarvisk::reports
