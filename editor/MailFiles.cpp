/*
 * Read wraps the window's visitor in a Forward that lives on its stack, and the host's reader
 * passes messages and skips through it. The visitor's answers go back unchanged, so a false from
 * Message reaches the reader.
 */
#include "editor/MailFiles.h"

#include <mutex>

#include "host/MailReader.h"

namespace tarvisk::editor {

namespace {

// Hands the reader's messages and skips on to the window's visitor.
class Forward final : public host::MailSink {
  public:
    explicit Forward(MailVisitor& visitor) : visitor_(visitor) {}

    bool Message(const host::MailMessage& message) override {
        return visitor_.Message({message.subject, message.sender, message.date});
    }
    bool WantsDates() const override { return visitor_.WantsDates(); }
    void Skipped(const std::string& where, host::SkipReason reason, const std::string& details) override {
        visitor_.Skipped(where, static_cast<size_t>(reason), std::string(host::SkipReasonWords(reason)), details);
    }

  private:
    MailVisitor& visitor_;
};

}  // namespace

void MailFiles::Read(const std::string& path, MailVisitor& visitor) {
    static std::once_flag initialized;
    // Reads that start at the same time wait here until InitializeMail has finished; if it raises,
    // the next Read tries it again.
    std::call_once(initialized, host::InitializeMail);
    Forward forward(visitor);
    host::ReadMail(path, forward);
}

}  // namespace tarvisk::editor
