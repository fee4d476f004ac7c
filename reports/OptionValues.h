// The values of the options that tarvisk-host's command line and the editor's windows both take,
// read the same way by both.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace tarvisk::reports {

// A whole number that fits 32 bits, as --threshold and --max-rules take it; none for any other text.
inline std::optional<int32_t> WholeNumberOf(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

// A percentage from 0 to 100 as a fraction, as --max-ham-rate takes it; none for any other text.
inline std::optional<double> FractionOfPercent(const std::string& text) {
    char* end = nullptr;
    const double percent = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(percent >= 0 && percent <= 100)) {
        return std::nullopt;
    }
    return percent / 100;
}

}  // namespace tarvisk::reports
