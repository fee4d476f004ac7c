/*
 * Converts text between Windows-1252 and UTF-8 in both directions. Runs of ASCII are copied whole,
 * and the other characters go one at a time through their code point, with kHigh covering bytes 80
 * to 9F. Nothing here reports failure: what cannot be converted becomes '?' on the way to
 * Windows-1252 and U+FFFD on the way to UTF-8. Such a replacement does not turn back into the
 * original byte.
 */
#include "rules/Cp1252.h"

#include <cstdint>

namespace tarvisk {

namespace {

// The code points of 0x80 to 0x9F, the code page's own; 0 marks the five bytes it leaves undefined.
// Every other byte is the Unicode code point of the same value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Writes one to four bytes: the lead byte carries the length and the top bits, each later byte six
// more bits. The euro sign, 20AC, becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The Windows-1252 byte of a code point, or '?' when the code page lacks it.
char Cp1252Byte(char32_t code) {
    // Code points 80 to 9F are left out here: they are control codes in Unicode, while the same
    // byte values mean other characters in the code page.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        return static_cast<char>(code);
    }
    for (size_t i = 0; i < std::size(kHigh); ++i) {
        // The zero test keeps an undefined slot from ever counting as a match.
        if (kHigh[i] != 0 && kHigh[i] == code) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

}  // namespace

// Gives the length, 2 to 4, of a well-formed multi-byte character at the start of text, and 0 for
// anything else, including ASCII and empty text. Callers may therefore decode those bytes without
// checking them again.
size_t Utf8MultiByteLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    // C0 and C1 are missing because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects what the bit patterns alone let through: E0 80 80 decodes to 0, below the least
    // value 800 for three bytes, and F4 90 80 80 to 110000, past the last code point.
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < least || surrogate || code > 0x10FFFF ? 0 : length;
}

std::string ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        // A run of ASCII is the same in both, and is taken whole.
        size_t ascii = 0;
        // A zero byte ends the run too, and then becomes '?' below, so the result never holds a
        // NUL.
        while (ascii < utf8.size() && utf8[ascii] != 0 && static_cast<unsigned char>(utf8[ascii]) < 0x80) {
            ++ascii;
        }
        if (ascii != 0) {
            out.append(utf8.substr(0, ascii));
            utf8.remove_prefix(ascii);
            continue;
        }
        const auto lead = static_cast<unsigned char>(utf8[0]);
        const size_t length = Utf8MultiByteLength(utf8);
        if (length == 0) {
            out.push_back('?');
            // Skipping a single byte lets reading resume at the next possible character; a cut-off
            // E2 82 gives two question marks.
            utf8.remove_prefix(1);
            continue;
        }
        // The shift leaves the lead byte's payload bits: 1F for length 2, 0F for 3, 07 for 4.
        char32_t code = lead & (0xFF >> (length + 1));
        for (size_t i = 1; i < length; ++i) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        }
        out.push_back(Cp1252Byte(code));
        utf8.remove_prefix(length);
    }
    return out;
}

std::string FromWindows1252(std::string_view cp1252) {
    std::string utf8;
    // Only a first guess, since one byte can grow to three.
    utf8.reserve(cp1252.size());
    AppendFromWindows1252(utf8, cp1252);
    return utf8;
}

void AppendFromWindows1252(std::string& utf8, std::string_view cp1252) {
    for (size_t at = 0; at < cp1252.size(); ++at) {
        // A run of ASCII is the same in both, and is taken whole.
        size_t end = at;
        while (end < cp1252.size() && static_cast<unsigned char>(cp1252[end]) < 0x80) {
            ++end;
        }
        utf8.append(cp1252.substr(at, end - at));
        if (end == cp1252.size()) {
            break;
        }
        // Moves to the byte that ended the run; the loop's own increment then steps past it.
        at = end;
        const auto byte = static_cast<unsigned char>(cp1252[at]);
        char32_t code = byte;
        if (byte >= 0x80 && byte < 0xA0) {
            code = kHigh[byte - 0x80] != 0 ? kHigh[byte - 0x80] : 0xFFFD;
        }
        AppendUtf8(utf8, code);
    }
}

}  // namespace tarvisk
