// What the mail reader hands GMime spelt so that GMime's work and memory stay bounded.
#include "mail/GMimeBounds.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "mail/TextFinds.h"

namespace tarvisk::mail {

namespace {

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

}  // namespace

bool BoundForGMime(std::string_view text, std::string& out) {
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

bool RenameParameterHeaders(std::string_view bytes, std::string& renamed) {
    bool changed = false;
    size_t at = 0;  // a line start
    for (;;) {
        for (const std::string_view name :
             {std::string_view("content-type"), std::string_view("content-disposition")}) {
            if (bytes.size() - at > name.size() &&
                g_ascii_strncasecmp(bytes.data() + at, name.data(), name.size()) == 0) {
                const size_t colon = bytes.find_first_not_of(" \t", at + name.size());
                if (colon != std::string_view::npos && bytes[colon] == ':') {
                    if (!changed) {
                        renamed.assign(bytes);
                        changed = true;
                    }
                    renamed[at + name.size() - 1] = 'x';  // "Content-Typx"
                }
            }
        }
        const size_t lineEnd = bytes.find('\n', at);
        if (lineEnd == std::string_view::npos) {
            return changed;
        }
        at = lineEnd + 1;
    }
}

}  // namespace tarvisk::mail
