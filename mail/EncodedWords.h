// Encoded words ("=?utf-8?B?SGk=?=") read as mail readers read them: each one decoded by itself.
//
// GMime decodes a run of adjacent encoded words of one charset and encoding as one stream, so a
// padded base64 word ends the run: "=?utf-8?B?SGk=?= =?utf-8?B?IHZpYWdyYQ==?=" reads as "Hi", not
// "Hi viagra", and an unpadded word ("=?utf-8?B?SGk?=") loses its last bytes. Header text is
// therefore rewritten before GMime sees it, so that its decoders give the bytes of each word decoded
// by itself: every run of adjacent words of one charset becomes a single base64 word of those bytes,
// joined before conversion only so that a character split across two words comes out whole. The
// blanks between adjacent encoded words go, as GMime drops them too.
#pragma once

#include <string>
#include <string_view>

namespace tarvisk::mail {

// Writes text with its runs of encoded words rewritten into joined and answers true; answers false,
// leaving joined as it was, when no run needs it (no two adjacent words of one charset, and no word
// whose own end GMime would lose).
//
// Words are found as GMime's loose reading finds them, anywhere in the text, but only those on one
// line with no blank inside; the blanks between two adjacent words may hold folds (a line end then
// a blank), never a line end of another kind, so no rewriting reaches from one header into the next.
bool JoinEncodedWords(std::string_view text, std::string& joined);

}  // namespace tarvisk::mail
