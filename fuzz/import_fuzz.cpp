// The importers on any text: no crash, every rule they make is written as a line that the plug-in's
// reader reads back as the same rule, each rule is kept once, and a source that cannot be read at
// all hands over none. The text comes in reads of a size the input chooses, so lines fall across
// the reader's blocks anywhere.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "importers/Import.h"
#include "importers/ImportedRuleLines.h"
#include "rules/RuleFormat.h"
#include "rules/TextFile.h"

namespace {

using namespace tarvisk;

// Hands out the text at most readSize bytes at a time.
class ChoppedSource final : public ByteSource {
  public:
    ChoppedSource(std::string_view text, size_t readSize) : text_(text), readSize_(readSize) {}
    size_t Read(char* buffer, size_t size) override {
        const size_t count = std::min({size, readSize_, text_.size()});
        std::memcpy(buffer, text_.data(), count);
        text_.remove_prefix(count);
        return count;
    }

  private:
    std::string_view text_;
    size_t readSize_;
};

// Checks every rule on its way into the tables.
class CheckingSink final : public importers::ImportSink {
  public:
    bool AddSubject(const TSubjectFormat& rule) override {
        TSubjectFormat read;
        const std::string line =
            FormatSubjectLine(rule.Condition, rule.Pattern, rule.CaseMatters, std::to_string(rule.Points));
        if (line.find_first_of("\r\n") != std::string::npos || !ParseSubjectLine(line, read) || !(read == rule)) {
            std::abort();
        }
        return lines.AddSubject(rule);
    }
    bool AddSender(const TSenderFormat& rule) override {
        TSenderFormat read;
        const std::string line = FormatSenderLine(rule.UserCondition, rule.UserPattern, rule.DomainCondition,
                                                  rule.DomainPattern, rule.CaseMatters, std::to_string(rule.Points));
        if (line.find_first_of("\r\n") != std::string::npos || !ParseSenderLine(line, read) || !(read == rule)) {
            std::abort();
        }
        return lines.AddSender(rule);
    }
    importers::ImportedRuleLines lines;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    using importers::ImportFormat;
    const auto format = static_cast<ImportFormat>(data[0] % 3);
    const size_t readSize = 1 + data[1] * 97u;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    ChoppedSource source(text, readSize);
    importers::ImportInput input(source);
    (void)importers::DetectImportFormat(input.Head());
    CheckingSink sink;
    importers::ImportResult result;
    try {
        result = importers::ImportRules(format, input, sink);
    } catch (const importers::ImportError&) {
        // A source that cannot be read at all hands over no rule.
        if (!sink.lines.Subject().empty() || !sink.lines.Sender().empty()) {
            std::abort();
        }
        return 0;
    }
    if (sink.lines.Subject().size() != result.subjectRules || sink.lines.Sender().size() != result.senderRules) {
        std::abort();
    }
    (void)importers::ImportSummary("fuzz", format, result);
    return 0;
}
