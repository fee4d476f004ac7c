/*
 * Passes the messages that the host's mail reader delivers on to the learner's corpus, giving each
 * the one label its sink was made with, and collects the reader's skips as text.
 */
#include "host/LearnMailInput.h"

#include "host/Inputs.h"

namespace tarvisk::host {

using learn::LearnCorpus;

namespace {

// Keeps what the learner needs of each message: its subject, its sender and the label.
class LabellingSink final : public mail::MailSink {
  public:
    LabellingSink(bool spam, LearnCorpus& corpus, std::vector<std::string>& skipped)
        : spam_(spam), corpus_(corpus), skipped_(skipped) {}

    bool Message(const mail::MailMessage& message) override {
        corpus_.mail.push_back({message.subject, message.sender, spam_, message.date});
        return true;
    }
    void Skipped(const std::string& where, mail::SkipReason, const std::string& details) override {
        skipped_.push_back(where + ": " + details);
    }

  private:
    bool spam_;
    LearnCorpus& corpus_;
    std::vector<std::string>& skipped_;
};

}  // namespace

void ReadLabelledMail(const std::vector<std::string>& inputs,
                      bool spam,
                      LearnCorpus& corpus,
                      std::vector<std::string>& skipped) {
    LabellingSink sink(spam, corpus, skipped);
    // The answer can be dropped: it is false only when the sink asks to stop, and
    // LabellingSink::Message always returns true.
    ReadMailInputs(inputs, sink);
}

}  // namespace tarvisk::host
