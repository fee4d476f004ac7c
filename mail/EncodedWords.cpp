// Runs of encoded words rewritten so that GMime's decoders read each word by itself.
#include "mail/EncodedWords.h"

#include <glib.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mail/TextFinds.h"

namespace tarvisk::mail {

namespace {

// A byte that no word found here holds: a blank, a line end or a zero.
bool IsBreak(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

struct Word {
    size_t start = 0;          // in the text, at "=?"
    size_t end = 0;            // just past "?="
    std::string_view charset;  // without the language of "=?charset*language?"
    char encoding = 'B';       // 'B' or 'Q'
    std::string_view payload;
};

// The encoded word that begins at text[at], where "=?" stands: a charset (not empty, not beginning
// with '*'), '?', B or Q in either case, '?', and the payload up to the first "?=".
std::optional<Word> WordAt(std::string_view text, size_t at, TextFinds& finds) {
    size_t mark = at + 2;
    while (mark < text.size() && text[mark] != '?') {
        if (IsBreak(text[mark])) {
            return std::nullopt;
        }
        ++mark;
    }
    if (mark == at + 2 || text[at + 2] == '*' || mark + 2 >= text.size() || text[mark + 2] != '?') {
        return std::nullopt;
    }
    const char encoding = g_ascii_toupper(text[mark + 1]);
    if (encoding != 'B' && encoding != 'Q') {
        return std::nullopt;
    }
    const size_t payloadStart = mark + 3;
    const size_t close = finds.Close(payloadStart);
    if (close == std::string_view::npos || finds.Break(payloadStart) < close) {
        return std::nullopt;  // no end, or a blank or a line end before it
    }
    Word word;
    word.start = at;
    word.end = close + 2;
    word.charset = text.substr(at + 2, mark - at - 2);
    word.charset = word.charset.substr(0, word.charset.find('*'));
    word.encoding = encoding;
    word.payload = text.substr(payloadStart, close - payloadStart);
    return word;
}

// Past the blanks and folds at text[at]: blanks and tabs, and line ends (LF or CR LF) that a blank
// follows.
size_t PastBlanks(std::string_view text, size_t at) {
    for (;;) {
        if (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
            ++at;
            continue;
        }
        const size_t lineEnd = at < text.size() && text[at] == '\r' ? at + 1 : at;
        if (lineEnd + 1 < text.size() && text[lineEnd] == '\n' &&
            (text[lineEnd + 1] == ' ' || text[lineEnd + 1] == '\t')) {
            at = lineEnd + 2;
            continue;
        }
        return at;
    }
}

int HexValue(char c) {
    return g_ascii_xdigit_value(c);
}

// Appends the bytes of the payload of one word, decoded by itself; answers whether its end is one
// that GMime's decoding of a run would lose: an unpadded base64 tail, or a '=' with fewer than two
// bytes after it.
bool AppendDecoded(const Word& word, std::string& bytes) {
    const std::string_view payload = word.payload;
    if (word.encoding == 'Q') {
        bool lostEnd = false;
        for (size_t i = 0; i < payload.size(); ++i) {
            const char c = payload[i];
            if (c == '=' && i + 2 < payload.size() && HexValue(payload[i + 1]) >= 0 && HexValue(payload[i + 2]) >= 0) {
                bytes += static_cast<char>(HexValue(payload[i + 1]) * 16 + HexValue(payload[i + 2]));
                i += 2;
            } else {
                lostEnd = lostEnd || (c == '=' && i + 2 >= payload.size());
                bytes += c == '_' ? ' ' : c;
            }
        }
        return lostEnd;
    }
    unsigned bits = 0;
    int sextets = 0;
    for (const char c : payload) {
        int rank = -1;
        if (c >= 'A' && c <= 'Z') {
            rank = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            rank = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            rank = c - '0' + 52;
        } else if (c == '+') {
            rank = 62;
        } else if (c == '/') {
            rank = 63;
        } else if (c == '=') {
            break;  // the padding ends the word's data
        }
        if (rank < 0) {
            continue;  // anything else is passed over, as GMime passes it over
        }
        bits = (bits << 6) | static_cast<unsigned>(rank);
        if (++sextets == 4) {
            bytes += static_cast<char>((bits >> 16) & 0xFF);
            bytes += static_cast<char>((bits >> 8) & 0xFF);
            bytes += static_cast<char>(bits & 0xFF);
            bits = 0;
            sextets = 0;
        }
    }
    // Two or three sextets left over hold one or two bytes, padded or not.
    if (sextets >= 2) {
        bits <<= 6 * (4 - sextets);
        bytes += static_cast<char>((bits >> 16) & 0xFF);
        if (sextets == 3) {
            bytes += static_cast<char>((bits >> 8) & 0xFF);
        }
    }
    return sextets >= 2 && payload.find('=') == std::string_view::npos;
}

void AppendBase64(std::string_view bytes, std::string& out) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned bits = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16 |
                              static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                              static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) {
            out += kAlphabet[(bits >> shift) & 0x3F];
        }
    }
    if (i < bytes.size()) {
        unsigned bits = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) {
            bits |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        }
        out += kAlphabet[(bits >> 18) & 0x3F];
        out += kAlphabet[(bits >> 12) & 0x3F];
        out += i + 1 < bytes.size() ? kAlphabet[(bits >> 6) & 0x3F] : '=';
        out += '=';
    }
}

bool SameCharset(std::string_view a, std::string_view b) {
    return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The words of one run, from `first` to `last` (not included), written into out: each group of
// adjacent words of one charset as one base64 word of their bytes when it needs it, else as it
// stands, one blank between two. Answers whether any group needed it.
bool WriteRun(std::string_view text, const std::vector<Word>& run, std::string& out) {
    bool rewritten = false;
    bool wroteWord = false;
    std::string bytes;
    for (size_t first = 0; first < run.size();) {
        size_t last = first + 1;
        while (last < run.size() && SameCharset(run[last].charset, run[first].charset)) {
            ++last;
        }
        bytes.clear();
        bool lostEnd = false;
        for (size_t i = first; i < last; ++i) {
            lostEnd = AppendDecoded(run[i], bytes) || lostEnd;
        }
        const bool join = last - first > 1 || lostEnd;
        rewritten = rewritten || join;
        if (!join || !bytes.empty()) {
            if (wroteWord) {
                out += ' ';
            }
            wroteWord = true;
            if (join) {
                out.append("=?").append(run[first].charset).append("?B?");
                AppendBase64(bytes, out);
                out.append("?=");
            } else {
                out.append(text.substr(run[first].start, run[first].end - run[first].start));
            }
        }
        first = last;
    }
    return rewritten;
}

}  // namespace

// Writes text with its runs of encoded words joined into joined; false when no run needs it.
bool JoinEncodedWords(std::string_view text, std::string& joined) {
    TextFinds finds(text);
    std::string out;
    size_t copied = 0;  // text before this is in out
    std::vector<Word> run;
    std::string written;
    bool changed = false;
    size_t at = text.find("=?");
    while (at != std::string_view::npos) {
        std::optional<Word> word = WordAt(text, at, finds);
        if (!word) {
            at = text.find("=?", at + 1);
            continue;
        }
        run.clear();
        run.push_back(*word);
        for (;;) {
            const size_t next = PastBlanks(text, run.back().end);
            if (text.compare(next, 2, "=?") != 0) {
                break;
            }
            word = WordAt(text, next, finds);
            if (!word) {
                break;
            }
            run.push_back(*word);
        }
        written.clear();
        if (WriteRun(text, run, written)) {
            if (!changed) {
                out.reserve(text.size() + text.size() / 3);
                changed = true;
            }
            out.append(text.substr(copied, run.front().start - copied)).append(written);
            copied = run.back().end;
        }
        at = text.find("=?", run.back().end);
    }
    if (!changed) {
        return false;
    }
    out.append(text.substr(copied));
    joined = std::move(out);
    return true;
}

}  // namespace tarvisk::mail
