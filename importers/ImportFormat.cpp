// Which of the three formats a source is, from its lines: each format has lines that only it
// writes, and the one with the most of them is the source's.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string_view>

#include "importers/Import.h"

namespace tarvisk::importers {

// The returned views point at string literals, so a caller may keep them for the whole run. The
// switch has no default, which lets a compiler warn when a new enumerator lacks a name; the empty
// text after it covers a value outside the enumeration.
std::string_view ImportFormatName(ImportFormat format) {
    switch (format) {
        case ImportFormat::Thunderbird:
            return "Thunderbird filters";
        case ImportFormat::SpamAssassin:
            return "SpamAssassin user_prefs";
        case ImportFormat::Sieve:
            return "Sieve script";
    }
    return "";
}

namespace {

// Drops leading spaces and tabs. For a line of nothing but blanks the search gives npos, which the
// minimum caps at the line's size, so the result is empty; remove_prefix with npos itself would be
// undefined. A CR left at the end of a line is not trimmed.
std::string_view TrimmedStart(std::string_view line) {
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    return line;
}

// The leading word of a line: letters, digits and "_".
std::string_view FirstWord(std::string_view line) {
    // Stops at the first other character, so a line that begins with a quote, a brace or a blank
    // gives an empty word. The cast is needed because isalnum is undefined for a negative char, as
    // bytes above 127 are where char is signed.
    size_t end = 0;
    while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) != 0 || line[end] == '_')) {
        ++end;
    }
    return line.substr(0, end);
}

// key="value", as every line of Thunderbird's filter file is written.
bool IsFilterLine(std::string_view line) {
    const std::string_view key = FirstWord(line);
    // With name="x" the key is "name" and the two characters after it are =", so the line counts;
    // score=5 does not. The key is at most as long as the line, so substr cannot throw, and it
    // gives a shorter text at the line's end.
    return !key.empty() && std::isalpha(static_cast<unsigned char>(key.front())) != 0 &&
           line.substr(key.size(), 2) == "=\"";
}

// A tag such as :contains or :is after a blank: Sieve's, which no SpamAssassin setting has.
bool HasSieveTag(std::string_view line) {
    // The index found is that of the blank, so the tag's first letter stands two further on. A
    // colon with no letter after it, as in "a : b", is passed over and the search goes on behind
    // it.
    for (size_t colon = line.find(" :"); colon != std::string_view::npos; colon = line.find(" :", colon + 1)) {
        if (colon + 2 < line.size() && std::isalpha(static_cast<unsigned char>(line[colon + 2])) != 0) {
            return true;
        }
    }
    return false;
}

// A Sieve command as mail tools write them: "if" and "elsif" before a test, "require" and the
// actions before their arguments, or a block's brace.
bool IsSieveLine(std::string_view line) {
    static constexpr std::string_view kTests[] = {"header", "address", "anyof", "allof",    "not",
                                                  "exists", "size",    "true",  "envelope", "false"};
    static constexpr std::string_view kActions[] = {"discard", "keep", "stop"};
    static constexpr std::string_view kTakingStrings[] = {"require", "fileinto", "redirect", "reject"};
    const std::string_view word = FirstWord(line);
    // Trimmed, so that "keep ;" and "keep;" are judged alike below.
    const std::string_view rest = TrimmedStart(line.substr(word.size()));
    const auto among = [](std::string_view text, const auto& words) {
        return std::find(std::begin(words), std::end(words), text) != std::end(words);
    };
    if (word == "if" || word == "elsif") {
        // The size comparison holds when at least one blank was trimmed between the word and the
        // rest. For "if header" that is 6 < 9 - 2; for "if" alone it is 0 < 0, and the line does
        // not count.
        return rest.size() < line.size() - word.size() && among(FirstWord(rest), kTests);
    }
    // front() needs a line that is not empty, which DetectImportFormat ensures by skipping empty
    // ones. A line that starts with a brace has an empty word and counts whatever follows, as "}
    // else {" does; after "else" there may be nothing or an opening brace.
    if (word == "else" || line.front() == '}' || line.front() == '{') {
        return word.empty() || rest.empty() || rest.front() == '{';
    }
    if (among(word, kActions)) {
        return !rest.empty() && rest.front() == ';';
    }
    // The argument has to begin as a string, a list or a tag, so that prose starting with "reject"
    // or "redirect" does not count.
    if (among(word, kTakingStrings)) {
        return !rest.empty() && (rest.front() == '"' || rest.front() == '[' || rest.front() == ':');
    }
    // Reached by lines that begin with none of the words above, such as the second line of a long
    // anyof: header :contains "subject" "x".
    return HasSieveTag(line);
}

// A setting of SpamAssassin's user preferences: its name, then its value.
bool IsSpamAssassinLine(std::string_view line) {
    static constexpr std::string_view kSettings[] = {"required_score",
                                                     "required_hits",
                                                     "score",
                                                     "header",
                                                     "body",
                                                     "rawbody",
                                                     "full",
                                                     "uri",
                                                     "meta",
                                                     "describe",
                                                     "tflags",
                                                     "priority",
                                                     "rewrite_header",
                                                     "report_safe",
                                                     "add_header",
                                                     "remove_header",
                                                     "clear_headers",
                                                     "ok_locales",
                                                     "ok_languages",
                                                     "lang",
                                                     "report",
                                                     "fold_headers",
                                                     "loadplugin",
                                                     "trusted_networks",
                                                     "internal_networks",
                                                     "skip_rbl_checks",
                                                     "dns_available",
                                                     "more_spam_to",
                                                     "all_spam_to",
                                                     "subject_tag"};
    // Families of settings known by their start, so that use_bayes or whitelist_from need no entry
    // of their own.
    static constexpr std::string_view kSettingStarts[] = {
        "whitelist_",   "blacklist_", "welcomelist_", "blocklist_",     "unwhitelist_",
        "unblacklist_", "bayes_",     "use_",         "def_whitelist_", "def_welcomelist_"};
    const std::string_view word = FirstWord(line);
    // The size is compared first, since the next test reads the character behind the word.
    // "header" is a word of both formats, and the tag decides: header X Subject =~ /a/ counts
    // here, while header :contains "subject" "a" is left to IsSieveLine.
    if (word.size() == line.size() || (line[word.size()] != ' ' && line[word.size()] != '\t') || HasSieveTag(line)) {
        return false;
    }
    return std::find(std::begin(kSettings), std::end(kSettings), word) != std::end(kSettings) ||
           std::any_of(std::begin(kSettingStarts), std::end(kSettingStarts),
                       [word](std::string_view start) { return word.substr(0, start.size()) == start; });
}

// Whether head is binary data rather than text: these tools write no NUL byte and few control
// characters, where random bytes hold both, and a line of them may look like a brace or a tag.
bool IsBinary(std::string_view head) {
    size_t controls = 0;
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            return true;
        }
        controls += (byte < 0x20 && std::string_view("\t\n\v\f\r").find(c) == std::string_view::npos) || byte == 0x7F;
    }
    return controls * 100 > head.size();
}

}  // namespace

std::optional<ImportFormat> DetectImportFormat(std::string_view head) {
    if (IsBinary(head)) {
        return std::nullopt;
    }
    size_t filter = 0;
    size_t settings = 0;
    size_t sieve = 0;
    for (size_t at = 0; at < head.size();) {
        const size_t end = std::min(head.find('\n', at), head.size());
        const std::string_view line = TrimmedStart(head.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line.front() == '#' || line.substr(0, 2) == "/*") {
            continue;  // comments in the settings and in Sieve
        }
        filter += IsFilterLine(line) ? 1u : 0u;
        settings += IsSpamAssassinLine(line) ? 1u : 0u;
        sieve += IsSieveLine(line) ? 1u : 0u;
    }
    const size_t most = std::max({filter, settings, sieve});
    if (most == 0 || (filter == most) + (settings == most) + (sieve == most) > 1) {
        return std::nullopt;
    }
    return filter == most     ? ImportFormat::Thunderbird
           : settings == most ? ImportFormat::SpamAssassin
                              : ImportFormat::Sieve;
}

}  // namespace tarvisk::importers
