// Conversion between UTF-8, in which GMime and the terminal speak, and Windows-1252, in which the
// plug-in reads its texts.
#pragma once

#include <string>
#include <string_view>

namespace tarvisk::host {

// The text in Windows-1252, with "?" for every character that code page lacks and for every byte
// sequence that is not valid UTF-8.
std::string ToWindows1252(std::string_view utf8);

// The Windows-1252 text in UTF-8; the five bytes that code page leaves undefined become U+FFFD.
std::string FromWindows1252(std::string_view cp1252);

}  // namespace tarvisk::host
