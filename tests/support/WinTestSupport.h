// Small helpers shared by the Windows test programs, the stand-in client among them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvisk::wintest {

// Bytes as two lower-case hex digits each, so that any text passes a command line or a line of
// output unchanged; "-" for the empty text, so that it still fills a field.
inline std::string Hex(std::string_view bytes) {
    if (bytes.empty()) {
        return "-";
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0xF]);
    }
    return hex;
}

// The inverse of Hex.
inline std::string Unhex(std::string_view hex) {
    std::string bytes;
    if (hex == "-") {
        return bytes;
    }
    auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1])));
    }
    return bytes;
}

// Calls fn(first, second), a function of two 32-bit arguments, the way the mail client calls the
// plug-in, and sets stackDelta to how far the stack pointer moved across the call: 0 when the callee
// removed its own arguments (__stdcall), -8 when it left them to the caller.
inline int32_t CallWithTwoArguments(const void* fn, uint32_t first, uint32_t second, int32_t& stackDelta) {
    int32_t result = 0;
    int32_t delta = 0;
    asm volatile(
        "movl %%esp, %%esi\n\t"
        "pushl %[second]\n\t"
        "pushl %[first]\n\t"
        "call *%[fn]\n\t"
        "movl %%esp, %%ecx\n\t"
        "subl %%esi, %%ecx\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(result), "=c"(delta)
        : [fn] "r"(fn), [first] "r"(first), [second] "r"(second)
        : "esi", "edx", "memory", "cc");
    stackDelta = delta;
    return result;
}

}  // namespace tarvisk::wintest
