/*
 * IsSpinEditChar judges one character without its place in the text, so "1-2" can be typed;
 * CorrectedSpinText later returns such a text as it is and rewrites only whole numbers.
 */
#include "editor/SpinText.h"

#include <algorithm>

namespace tarvisk::editor {

bool IsSpinEditChar(char ch, char decimalSeparator) {
    return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == decimalSeparator;
}

std::string CorrectedSpinText(std::string_view text, int32_t minValue, int32_t maxValue) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::string(text);
    }
    // Any number of digits may be typed; past the range the exact value no longer matters.
    const int64_t limit = int64_t{1} << 40;
    int64_t value = 0;
    for (char c : digits) {
        // Capping at each digit keeps value * 10 from overflowing. The cap lies beyond any int32_t
        // bound, so "99999999999999" still clamps to 10000 by default.
        value = std::min(value * 10 + (c - '0'), limit);
    }
    if (negative) {
        value = -value;
    }
    return std::to_string(std::clamp<int64_t>(value, minValue, maxValue));
}

}  // namespace tarvisk::editor
