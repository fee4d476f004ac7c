// Labelled mail for learning rules: for each message only what the plug-in sees, its subject and
// sender (Windows-1252), and whether the user filed it as spam or as ham.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvisk::host {

struct LabelledMail {
    std::string subject;
    std::string sender;
    bool spam = false;
};

struct LearnCorpus {
    std::vector<LabelledMail> mail;

    size_t SpamCount() const;
    size_t HamCount() const { return mail.size() - SpamCount(); }
};

}  // namespace tarvisk::host
