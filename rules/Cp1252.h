// Conversion between UTF-8, in which mail, other tools' rule files and the terminal speak, and
// Windows-1252, in which the plug-in reads its texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvisk {

// The text in Windows-1252, with "?" for every character that code page lacks and for every byte
// that does not begin a valid UTF-8 sequence (an embedded NUL included).
std::string ToWindows1252(std::string_view utf8);

// The Windows-1252 text in UTF-8; the five bytes that code page leaves undefined become U+FFFD.
std::string FromWindows1252(std::string_view cp1252);
// The same, appended to utf8.
void AppendFromWindows1252(std::string& utf8, std::string_view cp1252);

// The length of the valid UTF-8 sequence of two to four bytes that begins text, or 0 when text
// does not begin with one (ASCII included): no overlong forms, no surrogates, nothing past U+10FFFF.
size_t Utf8MultiByteLength(std::string_view text);

}  // namespace tarvisk
