/*
 * Converts between UTF-8 and Windows-1252, replacing what has no counterpart instead of refusing
 * the text. One direction goes through GLib's converter and throws when that fails; the other uses
 * a small table and has no such failure.
 */
#include "host/Cp1252.h"

#include <glib.h>

#include <memory>
#include <stdexcept>

namespace tarvisk::host {

namespace {

// GLib's strings have to be released with g_free; the owner does so on the throwing path too.
struct GFreeDeleter {
    void operator()(gchar* p) const { g_free(p); }
};
using GString = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace

std::string ToWindows1252(std::string_view utf8) {
    // Invalid sequences become U+FFFD, which Windows-1252 lacks, so the fallback below turns them
    // into "?".
    const GString valid(g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size())));
    gsize written = 0;
    GError* error = nullptr;
    const GString converted(
        g_convert_with_fallback(valid.get(), -1, "WINDOWS-1252", "UTF-8", "?", nullptr, &written, &error));
    if (converted == nullptr) {
        // Copied first, because g_clear_error frees the message.
        const std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("cannot convert to Windows-1252: " + message);
    }
    return std::string(converted.get(), written);
}

std::string FromWindows1252(std::string_view cp1252) {
    // 0x80 to 0x9F are the code page's own; 0 marks the five bytes it leaves undefined. The other
    // bytes are the Unicode code points of the same value.
    static constexpr gunichar kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    std::string utf8;
    utf8.reserve(cp1252.size());
    for (char c : cp1252) {
        const auto byte = static_cast<unsigned char>(c);
        gunichar code = byte;
        if (byte >= 0x80 && byte < 0xA0) {
            // For example, 0x80 gives U+20AC, while the undefined 0x81 gives U+FFFD.
            code = kHigh[byte - 0x80] != 0 ? kHigh[byte - 0x80] : 0xFFFD;
        }
        // Six bytes are the most g_unichar_to_utf8 writes; it adds no terminator, hence the
        // explicit length.
        gchar encoded[6];
        utf8.append(encoded, static_cast<size_t>(g_unichar_to_utf8(code, encoded)));
    }
    return utf8;
}

}  // namespace tarvisk::host
