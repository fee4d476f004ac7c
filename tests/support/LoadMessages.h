// The messages of the load run, shared by the host that scores them and the test that checks the
// scores and the log: message n's subject, sender and score follow from n alone, and every message
// has an address of its own, so every log line names exactly one message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rules/RuleFormat.h"

namespace tarvisk::testing {

// Subject rules that now and then match, behind filler rules that never do, so that every message
// walks a file of some length.
inline std::string LoadSubjectRules() {
    std::string file = std::string(RulesFileHeader) + "\r\n";
    for (int i = 0; i < 40; ++i) {
        file += FormatSubjectLine(kSubjectContains, "never-" + std::to_string(i), false, "1") + "\r\n";
    }
    file += FormatSubjectLine(kSubjectContains, "offer", false, "10") + "\r\n";
    file += FormatSubjectLine(kSubjectContainsWord, "free", true, "5") + "\r\n";
    file += FormatSubjectLine(kSubjectEndsWith, "!!!", false, "20") + "\r\n";
    return file;
}

inline std::string LoadSenderRules() {
    std::string file = std::string(RulesFileHeader) + "\r\n";
    file += FormatSenderLine(kSenderNoCondition, "", kSenderEquals, "spam.example", false, "30") + "\r\n";
    file += FormatSenderLine(kSenderStartsWithNumber, "", kSenderNoCondition, "", false, "7") + "\r\n";
    return file;
}

inline std::string LoadSubject(uint32_t n) {
    std::string subject = "Message " + std::to_string(n);
    if (n % 2 == 0) {
        subject += " with a special OFFER";
    }
    if (n % 3 == 0) {
        subject += " and a free gift";
    }
    if (n % 5 == 0) {
        subject += "!!!";
    }
    return subject;
}

// Every fourth user holds a CR LF after its first byte, which the log must write as two blanks.
inline std::string LoadUser(uint32_t n) {
    std::string user = (n % 11 == 0 ? "9m" : "m") + std::to_string(n);
    if (n % 4 == 1) {
        user.insert(1, "\r\n");
    }
    return user;
}

inline std::string Logged(std::string text) {
    for (char& c : text) {
        c = c == '\r' || c == '\n' ? ' ' : c;
    }
    return text;
}

inline std::string LoadDomain(uint32_t n) {
    return n % 7 == 0 ? "spam.example" : "host" + std::to_string(n % 13) + ".example";
}

inline std::string LoadSender(uint32_t n) {
    return "Sender " + std::to_string(n) + " <" + LoadUser(n) + "@" + LoadDomain(n) + ">";
}

inline int32_t LoadScore(uint32_t n) {
    return (n % 2 == 0 ? 10 : 0) + (n % 3 == 0 ? 5 : 0) + (n % 5 == 0 ? 20 : 0) + (n % 7 == 0 ? 30 : 0) +
           (n % 11 == 0 ? 7 : 0);
}

// The two log lines of message n, in the order they are appended, without their line ends.
inline std::vector<std::string> LoadLogLines(uint32_t n) {
    return {Logged(LoadUser(n) + "@" + LoadDomain(n)), Logged(LoadUser(n) + " . " + LoadDomain(n))};
}

}  // namespace tarvisk::testing
