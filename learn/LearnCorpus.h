// Labelled mail for learning rules: for each message only what the plug-in sees, its subject and
// sender (Windows-1252), whether the user filed it as spam or as ham, and when it was sent (for
// validating on later mail).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvisk::learn {

struct LabelledMail {
    std::string subject;
    std::string sender;
    bool spam = false;
    int64_t date = 0;  // seconds since 1970 (UTC); 0 when unknown
};

struct LearnCorpus {
    std::vector<LabelledMail> mail;

    size_t SpamCount() const;
    size_t HamCount() const { return mail.size() - SpamCount(); }
    // The index of every message, in order: a split that holds all the mail.
    std::vector<uint32_t> All() const;
};

}  // namespace tarvisk::learn
