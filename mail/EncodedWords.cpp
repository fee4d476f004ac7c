// Runs of encoded words rewritten so that GMime's decoders read each word by itself, and charset
// names kept to a bounded set.
#include "mail/EncodedWords.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tarvisk::mail {

namespace {

// A byte that no word found here holds: a blank, a line end or a zero.
bool IsBreak(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

// Places found in one text and remembered, so that scanning all the words of a long text stays
// linear however many of them there are: each find is done again only when asked from past the
// place it found, and places are asked for from left to right.
class TextFinds {
  public:
    explicit TextFinds(std::string_view text) : text_(text) {}

    // The first "?=" at or after at.
    size_t Close(size_t at) {
        return Next(close_, at, [this](size_t from) { return text_.find("?=", from); });
    }
    // The first blank, line end or zero at or after at.
    size_t Break(size_t at) {
        return Next(break_, at,
                    [this](size_t from) { return text_.find_first_of(std::string_view(" \t\r\n\0", 5), from); });
    }
    // The first place at or after at where the header ends: a line end that no blank follows, or a
    // zero; the text's size when there is none.
    size_t HeaderEnd(size_t at) {
        return Next(headerEnd_, at, [this](size_t from) {
            for (;;) {
                const size_t end = text_.find_first_of(std::string_view("\n\0", 2), from);
                if (end == std::string_view::npos || text_[end] == '\0' || end + 1 == text_.size() ||
                    (text_[end + 1] != ' ' && text_[end + 1] != '\t')) {
                    return end == std::string_view::npos ? text_.size() : end;
                }
                from = end + 1;
            }
        });
    }

  private:
    struct Found {
        size_t from = std::string_view::npos;  // where it was asked from; npos before the first
        size_t at = 0;
    };

    template <class Search>
    static size_t Next(Found& found, size_t at, Search search) {
        if (found.from == std::string_view::npos || at < found.from ||
            (found.at != std::string_view::npos && found.at < at)) {
            found.from = at;
            found.at = search(at);
        }
        return found.at;
    }

    std::string_view text_;
    Found close_;
    Found break_;
    Found headerEnd_;
};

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

// An encoded word as GMime's loose reading may take one, where "=?" stands at text[at], in the
// unfolded header: a charset name up to the next '?', then B or Q between two '?'. GMime then looks
// for its "?=" up to the end of the header value, anywhere after the payload begins.
struct Candidate {
    size_t nameEnd = 0;  // 0: no candidate
    size_t wordEnd = 0;  // just past its "?=", or 0 when the header ends before one
};

Candidate CandidateAt(std::string_view text, size_t at, TextFinds& finds) {
    size_t mark = at + 2;
    while (mark < text.size() && text[mark] != '?') {
        if (text[mark] == '\0' || (text[mark] == '\n' && finds.HeaderEnd(mark) == mark)) {
            return {};
        }
        ++mark;
    }
    if (mark + 2 >= text.size() || text[mark + 2] != '?' ||
        std::string_view("BbQq").find(text[mark + 1]) == std::string_view::npos) {
        return {};
    }
    const size_t close = finds.Close(mark + 3);
    return {mark, close != std::string_view::npos && close < finds.HeaderEnd(mark + 3) ? close + 2 : 0};
}

// The charset names that pass to GMime, for the life of the process.
class CharsetNames {
  public:
    CharsetNames() {
        static constexpr std::array kCommon = {
            "us-ascii",     "ascii",        "utf-8",        "utf-7",        "utf-16",       "iso-8859-1",
            "iso-8859-2",   "iso-8859-3",   "iso-8859-4",   "iso-8859-5",   "iso-8859-6",   "iso-8859-7",
            "iso-8859-8",   "iso-8859-9",   "iso-8859-10",  "iso-8859-11",  "iso-8859-13",  "iso-8859-14",
            "iso-8859-15",  "iso-8859-16",  "windows-1250", "windows-1251", "windows-1252", "windows-1253",
            "windows-1254", "windows-1255", "windows-1256", "windows-1257", "windows-1258", "cp1252",
            "koi8-r",       "koi8-u",       "gb2312",       "gbk",          "gb18030",      "big5",
            "big5-hkscs",   "shift_jis",    "euc-jp",       "iso-2022-jp",  "euc-kr",       "ks_c_5601-1987",
            "iso-2022-kr",  "tis-620",      "viscii",       "x-unknown",    "x-unnamed",
        };
        for (const char* name : kCommon) {
            common_.emplace(name);
        }
    }

    // Whether the charset name, as an encoded word gives it (with folds, in any case, with a
    // language after '*'), passes to GMime as it stands.
    bool Pass(std::string_view given) {
        std::string key;
        for (const char c : given.substr(0, given.find('*'))) {
            if (c != '\r' && c != '\n') {
                key += g_ascii_tolower(c);
            }
        }
        if (common_.contains(key)) {
            return true;
        }
        const std::lock_guard hold(lock_);
        if (others_.contains(key)) {
            return true;
        }
        if (others_.size() < kMaxCharsetNames) {
            others_.insert(std::move(key));
            return true;
        }
        return false;
    }

  private:
    std::unordered_set<std::string> common_;
    std::mutex lock_;
    std::unordered_set<std::string> others_;
};

// The start of the blanks and folds before at when an encoded word ends before them ("?="), where
// GMime drops them before another encoded word; at otherwise.
size_t BlanksAfterAWord(std::string_view text, size_t at) {
    size_t start = at;
    for (;;) {
        if (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) {
            --start;
        } else if (start > 0 && start < at && text[start - 1] == '\n' && (text[start] == ' ' || text[start] == '\t')) {
            start -= start > 1 && text[start - 2] == '\r' ? size_t{2} : size_t{1};  // a fold
        } else {
            break;
        }
    }
    return start >= 2 && text.compare(start - 2, 2, "?=") == 0 ? start : at;
}

// Writes text into out with what would cost GMime without bound spelt otherwise, to the same
// decoded text; false, leaving out as it was, when there is none:
// - a charset name past the bounded set becomes kUnknownCharset;
// - an encoded word that does not end ("=?a?Q?x" with no "?=" after it in the header) begins with
//   an encoded word of its "=", together with the blanks before it: GMime looks for the end of each
//   such word to the end of the header, so a header of many of them took it time that grew with the
//   square of its length (a minute for a megabyte).
bool ForGMime(std::string_view text, std::string& out) {
    static CharsetNames names;  // for the life of the process, as GMime's own table
    TextFinds finds(text);
    bool changed = false;
    size_t copied = 0;
    const auto copyTo = [&](size_t at) {
        if (!changed) {
            out.clear();
            out.reserve(text.size());
            changed = true;
        }
        out.append(text.substr(copied, at - copied));
    };
    size_t at = text.find("=?");
    while (at != std::string_view::npos) {
        const Candidate word = CandidateAt(text, at, finds);
        if (word.nameEnd == 0) {
            at = text.find("=?", at + 1);
            continue;
        }
        if (word.wordEnd == 0) {
            // Blanks after an encoded word go into the word, as GMime drops those between two.
            const size_t blanks = std::max(BlanksAfterAWord(text, at), copied);
            copyTo(blanks);
            out += "=?us-ascii?Q?";
            for (const char c : text.substr(blanks, at - blanks)) {
                if (c == ' ') {
                    out += '_';
                } else if (c == '\t') {
                    out += "=09";
                }
            }
            out += "=3D?=";
            copied = at + 1;
            at = text.find("=?", at + 1);
            continue;
        }
        if (!names.Pass(text.substr(at + 2, word.nameEnd - at - 2))) {
            copyTo(at + 2);
            out.append(kUnknownCharset);
            copied = word.nameEnd;
        }
        at = text.find("=?", word.wordEnd);
    }
    if (changed) {
        out.append(text.substr(copied));
    }
    return changed;
}

// Writes text with its runs of encoded words joined into joined; false when no run needs it.
bool JoinRuns(std::string_view text, std::string& joined) {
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

}  // namespace

bool RewriteEncodedWords(std::string_view text, std::string& rewritten) {
    std::string bounded;
    const bool renamed = ForGMime(text, bounded);
    if (renamed) {
        text = bounded;
    }
    if (JoinRuns(text, rewritten)) {
        return true;
    }
    if (renamed) {
        rewritten = std::move(bounded);
    }
    return renamed;
}

}  // namespace tarvisk::mail
