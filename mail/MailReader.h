// Reads mail messages from .eml files, mbox files, Maildir folders and streams, and gives each
// message's subject and sender as the mail client hands them to the plug-in: the subject decoded
// from its encoded words, the sender as "Display Name <user@host>", both in Windows-1252.
//
// Reading streams: only the header blocks of the messages at hand are held (those of a few hundred
// while a file is read ahead of the sink), so memory stays flat however long the mailbox or a
// message's body is.
#pragma once

#include <string>
#include <string_view>

#include "mail/Mail.h"

namespace tarvisk::mail {

// Sets GMime up once for the process; every function below needs it.
void InitializeMail();

// Reads every message of path into sink: a Maildir folder (its new/ and cur/ messages, by file
// name), an mbox file (one that begins with "From "), a single message file, or a named pipe holding
// either. Whatever cannot be read is told to the sink as skipped, and reading goes on with the next
// message or file. Answers false when the sink asked to stop. Files and folders are read and parsed
// in threads of their own, ahead of the sink, which hears everything in order in the caller's
// thread; a pipe is read in the caller's thread, each message handed on as soon as it has come.
bool ReadMail(const std::string& path, MailSink& sink);

// Whether line (its first bytes are enough) begins a message in an mbox: "From ", the envelope
// sender, then a date with a time of day and a year ("From ana@example.org  Thu Aug 22 13:17:22
// 2002"). A body line that merely starts with "From " ("From the desk of the CEO:") lacks the date.
// Such a line begins a message wherever it stands, also without the blank line that mbox writers put
// before it: writers turn a body line that looks like one into ">From ", and one that a writer left
// out would otherwise hide the message behind it in the body of the one before.
bool IsPostmark(std::string_view line);

// Reads an mbox or a single message from the open file descriptor fd, named name in reports: ahead
// of the sink when fd is a file, as ReadMail reads files.
bool ReadMailStream(int fd, const std::string& name, MailSink& sink);

// One message from its raw bytes (its header block is enough); false when they hold no header. Its
// date is read only when wantDate is set, and is 0 otherwise.
bool ParseMessage(std::string_view bytes, MailMessage& message, bool wantDate = true);

// The same through a whole GMime message, which ParseMessage falls back on for a header block of
// an unusual shape; the two always give the same fields.
bool ParseWholeMessage(std::string_view bytes, MailMessage& message);

}  // namespace tarvisk::mail
