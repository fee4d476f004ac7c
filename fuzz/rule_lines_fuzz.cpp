// Three properties of the line readers on any input:
//  - any bytes given as a line are either rejected or give a record that the writer writes back to
//    a line that reads as the same record;
//  - the words for a rejected line are given exactly for the lines that the readers reject;
//  - a record built from the input (patterns without separator or line-end bytes) that the writer
//    writes reads back, through the line reader, as the same record.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rules/LineFault.h"
#include "rules/LineReader.h"
#include "rules/RuleFormat.h"

namespace {

using namespace tarvisk;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A pattern the writer can store: the separator and line ends are cut out of it.
std::string StorablePattern(FuzzedDataProvider& data) {
    std::string pattern = data.ConsumeRandomLengthString(64);
    for (size_t at; (at = pattern.find(FieldSeparator)) != std::string::npos;) {
        pattern.erase(at, FieldSeparator.size());
    }
    std::erase_if(pattern, [](char c) { return c == '\r' || c == '\n'; });
    // Cutting can make a new separator out of the bytes around a cut one; repeat until none is left.
    return pattern.find(FieldSeparator) == std::string::npos ? pattern : std::string();
}

int32_t ConditionNumber(FuzzedDataProvider& data) {
    return data.ConsumeIntegralInRange<int32_t>(0, INT32_MAX);
}

int32_t Points(FuzzedDataProvider& data) {
    return data.ConsumeIntegralInRange<int32_t>(-INT32_MAX, INT32_MAX);
}

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    size_t Read(char* buffer, size_t size) override {
        const size_t n = std::min(size, bytes_.size());
        std::memcpy(buffer, bytes_.data(), n);
        bytes_.remove_prefix(n);
        return n;
    }

private:
    std::string_view bytes_;
};

// The one rule line of a file of header, line and CR LF ends, as the line reader gives it back.
std::string ThroughFile(const std::string& line, size_t bufferSize) {
    std::string file(RulesFileHeader);
    file.append(kLineEnd).append(line).append(kLineEnd);
    MemorySource source(file);
    LineReader reader(source, bufferSize);
    std::string_view read;
    Check(reader.Next(read) && read == RulesFileHeader);
    Check(reader.Next(read));
    std::string result(read);
    Check(!reader.Next(read));
    return result;
}

void ArbitraryLine(std::string_view line) {
    TSubjectFormat subject;
    const bool subjectAccepted = ParseSubjectLine(line, subject);
    Check(SubjectLineFault(line).empty() == subjectAccepted);
    if (subjectAccepted) {
        TSubjectFormat again;
        Check(ParseSubjectLine(FormatSubjectLine(subject.Condition, subject.Pattern, subject.CaseMatters,
                                                 std::to_string(subject.Points)),
                               again));
        Check(again == subject);
    }
    TSenderFormat sender;
    const bool senderAccepted = ParseSenderLine(line, sender);
    Check(SenderLineFault(line).empty() == senderAccepted);
    if (senderAccepted) {
        TSenderFormat again;
        Check(ParseSenderLine(FormatSenderLine(sender.UserCondition, sender.UserPattern, sender.DomainCondition,
                                               sender.DomainPattern, sender.CaseMatters, std::to_string(sender.Points)),
                              again));
        Check(again == sender);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    ArbitraryLine(std::string_view(reinterpret_cast<const char*>(bytes), size));

    FuzzedDataProvider data(bytes, size);
    const size_t bufferSize = data.ConsumeIntegralInRange<size_t>(1, 200);
    if (data.ConsumeBool()) {
        TSubjectFormat rule;
        rule.Condition = ConditionNumber(data);
        rule.Pattern = StorablePattern(data);
        rule.CaseMatters = data.ConsumeBool();
        rule.Points = Points(data);
        TSubjectFormat read;
        const std::string line =
            ThroughFile(FormatSubjectLine(rule.Condition, rule.Pattern, rule.CaseMatters, std::to_string(rule.Points)),
                        bufferSize);
        Check(ParseSubjectLine(line, read) && read == rule);
    } else {
        TSenderFormat rule;
        rule.UserCondition = ConditionNumber(data);
        rule.UserPattern = StorablePattern(data);
        rule.DomainCondition = ConditionNumber(data);
        rule.DomainPattern = StorablePattern(data);
        rule.CaseMatters = data.ConsumeBool();
        rule.Points = Points(data);
        TSenderFormat read;
        const std::string line = ThroughFile(FormatSenderLine(rule.UserCondition, rule.UserPattern, rule.DomainCondition,
                                                              rule.DomainPattern, rule.CaseMatters,
                                                              std::to_string(rule.Points)),
                                             bufferSize);
        Check(ParseSenderLine(line, read) && read == rule);
    }
    return 0;
}
