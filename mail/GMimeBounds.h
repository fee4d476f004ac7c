// What the mail reader hands GMime, spelt so that GMime's memory and time stay bounded on any mail,
// to the same fields.
//
// GMime keeps every charset name that it is handed in a table of its own for the life of the
// process, so mail that names ever new charsets ("=?x0000001?Q?a?=", a million of them in one
// header) would grow the reader's memory without end. The names of the common charsets and the first
// kMaxCharsetNames others pass; past those, a word's charset is named kUnknownCharset, which no
// converter knows, and GMime reads its bytes as it reads those of any charset that it cannot convert:
// as UTF-8 when they are valid UTF-8, else as Windows-1252. The parameters of Content-Type and
// Content-Disposition, whose RFC 2231 charsets go into the same table, are not decoded at all.
//
// GMime also looks for the end of every encoded word that does not end ("=?a?Q?x" with no "?=" after
// it) to the end of the header, so a header of many such words took it time that grew with the
// square of its length; each reaches it spelt otherwise.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvisk::mail {

inline constexpr size_t kMaxCharsetNames = 1024;
inline constexpr std::string_view kUnknownCharset = "x-unnamed";

// Writes text into out with what would cost GMime without bound spelt otherwise, to the same decoded
// text, and answers true; false, leaving out as it was, when there is none: a charset name past the
// bounded set becomes kUnknownCharset, and an encoded word that does not end begins with an encoded
// word of its "=" instead (with the blanks before it when an encoded word ends before them, since
// GMime drops those between two). Charset names are looked at in every word that GMime may decode,
// folded or with blanks.
bool BoundForGMime(std::string_view text, std::string& out);

// Writes bytes into renamed with every Content-Type and Content-Disposition header renamed, at the
// same length, so that GMime reads no parameters from it, and answers true; false when there is
// none. Their parameters never bear on the fields.
bool RenameParameterHeaders(std::string_view bytes, std::string& renamed);

}  // namespace tarvisk::mail
