// What the stand-in mail clients of the tests (stand_in_client natively, plugin_probe under Wine)
// and the tests that drive them share: field bytes as hex, which pass a command line or a line of
// output unchanged, "ID=VALUE" options, and answering the plug-in's field requests from a script.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tarvisk::testing {

// The bytes as two lower-case hex digits each; "-" for the empty text, so that it still fills an
// argument of its own.
inline std::string ToHex(std::string_view bytes) {
    if (bytes.empty()) {
        return "-";
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 15]);
    }
    return hex;
}

// The bytes that ToHex wrote: two digits a byte, an odd last digit ignored; "-" is the empty text.
inline std::string FromHex(std::string_view hex) {
    std::string bytes;
    if (hex == "-") {
        return bytes;
    }
    const auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1])));
    }
    return bytes;
}

// "ID=VALUE" split in two.
inline std::pair<int32_t, std::string> Assignment(const std::string& text) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos) {
        throw std::invalid_argument("expected ID=VALUE: " + text);
    }
    return {std::stoi(text.substr(0, eq)), text.substr(eq + 1)};
}

// Copies as much of field as fits in size bytes of buffer, as a client does, and answers the count.
inline int32_t CopyField(std::string_view field, char* buffer, int32_t size) {
    const int32_t written = std::min(size, static_cast<int32_t>(field.size()));
    std::memcpy(buffer, field.data(), static_cast<size_t>(std::max(written, 0)));
    return written;
}

// The fields a stand-in client holds, and the answers it gives to the plug-in's size query (a null
// buffer) and fetch for each, which a test may override to play a client that misbehaves.
struct FieldScript {
    std::map<int32_t, std::string> fields;
    std::map<int32_t, int32_t> queryAnswers;
    std::map<int32_t, int32_t> fetchAnswers;

    std::string_view Field(int32_t fieldId) const {
        const auto field = fields.find(fieldId);
        return field != fields.end() ? std::string_view(field->second) : std::string_view();
    }
    // The answer to a size query: the field's length unless overridden.
    int32_t Query(int32_t fieldId) const {
        const auto answer = queryAnswers.find(fieldId);
        return answer != queryAnswers.end() ? answer->second : static_cast<int32_t>(Field(fieldId).size());
    }
    // Fills buffer with what fits of the field and answers the count copied.
    int32_t Copy(int32_t fieldId, char* buffer, int32_t size) const { return CopyField(Field(fieldId), buffer, size); }
    // The answer to a fetch that copied written bytes: that count unless overridden.
    int32_t FetchAnswer(int32_t fieldId, int32_t written) const {
        const auto answer = fetchAnswers.find(fieldId);
        return answer != fetchAnswers.end() ? answer->second : written;
    }
};

}  // namespace tarvisk::testing
