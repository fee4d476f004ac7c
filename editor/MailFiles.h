// The editor's mail: the files and folders that the user names, read by tarvisk-host's mail reader,
// so that the Learn and Statistics windows see each message exactly as the command line does.
#pragma once

#include <string>

#include "editor/MailSource.h"

namespace tarvisk::editor {

class MailFiles final : public MailSource {
  public:
    // Reads a message file, an mbox or a Maildir; what cannot be read is told as skipped, with the
    // command line's words.
    void Read(const std::string& path, MailVisitor& visitor) override;
};

}  // namespace tarvisk::editor
