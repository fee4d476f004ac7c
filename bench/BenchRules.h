// The rules and message that both scoring benchmarks (plugin_bench natively, wine_bench under Wine)
// time, and the I/O floor that they time them against: rules of the usual kinds, none of which
// matches the message, so that a scoring call reads every line of both files.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/Platform.h"
#include "rules/RuleFormat.h"

namespace tarvisk::bench {

inline const std::string kSubject = "Meeting notes for the quarterly planning session";
inline const std::string kSender = "Jane Doe <jane.doe@company-mail.com>";
inline constexpr int kRuleCounts[] = {10, 100, 1000, 10000, 100000};

// The folder of the running program, where the plug-in looks for its files; ends with a separator.
inline std::string OwnFolder() {
    const std::string self = platform::ExecutablePath();
    return self.substr(0, self.rfind(platform::kPathSeparator) + 1);
}

// Writes subject.rls and sender.rls of count rules each into folder, and an empty Tarvisk.log.
inline void WriteRules(const std::string& folder, int count) {
    static const char* const kWords[] = {"lottery", "viagra", "casino", "winner", "bitcoin", "free money", "loan"};
    std::string subject = std::string(RulesFileHeader) + "\r\n";
    std::string sender = subject;
    for (int i = 0; i < count; ++i) {
        const std::string word = std::string(kWords[i % 7]) + std::to_string(i);
        const int condition = 1 + i % 5;  // Contains .. EndsWith
        subject += FormatSubjectLine(condition, word, i % 3 == 0, std::to_string(10 + i % 50)) + "\r\n";
        const int userCondition = (i % 4 == 0) ? kSenderNoCondition : kSenderContains + i % 10;
        sender += FormatSenderLine(userCondition, word, kSenderEndsWith, "." + word, false, "20") + "\r\n";
    }
    for (const auto& [name, bytes] : {std::pair{"subject.rls", &subject}, std::pair{"sender.rls", &sender}}) {
        FILE* file = std::fopen((folder + name).c_str(), "wb");
        std::fwrite(bytes->data(), 1, bytes->size(), file);
        std::fclose(file);
    }
    std::fclose(std::fopen((folder + "Tarvisk.log").c_str(), "wb"));
}

// The message's fields, answered as a client answers them.
inline int32_t ServeField(int32_t fieldId, char* buffer, int32_t size) {
    const std::string& text = fieldId == 100004 ? kSubject : kSender;
    const auto length = static_cast<int32_t>(text.size());
    if (buffer == nullptr) {
        return length;
    }
    const int32_t n = size < length ? size : length;
    text.copy(buffer, static_cast<size_t>(n));
    return n;
}

// Reads the whole file as the plug-in does: unbuffered, 16 KiB at a time.
inline void ReadWhole(const std::string& path, std::array<char, 16 * 1024>& buffer) {
    FILE* file = std::fopen(path.c_str(), "rb");
    std::setvbuf(file, nullptr, _IONBF, 0);
    while (std::fread(buffer.data(), 1, buffer.size(), file) == buffer.size()) {
    }
    std::fclose(file);
}

// The I/O that every scoring call of the benchmark's message must do, and nothing else: read both
// rule files whole and append the two log lines, each append opening and closing the log.
class Floor {
  public:
    explicit Floor(const std::string& folder)
        : subjectPath_(folder + "subject.rls"), senderPath_(folder + "sender.rls"), logPath_(folder + "Tarvisk.log") {}

    void Run() {
        ReadWhole(subjectPath_, buffer_);
        platform::AppendToFile(logPath_, "jane.doe@company-mail.com\r\n");
        platform::AppendToFile(logPath_, "jane.doe . company-mail.com\r\n");
        ReadWhole(senderPath_, buffer_);
    }
    const char* Bytes() const { return buffer_.data(); }

  private:
    std::string subjectPath_;
    std::string senderPath_;
    std::string logPath_;
    std::array<char, 16 * 1024> buffer_;
};

}  // namespace tarvisk::bench
