// Reads mail messages from .eml files, mbox files and Maildir folders, and gives each message's
// subject and sender as the mail client hands them to the plug-in: the subject decoded from its
// encoded words, the sender as "Display Name <user@host>", both in Windows-1252.
#pragma once

#include <string>
#include <vector>

namespace tarvisk::host {

struct MailMessage {
    std::string origin;   // the file, with the message's number in an mbox
    std::string subject;  // Windows-1252
    std::string sender;   // Windows-1252
};

// What reading an input gave: the messages, in order, and one line for each message that could not
// be read and was skipped.
struct MailReading {
    std::vector<MailMessage> messages;
    std::vector<std::string> skipped;
};

// Sets GMime up once for the process; every function below needs it.
void InitializeMail();

// Reads every message of path: a Maildir folder (its new/ and cur/ messages, by file name), an mbox
// file (one that begins with "From "), or a single message file. Raises std::runtime_error when the
// path is missing or cannot be read.
void ReadMail(const std::string& path, MailReading& reading);

// One message from its raw bytes; false when they hold no message header.
bool ParseMessage(const std::string& bytes, MailMessage& message);

}  // namespace tarvisk::host
