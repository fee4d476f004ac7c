/*
 * Checks conversion between UTF-8 and Windows-1252 in both directions, and the helper that
 * measures a multi-byte UTF-8 character. Text the code page cannot hold becomes question marks,
 * one for each valid character but one for each byte of malformed input. A last pass sends all 256
 * byte values through both conversions to show which survive.
 */
#include <gtest/gtest.h>

#include <string>

#include "rules/Cp1252.h"

namespace tarvisk {
namespace {

TEST(Cp1252, ConvertsWithQuestionMarksForWhatItLacks) {
    struct Case {
        std::string utf8;
        std::string cp1252;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93", "caf\xE9 \x80 \x96"},  // é € –
        {"\xCE\xA9 \xD0\x94", "? ?"},                                    // Ω Д
        {"\xF0\x9F\x8E\x89!", "?!"},                                     // an emoji
        {"bad \xC3 byte", "bad ? byte"},
        {"\xC2\x81", "?"},                    // U+0081, which the code page leaves undefined
        {"\xC0\xAF \xED\xA0\x80", "?? ???"},  // an overlong "/" and a surrogate, byte by byte
        {std::string("a\0b", 3), "a?b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(ToWindows1252(c.utf8), c.cp1252);
    }
    // Byte 81 has no character in the code page, so it comes out as U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(FromWindows1252("caf\xE9 \x80\x81"), "caf\xC3\xA9 \xE2\x82\xAC\xEF\xBF\xBD");
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        // Zero and the five bytes without a character do not survive the round trip; the other 250
        // must return unchanged.
        const bool undefined =
            byte == 0 || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        EXPECT_EQ(ToWindows1252(FromWindows1252(one)), undefined ? "?" : one) << byte;
    }
}

TEST(Cp1252, Utf8MultiByteLength) {
    // Only the character at the start is measured; the "x" after it does not count.
    EXPECT_EQ(Utf8MultiByteLength("\xC3\xA9x"), 2u);
    EXPECT_EQ(Utf8MultiByteLength("\xE2\x82\xAC"), 3u);
    EXPECT_EQ(Utf8MultiByteLength("\xF0\x9F\x8E\x89"), 4u);
    // Zero covers plain ASCII and empty text as well as malformed starts: a lead byte without its
    // continuation, an overlong form, a surrogate, a value above U+10FFFF and a lone continuation
    // byte.
    for (const char* notOne : {"a", "", "\xE9t\xE9", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"}) {
        EXPECT_EQ(Utf8MultiByteLength(notOne), 0u) << notOne;
    }
}

}  // namespace
}  // namespace tarvisk
