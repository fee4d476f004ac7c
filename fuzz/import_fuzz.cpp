// The importers on any text: no crash, and every rule they make is written as a line that the
// plug-in's reader reads back as the same rule.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rules/RuleFormat.h"
#include "toolbox/Import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    using tarvisk::toolbox::ImportFormat;
    const auto format = static_cast<ImportFormat>(data[0] % 3);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const tarvisk::toolbox::ImportResult result = tarvisk::toolbox::ImportRules(format, text);
    for (const tarvisk::TSubjectFormat& rule : result.subjectRules) {
        tarvisk::TSubjectFormat read;
        const std::string line =
            tarvisk::FormatSubjectLine(rule.Condition, rule.Pattern, rule.CaseMatters, std::to_string(rule.Points));
        if (line.find_first_of("\r\n") != std::string::npos || !tarvisk::ParseSubjectLine(line, read) ||
            !(read == rule)) {
            std::abort();
        }
    }
    for (const tarvisk::TSenderFormat& rule : result.senderRules) {
        tarvisk::TSenderFormat read;
        const std::string line =
            tarvisk::FormatSenderLine(rule.UserCondition, rule.UserPattern, rule.DomainCondition, rule.DomainPattern,
                                      rule.CaseMatters, std::to_string(rule.Points));
        if (line.find_first_of("\r\n") != std::string::npos || !tarvisk::ParseSenderLine(line, read) ||
            !(read == rule)) {
            std::abort();
        }
    }
    (void)tarvisk::toolbox::ImportSummary("fuzz", format, result);
    return 0;
}
