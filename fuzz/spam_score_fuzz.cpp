// The whole scoring call of the built Tarvisk.TBP, loaded as the client loads it, with rule files
// beside the program and a client whose answers are arbitrary: sizes that are negative, zero, huge,
// short or longer than the buffer, and callbacks that fail.
//
// Checked on every input: the callback sees a size query with no buffer, then (only after a positive
// answer) a fetch with the buffer's whole capacity, which is really that large; the sender is asked
// for exactly when the scorers say the subject stayed below the limit; and the score and the log are
// those that the scorers give for the texts that a faithful fetch yields.
//
// The plug-in finds its files beside the running program, so the target first copies itself into a
// folder of its own and runs from there: parallel fuzzing processes never share rule files or a log.
#include <dlfcn.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "plugin/TarviskExports.h"
#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"
#include "scoring/uCheckings.h"

namespace {

using namespace tarvisk;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr const char* kHomeVariable = "TARVISK_FUZZ_HOME";
// A huge answer: far beyond any fuzzed field, yet small enough that the sanitizer's poisoning of
// the block stays cheap (answers up to the top of int32_t are tried by the fault tests).
constexpr int32_t kHuge = 1 << 22;
// Buffers up to this size are filled whole by the client, so every byte a fetch hands back is
// known; a larger (huge) buffer is only touched at its last byte, which still proves its extent.
constexpr int32_t kFillLimit = 1 << 20;

std::FILE* reportTo = nullptr;  // the real standard error, for the target's own failure reports
std::string home;               // the folder this process runs from
decltype(&TBP_GetSpamScore) getSpamScore = nullptr;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(reportTo, "spam_score: %s\n", what);
        std::fflush(reportTo);
        std::abort();
    }
}

enum class Answer { Honest, Zero, Negative, Short, Long, Huge, Fail, kMaxValue = Fail };

// How the client answers for one field.
struct FieldScript {
    std::string bytes;
    Answer query = Answer::Honest;
    Answer fetch = Answer::Honest;
    int32_t distance = 1;  // how far a short or long answer lies from the honest one
    int32_t negative = -1;
    char filler = 0;  // what the client writes into the buffer past the field's bytes
};

FieldScript ConsumeField(FuzzedDataProvider& data) {
    FieldScript field;
    field.query = data.ConsumeEnum<Answer>();
    field.fetch = data.ConsumeEnum<Answer>();
    field.distance = data.ConsumeIntegralInRange<int32_t>(1, 4096);
    field.negative = data.ConsumeIntegralInRange<int32_t>(std::numeric_limits<int32_t>::min(), -1);
    field.filler = data.ConsumeIntegral<char>();
    field.bytes = data.ConsumeRandomLengthString(512);
    return field;
}

int32_t Length(const FieldScript& field) {
    return static_cast<int32_t>(field.bytes.size());
}

// The answer of the given kind where the honest one is base; huge is the answer that stands for a
// wildly larger number.
int32_t Answered(Answer kind, int32_t base, const FieldScript& field, int32_t huge) {
    switch (kind) {
        case Answer::Honest:
            return base;
        case Answer::Zero:
            return 0;
        case Answer::Negative:
            return field.negative;
        case Answer::Short:
            return base - field.distance;
        case Answer::Long:
            return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(base) + field.distance, kMax));
        case Answer::Huge:
        case Answer::Fail:
            return huge;
    }
    return base;
}

int32_t QueryAnswer(const FieldScript& field) {
    return Answered(field.query, Length(field), field, kHuge);
}

// A client that claims a huge field and then more bytes than that would hand the scorers
// megabytes of filler on every run; a huge buffer is fuzzed with the other answers only.
Answer FetchKind(const FieldScript& field, int32_t capacity) {
    if (capacity > kFillLimit && (field.fetch == Answer::Long || field.fetch == Answer::Huge)) {
        return Answer::Honest;
    }
    return field.fetch;
}

// A long fetch answer claims more than the buffer holds, a huge one the most there is.
int32_t FetchAnswer(const FieldScript& field, int32_t capacity) {
    const Answer kind = FetchKind(field, capacity);
    const int32_t base = kind == Answer::Long ? capacity : std::min(capacity, Length(field));
    return Answered(kind, base, field, kMax);
}

struct Call {
    int32_t fieldId;
    bool withBuffer;
    int32_t size;
    bool operator==(const Call&) const = default;
};

// What the callback has been asked during one scoring call.
struct Client {
    const FieldScript* subject = nullptr;
    const FieldScript* sender = nullptr;
    std::vector<Call> calls;
};

Client* client = nullptr;

int32_t TBP_CALL Callback(TBP_MessageHandle message, int32_t fieldId, char* buffer, int32_t size) {
    Check(message == 7, "the message handle came back changed");
    Check(fieldId == SubjectFieldId || fieldId == SenderFieldId, "unknown field asked for");
    client->calls.push_back({fieldId, buffer != nullptr, size});
    const FieldScript& field = fieldId == SubjectFieldId ? *client->subject : *client->sender;
    if (buffer == nullptr) {
        Check(size == 0, "a size query with a size");
        if (field.query == Answer::Fail) {
            throw std::runtime_error("the client failed");
        }
        return QueryAnswer(field);
    }
    Check(size > 0, "a fetch into an empty buffer");
    const int32_t written = std::min(size, Length(field));
    std::memcpy(buffer, field.bytes.data(), static_cast<size_t>(written));
    if (size <= kFillLimit) {
        std::memset(buffer + written, field.filler, static_cast<size_t>(size - written));
    } else {
        buffer[size - 1] = field.filler;
    }
    if (field.fetch == Answer::Fail) {
        throw std::runtime_error("the client failed");
    }
    return FetchAnswer(field, size);
}

// The text that the plug-in must make of one field, and the calls it must make for it, given the
// buffer's capacity so far; a faithful copy of the fetching rules.
std::string ExpectedText(const FieldScript& field, int32_t fieldId, int32_t& capacity, std::vector<Call>& calls) {
    calls.push_back({fieldId, false, 0});
    if (field.query == Answer::Fail) {
        return {};
    }
    const int32_t needed = QueryAnswer(field);
    if (needed <= 0) {
        return {};
    }
    capacity = std::max(capacity, needed);
    calls.push_back({fieldId, true, capacity});
    if (field.fetch == Answer::Fail) {
        return {};
    }
    const int32_t got = std::min(FetchAnswer(field, capacity), capacity);
    if (got <= 0) {
        return {};
    }
    std::string content = field.bytes.substr(0, static_cast<size_t>(std::min(capacity, Length(field))));
    content.resize(static_cast<size_t>(got), field.filler);
    return content;
}

// A points field: mostly values around the limit, where the walk's stops lie, sometimes any number
// or any text.
std::string ConsumePoints(FuzzedDataProvider& data) {
    static constexpr int32_t kNearTheLimit[] = {0, 1, 5, 40, 50, 60, 99, 100, 101, -1, -100};
    switch (data.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return std::to_string(data.PickValueInArray(kNearTheLimit));
        case 1:
            return std::to_string(data.ConsumeIntegralInRange<int32_t>(-150, 150));
        case 2:
            return std::to_string(data.ConsumeIntegral<int32_t>());
        default:
            return data.ConsumeRandomLengthString(12);
    }
}

// A rule file of arbitrary bytes, or of lines that are arbitrary bytes or rules made to match
// the texts now and then; nullopt leaves the file missing.
std::optional<std::string> ConsumeRuleFile(FuzzedDataProvider& data, bool senderFile, std::string_view text) {
    switch (data.ConsumeIntegralInRange(0, 4)) {
        case 0:
            return std::nullopt;
        case 1:
            return data.ConsumeRandomLengthString(1024);
        default:
            break;
    }
    std::string file = data.ConsumeBool() ? std::string(RulesFileHeader) : data.ConsumeRandomLengthString(80);
    const std::string_view ends[] = {"\r\n", "\n", "\r", "\r\n\x1A"};
    const int lines = data.ConsumeIntegralInRange(0, 24);
    for (int i = 0; i < lines && data.remaining_bytes() > 0; ++i) {
        file.append(data.PickValueInArray(ends));
        if (data.ConsumeBool()) {
            file.append(data.ConsumeRandomLengthString(64));
            continue;
        }
        auto pattern = [&]() -> std::string {
            if (data.ConsumeBool() && !text.empty()) {
                const size_t at = data.ConsumeIntegralInRange<size_t>(0, text.size() - 1);
                return std::string(text.substr(at, data.ConsumeIntegralInRange<size_t>(0, 12)));
            }
            return data.ConsumeRandomLengthString(12);
        };
        const bool caseMatters = data.ConsumeBool();
        const std::string points = ConsumePoints(data);
        if (senderFile) {
            const auto user = data.ConsumeIntegralInRange<int32_t>(0, 16);
            const std::string userPattern = pattern();
            const auto domain = data.ConsumeIntegralInRange<int32_t>(0, 16);
            file.append(FormatSenderLine(user, userPattern, domain, pattern(), caseMatters, points));
        } else {
            const auto condition = data.ConsumeIntegralInRange<int32_t>(0, 8);
            file.append(FormatSubjectLine(condition, pattern(), caseMatters, points));
        }
    }
    return file;
}

void WriteOrRemove(const std::string& path, const std::optional<std::string>& bytes) {
    std::filesystem::remove(path);
    if (bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        Check(out.good(), "cannot write a rule file");
    }
}

// Reads and removes the log; empty when there was none.
std::string TakeLog() {
    const std::string path = home + std::string(LogFileName);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(path);
    return bytes;
}

void RemoveHome() {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

// Runs this program again from a fresh folder of its own, unless this process already does.
void RunFromOwnFolder(char** argv) {
    const std::string mark = HostFolder() + ":" + std::to_string(getpid());
    const char* current = std::getenv(kHomeVariable);
    if (current != nullptr && mark == current) {
        return;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "tarvisk-fuzz-XXXXXX").string();
    Check(mkdtemp(folder.data()) != nullptr, "cannot make a folder to run from");
    const std::string copy = folder + "/spam_score";
    std::filesystem::copy_file(platform::ExecutablePath(), copy);
    // exec keeps the process id, so the mark tells the new image that it is already at home.
    setenv(kHomeVariable, (folder + "/:" + std::to_string(getpid())).c_str(), 1);
    execv(copy.c_str(), argv);
    std::perror("spam_score: cannot run from its own folder");
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    reportTo = stderr;
    RunFromOwnFolder(*argv);
    home = HostFolder();
    std::atexit(RemoveHome);
    // The plug-in's dialogs are lines on standard error; millions of them would bury the fuzzer's
    // own output. Sanitizer reports write to the descriptor directly and are not affected.
    stderr = std::fopen("/dev/null", "w");
    void* library = dlopen(TARVISK_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    Check(library != nullptr, "cannot load the plug-in");
    getSpamScore = reinterpret_cast<decltype(&TBP_GetSpamScore)>(dlsym(library, "TBP_GetSpamScore"));
    Check(getSpamScore != nullptr, "no TBP_GetSpamScore in the plug-in");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const FieldScript subject = ConsumeField(data);
    const FieldScript sender = ConsumeField(data);
    const std::string senderAddress(SenderAddress(sender.bytes));
    WriteOrRemove(home + std::string(SubjectRulesFileName), ConsumeRuleFile(data, false, subject.bytes));
    WriteOrRemove(home + std::string(SenderRulesFileName), ConsumeRuleFile(data, true, senderAddress));
    std::filesystem::remove(home + std::string(LogFileName));

    Client seen{&subject, &sender, {}};
    client = &seen;
    const int32_t score = getSpamScore(7, Callback);
    client = nullptr;
    const std::string log = TakeLog();

    // The same scoring on the texts a faithful fetch gives, straight through the scorers.
    std::vector<Call> calls;
    int32_t capacity = 0;
    const std::string subjectText = ExpectedText(subject, SubjectFieldId, capacity, calls);
    bool senderAsked = false;
    std::string senderText;  // the fetch's text, which must last until the scoring ends
    int32_t expected = 0;
    try {
        const RuleSource rules = RuleSource::InFolder(home);
        expected = ScoreMessage(
                       subjectText,
                       [&]() -> std::string_view {
                           senderAsked = true;
                           senderText = ExpectedText(sender, SenderFieldId, capacity, calls);
                           return senderText;
                       },
                       rules, rules)
                       .total;
    } catch (...) {
        expected = 0;
    }
    if (!senderAsked) {
        Check(log.empty(), "a log line for a sender that was never asked for");
    }
    Check(seen.calls == calls, "the callback calls differ from the fetching rules");
    Check(score == expected, "the score differs from the scorers' sum");
    Check(log == TakeLog(), "the log differs from the scorers' lines");
    return 0;
}
