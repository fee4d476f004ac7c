// Mail for the Learn and Statistics windows' logic without a mail library: inputs by name, each a
// list of messages or a reason it cannot be read, and one input that never ends.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "mail/Mail.h"

namespace tarvisk::editor::testing {

class FakeMail final : public mail::MailSource {
  public:
    // The name of an input whose messages never end, until the reader asks to stop.
    static constexpr const char* kEndless = "endless.mbox";

    void Read(const std::string& path, mail::MailSink& sink) override {
        if (path == kEndless) {
            while (sink.Message({"again", "a@b.example", 0})) {
            }
            return;
        }
        const auto found = inputs.find(path);
        if (found == inputs.end()) {
            sink.Skipped(path, mail::SkipReason::Missing, "No such file or directory");
            return;
        }
        for (mail::MailMessage message : found->second) {
            if (!sink.WantsDates()) {
                message.date = 0;  // as the mail reader leaves it
            }
            if (message.subject == kNotMail) {
                sink.Skipped(path + " #2", mail::SkipReason::NotAMessage, "no mail header in it");
            } else if (!sink.Message(message)) {
                return;
            }
        }
    }

    // A message of this subject stands for a part of the input that holds no mail.
    static constexpr const char* kNotMail = "\x01not mail";
    std::map<std::string, std::vector<mail::MailMessage>> inputs;
};

// Spam and ham that the learner finds rules in: spam about a few words from many domains, ham
// about others from a few.
inline FakeMail SortedMail(size_t each, const std::string& spamName = "spam.mbox", const std::string& hamName = "ham") {
    FakeMail mail;
    const char* spamWords[] = {"FREE", "WINNER", "cheap pills", "casino bonus"};
    const char* hamWords[] = {"meeting", "minutes", "lunch", "report"};
    for (size_t i = 0; i < each; ++i) {
        const std::string n = std::to_string(i);
        mail.inputs[spamName].push_back({std::string(spamWords[i % 4]) + " offer " + n,
                                         "promo" + n + "@deals" + std::to_string(i % 37) + ".top",
                                         static_cast<int64_t>(1000 + i)});
        mail.inputs[hamName].push_back({std::string(hamWords[i % 4]) + " on thursday " + n,
                                        "ana" + std::to_string(i % 5) + "@work" + std::to_string(i % 7) + ".example",
                                        static_cast<int64_t>(1000 + i)});
    }
    return mail;
}

}  // namespace tarvisk::editor::testing
