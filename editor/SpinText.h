// The rules of the points boxes (spin edits), apart from any window so they can be tested alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvisk::editor {

inline constexpr int32_t kPointsMin = -10000;
inline constexpr int32_t kPointsMax = 10000;

// Whether typing ch into a points box is let through: a sign, a digit or the decimal separator.
bool IsSpinEditChar(char ch, char decimalSeparator);

// The points text after the box loses the focus. A whole number (an optional sign and digits) is
// written in plain decimal, clamped to [minValue, maxValue], so "+5" and "007" become texts the rule
// readers accept; every other text (empty, a lone sign, a decimal number) is returned unchanged.
std::string CorrectedSpinText(std::string_view text, int32_t minValue = kPointsMin, int32_t maxValue = kPointsMax);

}  // namespace tarvisk::editor
