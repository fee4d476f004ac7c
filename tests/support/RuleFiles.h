// Rule files as the tests write and expect them, built from their lines or their fields.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "rules/RuleFormat.h"

namespace tarvisk::testing {

// The fields joined by the field separator, as one line without its end, so that tables of cases
// read as fields.
inline std::string Fields(std::initializer_list<std::string_view> fields) {
    std::string line;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) {
            line.append(FieldSeparator);
        }
        line.append(field);
        first = false;
    }
    return line;
}

// A rule file: the given first line, then the lines, every one ended with CR LF.
inline std::string FileWithHeader(std::string_view header, const std::vector<std::string>& lines) {
    std::string bytes(header);
    bytes.append("\r\n");
    for (const std::string& line : lines) {
        bytes.append(line).append("\r\n");
    }
    return bytes;
}

// A rule file of the current format holding the lines.
inline std::string RuleFile(const std::vector<std::string>& lines) {
    return FileWithHeader(RulesFileHeader, lines);
}

}  // namespace tarvisk::testing
