// From values of the common shapes, shown as GMime's address list shows them.
#include "mail/PlainAddress.h"

#include <glib.h>

#include <cstring>

namespace tarvisk::mail {

namespace {

// Whether c may stand in an atom: a letter, a digit or one of !#$%&'*+-/=?^_`{|}~.
bool IsAtomByte(char c) {
    return g_ascii_isalnum(c) || (c != '\0' && std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr);
}

// Whether text is one or more runs of the allowed bytes, each run after the first following a single
// separator, as "a.b.c" is with '.'.
template <class Allowed>
bool IsRunsJoinedBy(std::string_view text, char separator, Allowed allowed) {
    if (text.empty() || text.front() == separator || text.back() == separator) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == separator ? text[i - 1] == separator : !allowed(text[i])) {
            return false;
        }
    }
    return true;
}

// An address of the common shape: a dot-atom, '@', and a domain of two or more letter-digit-hyphen
// labels, none of them an internationalized one ("xn--").
bool IsPlainAddress(std::string_view address) {
    const size_t at = address.find('@');
    if (at == std::string_view::npos) {
        return false;
    }
    const std::string_view local = address.substr(0, at);
    const std::string_view domain = address.substr(at + 1);
    const auto label = [](char c) { return g_ascii_isalnum(c) || c == '-'; };
    if (!IsRunsJoinedBy(local, '.', IsAtomByte) || !IsRunsJoinedBy(domain, '.', label) ||
        domain.find('.') == std::string_view::npos) {
        return false;
    }
    for (size_t dot = 0; dot != std::string_view::npos; dot = domain.find('.', dot + 1)) {
        const size_t start = dot == 0 ? 0 : dot + 1;
        if (domain.size() - start >= 4 && g_ascii_strncasecmp(domain.data() + start, "xn--", 4) == 0) {
            return false;
        }
    }
    return true;
}

// The display name of a phrase of the common shape: atoms (dots allowed, but not first) each after a single space,
// or one quoted string of printable bytes without a quote or backslash inside, or nothing. False
// for any other phrase.
bool PlainDisplayName(std::string_view phrase, std::string_view& name) {
    if (phrase.size() >= 2 && phrase.front() == '"' && phrase.back() == '"') {
        name = phrase.substr(1, phrase.size() - 2);
        return IsRunsJoinedBy(name, ' ', [](char c) { return c > ' ' && c < 0x7F && c != '"' && c != '\\'; });
    }
    name = phrase;
    // GMime reads no name from a phrase whose word begins with a dot.
    return phrase.empty() || (IsRunsJoinedBy(phrase, ' ', [](char c) { return IsAtomByte(c) || c == '.'; }) &&
                              phrase.front() != '.' && phrase.find(" .") == std::string_view::npos);
}

}  // namespace

bool AppendPlainAddress(std::string_view raw, std::string& shown, bool& first) {
    if (raw.ends_with('\n')) {
        raw.remove_suffix(1);
    }
    if (raw.ends_with('\r')) {
        raw.remove_suffix(1);
    }
    const size_t start = raw.find_first_not_of(' ');
    const size_t end = raw.find_last_not_of(' ');
    if (start == std::string_view::npos) {
        return false;
    }
    const std::string_view value = raw.substr(start, end + 1 - start);
    for (const char c : value) {
        if (c < ' ' || c >= 0x7F) {
            return false;  // a line end, a tab, a control or an 8-bit byte
        }
    }
    if (value.find("=?") != std::string_view::npos) {
        return false;
    }
    std::string_view name;
    std::string_view address = value;
    if (value.back() == '>') {
        const size_t open = value.find('<');
        if (open == std::string_view::npos) {
            return false;
        }
        address = value.substr(open + 1, value.size() - open - 2);
        std::string_view phrase = value.substr(0, open);
        while (!phrase.empty() && phrase.back() == ' ') {
            phrase.remove_suffix(1);
        }
        if (!PlainDisplayName(phrase, name)) {
            return false;
        }
    }
    if (!IsPlainAddress(address)) {
        return false;
    }
    if (!first) {
        shown += ", ";
    }
    first = false;
    if (name.empty()) {
        shown += address;
    } else {
        shown.append(name).append(" <").append(address).append(">");
    }
    return true;
}

}  // namespace tarvisk::mail
