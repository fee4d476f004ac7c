// The mail reader as a MailSource, for consumers that are handed their inputs by name: the editor's
// Learn and Statistics windows see each message exactly as the command line does.
#pragma once

#include <string>

#include "mail/Mail.h"

namespace tarvisk::mail {

class MailFiles final : public MailSource {
  public:
    // Reads a message file, an mbox, a folder of saved messages or a Maildir with ReadMail.
    void Read(const std::string& path, MailSink& sink) override;
};

}  // namespace tarvisk::mail
