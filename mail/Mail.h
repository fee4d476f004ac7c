// A mail message as the mail client hands it to the plug-in, why a part of an input is skipped, and
// the one interface through which readers of mail hand both to their consumers: the host's modes,
// the editor's Learn and Statistics windows, and the tests' sources of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvisk::mail {

struct MailMessage {
    std::string subject = {};  // Windows-1252, decoded from its encoded words
    std::string sender = {};   // "Display Name <user@host>", Windows-1252
    int64_t date = 0;          // the Date header in seconds since 1970 (UTC); 0 when missing, unreadable or not wanted
    std::string origin = {};   // the file, with the message's number in an mbox
};

// Why a part of the input was skipped.
enum class SkipReason {
    NotAMessage,  // no mail header in it
    TooLarge,     // its header block is larger than kMaxHeaderBytes
    CutShort,     // the next message of an mbox begins before its header block ends
    Unreadable,   // a file or folder that cannot be opened or read
    NotMail,      // a device, a FIFO inside a Maildir, a folder that is no Maildir
    Missing,      // no such file or folder
};

// The reason in a few words, for the count line: "not a mail message".
constexpr std::string_view SkipReasonWords(SkipReason reason) {
    switch (reason) {
        case SkipReason::NotAMessage:
            return "not a mail message";
        case SkipReason::TooLarge:
            return "too large";
        case SkipReason::CutShort:
            return "cut short";
        case SkipReason::Unreadable:
            return "unreadable";
        case SkipReason::NotMail:
            return "not mail";
        case SkipReason::Missing:
            return "missing";
    }
    return "skipped";
}

// How many parts of the inputs were skipped for each reason.
using SkipCounts = std::map<SkipReason, size_t>;

// The counts in words, in the reasons' order, for a count line: ("not a mail message", 2), ...
inline std::vector<std::pair<std::string, size_t>> SkipCountsInWords(const SkipCounts& counts) {
    std::vector<std::pair<std::string, size_t>> words;
    for (const auto& [reason, count] : counts) {
        words.emplace_back(SkipReasonWords(reason), count);
    }
    return words;
}

// The largest header block read; a larger one is skipped, never gathered until memory runs out.
inline constexpr size_t kMaxHeaderBytes = 16 * 1024 * 1024;

// Hears the messages of the inputs as they are read.
class MailSink {
  public:
    virtual ~MailSink() = default;
    // A message read whole; answers false to stop reading.
    virtual bool Message(const MailMessage& message) = 0;
    // Whether the messages' dates are wanted: reading them is left out for a sink that has no use
    // for them, which hears 0.
    virtual bool WantsDates() const { return true; }
    // A part of an input, or an input, that is skipped: where it is (the path, with the byte offset
    // and line for a part of an mbox), why, and the details in words.
    virtual void Skipped(const std::string& where, SkipReason reason, const std::string& details) = 0;
};

// Where a consumer that is handed its inputs by name takes their mail from: the mail reader
// (MailFiles), or a test's source.
class MailSource {
  public:
    virtual ~MailSource() = default;
    // Reads every message of the input at path, in order, until it ends or the sink asks to stop.
    // Everything that cannot be read is told to the sink as skipped; nothing raises.
    virtual void Read(const std::string& path, MailSink& sink) = 0;
};

}  // namespace tarvisk::mail
