// The rules and message that both scoring benchmarks (plugin_bench natively, wine_bench under Wine)
// time, and the I/O floor that they time them against: rules of the usual kinds, none of which
// matches the message, so that a scoring call reads every line of both files.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "bench/BenchFolder.h"
#include "platform/LargeBlock.h"
#include "platform/Platform.h"
#include "plugin/TarviskExports.h"
#include "rules/ByteSearch.h"
#include "rules/RuleFormat.h"
#include "rules/TextFile.h"

namespace tarvisk::bench {

inline const std::string kSubject = "Meeting notes for the quarterly planning session";
inline const std::string kSender = "Jane Doe <jane.doe@company-mail.com>";
inline constexpr int kRuleCounts[] = {10, 100, 1000, 10000, 100000};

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
    const std::string& text = fieldId == SubjectFieldId ? kSubject : kSender;
    const auto length = static_cast<int32_t>(text.size());
    if (buffer == nullptr) {
        return length;
    }
    const int32_t n = size < length ? size : length;
    text.copy(buffer, static_cast<size_t>(n));
    return n;
}

using Block = std::array<char, 16 * 1024>;

// Reads the whole file as the plug-in does: unbuffered, 16 KiB at a time. With kept, a copy of the
// file's bytes, each block read is compared with its part of the copy; false when the file differs.
inline bool ReadWhole(const std::string& path, Block& buffer, const platform::LargeBlock* kept = nullptr) {
    FILE* file = std::fopen(path.c_str(), "rb");
    std::setvbuf(file, nullptr, _IONBF, 0);
    bool same = true;
    size_t at = 0;
    for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
        if (kept != nullptr) {
            same = same && at + got <= kept->View().size() && SameBytes(buffer.data(), kept->View().data() + at, got);
        }
        at += got;
        if (got != buffer.size()) {
            break;
        }
    }
    std::fclose(file);
    return same && (kept == nullptr || at == kept->View().size());
}

// The I/O that every scoring call of the benchmark's message must do, and nothing else: read both
// rule files whole and append the two log lines, each append opening and closing the log.
//
// Compared, the floor also compares every block read with a copy of the rule files held from
// before, as the plug-in's kept files are: the least that a call can add to the floor when it
// reuses what it learnt from earlier calls and still scores exactly the bytes it read.
class Floor {
  public:
    enum class Kind { Plain, Compared };

    explicit Floor(const std::string& folder, Kind kind = Kind::Plain)
        : subjectPath_(folder + "subject.rls"), senderPath_(folder + "sender.rls"), logPath_(folder + "Tarvisk.log") {
        if (kind == Kind::Compared) {
            subject_.emplace(ReadCopy(subjectPath_));
            sender_.emplace(ReadCopy(senderPath_));
        }
    }

    // False when a compared floor finds a file changed.
    bool Run() {
        const bool subjectSame = ReadWhole(subjectPath_, buffer_, subject_ ? &*subject_ : nullptr);
        platform::AppendToFile(logPath_, "jane.doe@company-mail.com\r\n");
        platform::AppendToFile(logPath_, "jane.doe . company-mail.com\r\n");
        return ReadWhole(senderPath_, buffer_, sender_ ? &*sender_ : nullptr) && subjectSame;
    }

  private:
    static std::string ReadCopy(const std::string& path) {
        InputFile file(path);
        return ReadAllBytes(file);
    }

    std::string subjectPath_;
    std::string senderPath_;
    std::string logPath_;
    Block buffer_;
    std::optional<platform::LargeBlock> subject_;
    std::optional<platform::LargeBlock> sender_;
};

// One rule count's times in microseconds, as both benchmarks print them.
struct Times {
    double floor;
    double compared;
    double score;
};

inline void PrintHeading() {
    std::printf("%8s %12s %12s %12s %9s %8s %12s\n", "rules", "floor us", "compared us", "score us", "compared",
                "ratio", "ns per rule");
}

// The compared floor and the call as multiples of the floor; both files hold count rules, so a
// call walks 2 * count lines.
inline void PrintRow(int count, const Times& t) {
    const double perRule = (t.score - t.floor) * 1000.0 / (2.0 * count);
    std::printf("%8d %12.2f %12.2f %12.2f %9.2f %8.2f %12.1f\n", count, t.floor, t.compared, t.score,
                t.compared / t.floor, t.score / t.floor, perRule);
}

}  // namespace tarvisk::bench
