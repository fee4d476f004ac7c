// Turning a message's header block into the fields the plug-in is served: the subject, the sender
// and the date, as GMime gives them for a whole message.
//
// Building a whole GMime message costs far more than reading the mailbox: an object for every
// header, a part for the body, a hash of names, events. Scoring and learning need three headers, so
// a header block of the plain shape is cut into its headers here, the way GMime's parser cuts it,
// and only Subject, From and Date are handed to GMime's own decoders, with the raw values that its
// parser would have given them. The plain shape is: every line is either "Name:value" with a name
// of printable bytes and no blank, or a folded line (one that begins with a blank) after such a
// line; no zero byte; and the block ends with its blank line. Any other block (an invalid line, a
// blank before the colon, a block cut short), and a From header that GMime cannot read whole, goes
// to a whole GMime message, whose parser decides the cases that are hard to copy exactly.
#include <gmime/gmime.h>

#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mail/EncodedWords.h"
#include "mail/GMimeBounds.h"
#include "mail/MailReader.h"
#include "mail/PlainAddress.h"
#include "rules/Cp1252.h"

namespace tarvisk::mail {

namespace {

// Drops a GObject reference on every way out.
template <class T>
class Ref {
  public:
    explicit Ref(T* object) : object_(object) {}
    ~Ref() {
        if (object_ != nullptr) {
            g_object_unref(object_);
        }
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    T* object_;
};

// A string that GLib allocated, freed on every way out.
class GText {
  public:
    explicit GText(char* text) : text_(text) {}
    ~GText() { g_free(text_); }
    GText(const GText&) = delete;
    GText& operator=(const GText&) = delete;
    const char* get() const { return text_; }

  private:
    char* text_;
};

// One address as the client shows it: the decoded display name and the address in angle
// brackets, or the bare address when there is no name. found is set when it holds an address, one
// with an "@" in it.
std::string ShowAddress(InternetAddress* address, bool& found) {
    if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
        const char* name = internet_address_get_name(address);
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        const std::string bare = addr != nullptr ? addr : "";
        found = found || bare.find('@') != std::string::npos;
        if (name == nullptr || *name == '\0') {
            return bare;
        }
        return std::string(name) + " <" + bare + ">";
    }
    GText text(internet_address_to_string(address, nullptr, FALSE));
    const std::string shown = text.get() != nullptr ? text.get() : "";
    found = found || shown.find('@') != std::string::npos;
    return shown;
}

// The addresses of a sender as shown so far, and whether any of them is an address.
struct ShownSender {
    std::string text;
    bool first = true;
    bool found = false;
};

// Appends the addresses of list to sender, each after a comma but the first of all.
void ShowAddresses(InternetAddressList* list, ShownSender& sender) {
    const int count = list != nullptr ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        if (!sender.first) {
            sender.text += ", ";
        }
        sender.first = false;
        sender.text += ShowAddress(internet_address_list_get_address(list, i), sender.found);
    }
}

// The three headers of a plain block as raw values (what follows the colon, to the end of its last
// folded line, line ends included): of Subject and Date the last, as GMime's message keeps the last;
// of From every one, whose addresses its message lists one after the other.
struct PlainHeaders {
    std::string_view subject;
    // Messages have one From header, seldom two; a block with more than fit here is read whole.
    std::array<std::string_view, 4> from;
    size_t fromCount = 0;
    bool tooManyFrom = false;
    std::string_view date;
    bool hasSubject = false;
    bool hasDate = false;
    size_t messageHeaders = 0;  // those that are not Content-*, which the message part takes
};

enum class BlockShape { Plain, Unusual };

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether name begins with wanted, in any case; wanted is lower case.
bool StartsWithName(std::string_view name, std::string_view wanted) {
    if (name.size() < wanted.size()) {
        return false;
    }
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (AsciiLower(name[i]) != wanted[i]) {
            return false;
        }
    }
    return true;
}

bool SameName(std::string_view name, std::string_view wanted) {
    return name.size() == wanted.size() && StartsWithName(name, wanted);
}

// Notes the header whose name and raw value are given, once its folded lines are all in.
void NoteHeader(std::string_view name, std::string_view raw, PlainHeaders& headers) {
    switch (AsciiLower(name[0])) {
        case 'c':
            if (StartsWithName(name, "content-")) {
                return;  // the message part's, not the message's
            }
            break;
        case 's':
            if (SameName(name, "subject")) {
                headers.subject = raw;
                headers.hasSubject = true;
            }
            break;
        case 'f':
            if (SameName(name, "from")) {
                if (headers.fromCount < headers.from.size()) {
                    headers.from[headers.fromCount++] = raw;
                } else {
                    headers.tooManyFrom = true;
                }
            }
            break;
        case 'd':
            if (SameName(name, "date")) {
                headers.date = raw;
                headers.hasDate = true;
            }
            break;
        default:
            break;
    }
    ++headers.messageHeaders;
}

// Whether c may stand in a header's name: a printable byte other than the colon, or an 8-bit one.
bool IsNameByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7F && byte != ':';
}

// Cuts block into its headers when it has the plain shape.
BlockShape CutPlainBlock(std::string_view block, PlainHeaders& headers) {
    if (std::memchr(block.data(), '\0', block.size()) != nullptr) {
        return BlockShape::Unusual;  // GMime's C strings end there
    }
    std::string_view name;
    size_t valueStart = 0;
    bool inHeader = false;
    size_t at = 0;
    while (at < block.size()) {
        const size_t lineEnd = block.find('\n', at);
        if (lineEnd == std::string_view::npos) {
            return BlockShape::Unusual;  // cut short: no blank line ends the block
        }
        const std::string_view line = block.substr(at, lineEnd + 1 - at);
        const bool blankLine = line == "\n" || line == "\r\n";
        if (line[0] == ' ' || line[0] == '\t') {
            if (!inHeader) {
                return BlockShape::Unusual;  // a folded line with nothing to fold into
            }
            at = lineEnd + 1;
            continue;
        }
        if (inHeader) {
            NoteHeader(name, block.substr(valueStart, at - valueStart), headers);
            inHeader = false;
        }
        if (blankLine) {
            return BlockShape::Plain;
        }
        size_t colon = 0;
        while (colon < line.size() && IsNameByte(line[colon])) {
            ++colon;
        }
        if (colon == 0 || colon == line.size() || line[colon] != ':') {
            // no name before the colon, a control byte or a blank in the name, or no colon at all
            return BlockShape::Unusual;
        }
        name = line.substr(0, colon);
        valueStart = at + colon + 1;
        inHeader = true;
        at = lineEnd + 1;
    }
    return BlockShape::Unusual;
}

// Whether GMime's decoding gives text back unchanged: it changes only encoded words, which begin
// "=?", and 8-bit bytes, which it reads in the fallback charsets.
bool DecodesToItself(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 || (c == '=' && i + 1 < text.size() && text[i + 1] == '?')) {
            return false;
        }
    }
    return true;
}

// GMime opens a converter for each charset that a header names and closes it when the header is
// decoded, and the C library unloads a charset's module when its last converter closes: loading it
// anew for every message cost more than the rest of the message's decoding. One converter kept open
// for each charset met, and for the charsets that 8-bit text is read in, keeps the modules loaded for
// the run; a mailbox names a few dozen charsets at most, and past kMaxCharsetsKept nothing more is
// kept, which only costs time.
class LoadedCharsets {
  public:
    LoadedCharsets() = default;
    LoadedCharsets(const LoadedCharsets&) = delete;
    LoadedCharsets& operator=(const LoadedCharsets&) = delete;
    ~LoadedCharsets() {
        for (const iconv_t converter : converters_) {
            g_mime_iconv_close(converter);
        }
    }

    // Keeps the charsets of text's encoded words ("=?charset?" or "=?charset*language?") loaded.
    void KeepFor(std::string_view text) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!fallbackKept_) {
            fallbackKept_ = true;
            for (const char** charset = g_mime_parser_options_get_fallback_charsets(nullptr);
                 charset != nullptr && *charset != nullptr; ++charset) {
                Keep(*charset);
            }
            Keep(g_mime_locale_charset());
        }
        for (size_t at = text.find("=?"); at != std::string_view::npos; at = text.find("=?", at + 2)) {
            const size_t end = text.find_first_of("?*", at + 2);
            if (end == std::string_view::npos) {
                return;
            }
            if (end > at + 2) {
                Keep(text.substr(at + 2, end - at - 2));
            }
        }
    }

  private:
    static constexpr size_t kMaxCharsetsKept = 64;

    void Keep(std::string_view charset) {
        if (charset.empty() || charset.size() > 64 || names_.size() >= kMaxCharsetsKept) {
            return;
        }
        std::string name(charset);
        for (char& c : name) {
            c = g_ascii_tolower(c);
        }
        for (const std::string& kept : names_) {
            if (kept == name) {
                return;
            }
        }
        names_.push_back(name);
        // A charset that cannot be converted is remembered as well, and never tried again.
        const iconv_t converter = g_mime_iconv_open("UTF-8", name.c_str());
        if (converter != reinterpret_cast<iconv_t>(-1)) {
            converters_.push_back(converter);
        }
    }

    std::mutex lock_;
    bool fallbackKept_ = false;
    std::vector<std::string> names_;
    std::vector<iconv_t> converters_;  // open until the process ends
};

// A value on a single line (no line end but its last, no CR but the one before it) unfolds to itself
// without its line end and the blanks and tabs at either end, as GMime unfolds it; nothing for a
// value of more lines.
std::optional<std::string_view> UnfoldedSingleLine(std::string_view raw) {
    if (raw.ends_with('\n')) {
        raw.remove_suffix(1);
    }
    if (raw.ends_with('\r')) {
        raw.remove_suffix(1);
    }
    if (std::memchr(raw.data(), '\n', raw.size()) != nullptr || std::memchr(raw.data(), '\r', raw.size()) != nullptr) {
        return std::nullopt;
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!raw.empty() && blank(raw.front())) {
        raw.remove_prefix(1);
    }
    while (!raw.empty() && blank(raw.back())) {
        raw.remove_suffix(1);
    }
    return raw;
}

void KeepCharsetsLoaded(std::string_view text) {
    static LoadedCharsets loaded;  // for the life of the process
    loaded.KeepFor(text);
}

// A raw value as GMime's header gives it: unfolded, then decoded from its encoded words (UTF-8).
std::string DecodedValue(std::string_view raw) {
    if (const std::optional<std::string_view> line = UnfoldedSingleLine(raw); line && DecodesToItself(*line)) {
        return std::string(*line);
    }
    const std::string text(raw);
    GText unfolded(g_mime_utils_header_unfold(text.c_str()));
    if (DecodesToItself(unfolded.get())) {
        return unfolded.get();
    }
    KeepCharsetsLoaded(unfolded.get());
    GText decoded(g_mime_utils_header_decode_text(nullptr, unfolded.get()));
    return decoded.get() != nullptr ? decoded.get() : "";
}

// Whether text holds an address between its last "<" and the ">" after it, where the plug-in cuts
// the sender's address out.
bool HoldsAngledAddress(std::string_view text) {
    const size_t open = text.rfind('<');
    const size_t close = open == std::string_view::npos ? open : text.find('>', open);
    return close != std::string_view::npos && text.substr(open, close - open).find('@') != std::string_view::npos;
}

// The sender as it is handed over. Where the address parse found no address (a ";" or another
// byte that GMime's address parser stops at, in the display name: "Sales; Team <e@casino.top>"
// reads as the address "Sales") but a From header holds one between "<" and ">", the first such
// header's text, decoded, as it stands: the plug-in cuts the address from it, so that no display
// name can hide the address from the sender rules.
template <class RawFromValues>
std::string HandedSender(const ShownSender& shown, const RawFromValues& rawFromValues) {
    if (!shown.found) {
        for (const std::string_view raw : rawFromValues) {
            std::string text = DecodedValue(raw);
            if (HoldsAngledAddress(text)) {
                return ToWindows1252(text);
            }
        }
    }
    return ToWindows1252(shown.text);
}

// The fields of a plain block; false when a From header parses to no address list, where GMime's
// message keeps whatever addresses came before the fault, which its public parser does not give, and
// for a block of more From headers than PlainHeaders holds.
bool FromPlainHeaders(const PlainHeaders& headers, bool wantDate, MailMessage& out) {
    ShownSender sender;
    if (headers.tooManyFrom) {
        return false;
    }
    const std::span<const std::string_view> from(headers.from.data(), headers.fromCount);
    for (const std::string_view raw : from) {
        if (AppendPlainAddress(raw, sender.text, sender.first)) {
            sender.found = true;
            continue;
        }
        if (!DecodesToItself(raw)) {
            KeepCharsetsLoaded(raw);
        }
        Ref<InternetAddressList> list(internet_address_list_parse(nullptr, std::string(raw).c_str()));
        if (!list) {
            return false;
        }
        ShowAddresses(list.get(), sender);
    }
    out.sender = HandedSender(sender, from);
    out.subject = headers.hasSubject ? ToWindows1252(DecodedValue(headers.subject)) : std::string();
    out.date = 0;
    if (wantDate && headers.hasDate) {
        GDateTime* date = g_mime_utils_header_decode_date(DecodedValue(headers.date).c_str());
        if (date != nullptr) {
            out.date = g_date_time_to_unix(date);
            g_date_time_unref(date);
        }
    }
    return true;
}

// A message is worth scoring when GMime found at least one header in it.
bool FromGMime(GMimeMessage* message, MailMessage& out) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    const int count = headers != nullptr ? g_mime_header_list_get_count(headers) : 0;
    if (count == 0) {
        return false;
    }
    const char* subject = g_mime_message_get_subject(message);
    out.subject = ToWindows1252(subject != nullptr ? subject : "");
    ShownSender sender;
    ShowAddresses(g_mime_message_get_from(message), sender);
    std::vector<std::string_view> from;
    if (!sender.found) {
        for (int i = 0; i < count; ++i) {
            GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
            const char* raw = g_mime_header_get_raw_value(header);
            if (g_ascii_strcasecmp(g_mime_header_get_name(header), "From") == 0 && raw != nullptr) {
                from.emplace_back(raw);
            }
        }
    }
    out.sender = HandedSender(sender, from);
    GDateTime* date = g_mime_message_get_date(message);
    out.date = date != nullptr ? g_date_time_to_unix(date) : 0;
    return true;
}

// A whole GMime message of bytes, or null when its parser makes none.
GMimeMessage* ConstructMessage(std::string_view bytes) {
    // GMime keeps a pointer into the bytes while it parses, and writes nothing to them.
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    return g_mime_parser_construct_message(parser.get(), nullptr);
}

// ParseWholeMessage on bytes made ready for GMime already.
bool ParseReadyWhole(std::string_view bytes, MailMessage& message) {
    std::string renamed;
    if (RenameParameterHeaders(bytes, renamed)) {
        bytes = renamed;
    }
    GMimeMessage* constructed = ConstructMessage(bytes);
    if (constructed == nullptr && !bytes.empty() && bytes.back() != '\n') {
        // GMime's parser makes nothing of a header that the input ends inside a field name
        // ("X-Trunc", with no colon and no line end); with the line ended, the header is read as it
        // stands, as one that ends inside a value is.
        std::string ended(bytes);
        ended += '\n';
        constructed = ConstructMessage(ended);
    }
    Ref<GMimeMessage> parsed(constructed);
    return parsed && FromGMime(parsed.get(), message);
}

// The bytes as GMime is handed them: spelt so that its work stays bounded, and with each encoded
// word to be decoded by itself; bounded and joined hold what they are rewritten into.
std::string_view ForGMime(std::string_view bytes, std::string& bounded, std::string& joined) {
    if (BoundForGMime(bytes, bounded)) {
        bytes = bounded;
    }
    if (JoinEncodedWords(bytes, joined)) {
        bytes = joined;
    }
    return bytes;
}

}  // namespace

bool ParseWholeMessage(std::string_view bytes, MailMessage& message) {
    std::string bounded;
    std::string joined;
    return ParseReadyWhole(ForGMime(bytes, bounded, joined), message);
}

bool ParseMessage(std::string_view bytes, MailMessage& message, bool wantDate) {
    std::string bounded;
    std::string joined;
    bytes = ForGMime(bytes, bounded, joined);
    const auto whole = [&] {
        const bool parsed = ParseReadyWhole(bytes, message);
        message.date = wantDate ? message.date : 0;
        return parsed;
    };
    PlainHeaders headers;
    if (CutPlainBlock(bytes, headers) == BlockShape::Unusual) {
        return whole();
    }
    if (headers.messageHeaders == 0) {
        return false;
    }
    return FromPlainHeaders(headers, wantDate, message) || whole();
}

}  // namespace tarvisk::mail
