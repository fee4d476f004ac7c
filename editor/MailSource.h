// Where the Learn and Statistics windows take mail from: each input (a message file, an mbox, a
// folder of saved messages or a Maildir) read message by message, every message given as the mail
// client hands it to the plug-in. The windows' logic knows no mail library; the program plugs in the
// host's mail reader, and the tests a source of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvisk::editor {

// One message: its subject and its sender ("Name <user@host>"), both Windows-1252 and decoded as
// the client decodes them, and when it was sent.
struct MailItem {
    std::string subject;
    std::string sender;
    int64_t date = 0;  // seconds since 1970 (UTC); 0 when unknown
};

// Hears the messages of an input as they are read.
class MailVisitor {
  public:
    virtual ~MailVisitor() = default;
    // A message read whole; answers false to stop reading.
    virtual bool Message(const MailItem& message) = 0;
    // Whether the messages' dates are wanted: a visitor with no use for them is spared reading them,
    // and hears 0.
    virtual bool WantsDates() const { return true; }
    // A part of the input, or the whole input, that could not be read: where it is, why (reason
    // orders the kinds of skip in a count, reasonWords names the kind, "not a mail message"), and
    // the details in words.
    virtual void Skipped(const std::string& where,
                         size_t reason,
                         const std::string& reasonWords,
                         const std::string& details) = 0;
};

class MailSource {
  public:
    virtual ~MailSource() = default;
    // Reads every message of the input at path, in order, until it ends or the visitor asks to
    // stop. Everything that cannot be read is told to the visitor as skipped; nothing raises.
    virtual void Read(const std::string& path, MailVisitor& visitor) = 0;
};

}  // namespace tarvisk::editor
