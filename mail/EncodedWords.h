// Encoded words ("=?utf-8?B?SGk=?=") read as mail readers read them, each one decoded by itself, and
// the charset names that GMime is handed kept to a bounded set.
//
// GMime decodes a run of adjacent encoded words of one charset and encoding as one stream, so a
// padded base64 word ends the run: "=?utf-8?B?SGk=?= =?utf-8?B?IHZpYWdyYQ==?=" reads as "Hi", not
// "Hi viagra", and an unpadded word ("=?utf-8?B?SGk?=") loses its last bytes. Header text is
// therefore rewritten before GMime sees it, so that its decoders give the bytes of each word decoded
// by itself: every run of adjacent words of one charset becomes a single base64 word of those bytes,
// joined before conversion only so that a character split across two words comes out whole. The
// blanks between adjacent encoded words go, as GMime drops them too.
//
// GMime also keeps every charset name that an encoded word gives it in a table of its own for the
// life of the process, so mail that names ever new charsets ("=?x0000001?Q?a?=", a million of them
// in one header) would grow the reader's memory without end. The names of the common charsets and
// the first kMaxCharsetNames others pass; past those, a word's charset is named kUnknownCharset,
// which no converter knows, and GMime reads its bytes as it reads those of any charset that it cannot
// convert: as UTF-8 when they are valid UTF-8, else as Windows-1252.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvisk::mail {

inline constexpr size_t kMaxCharsetNames = 1024;
inline constexpr std::string_view kUnknownCharset = "x-unnamed";

// Writes text with its runs of encoded words rewritten into rewritten and answers true; answers
// false, leaving rewritten as it was, when nothing needs it (no two adjacent words of one charset,
// no word whose own end GMime would lose, no charset name past the bounded set).
//
// Words are joined as GMime's loose reading finds them, anywhere in the text, but only those on one
// line with no blank inside; the blanks between two adjacent words may hold folds (a line end then
// a blank), never a line end of another kind, so no rewriting reaches from one header into the next.
// Charset names are looked at in every word that GMime may decode, folded or with blanks.
bool RewriteEncodedWords(std::string_view text, std::string& rewritten);

}  // namespace tarvisk::mail
