// A whole rule file read at once, for the tools that read one before they act on it: the editor's
// load, the current rules of the import and of the learner, the check and the statistics. It gives
// the lines as the line reader cuts them, whether there is a first line and whether it is the
// header, and why a line is no rule (LineFault.h). What a wrong header means stays with each tool:
// the editor refuses the file, the import stops, the learner warns and reads on, the check reports
// it. The plug-in's walk reads block by block for speed and takes only IsRulesFileHeader from here.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/RuleFormat.h"

namespace tarvisk {

// Whether the first line of a rule file is the header.
inline bool IsRulesFileHeader(std::string_view firstLine) {
    return firstLine == RulesFileHeader;
}

struct RuleFileContent {
    std::vector<std::string> lines;  // every line, the first one first: lines[i] is line i + 1

    bool HasFirstLine() const { return !lines.empty(); }
    bool FirstLineIsHeader() const { return HasFirstLine() && IsRulesFileHeader(lines.front()); }
    // The lines after the first, where the rules stand: line 2 on.
    std::span<const std::string> AfterFirstLine() const {
        return std::span<const std::string>(lines).subspan(HasFirstLine() ? 1 : 0);
    }
};

// The rule lines of both files after their headers, as they are written: subject[0] is line 2 of
// subject.rls.
struct RuleLines {
    std::vector<std::string> subject;
    std::vector<std::string> sender;
};

// The lines of a rule file's bytes.
RuleFileContent ReadRuleFileBytes(std::string_view bytes);

// The lines of the rule file at path. Raises std::system_error when it cannot be opened or read, and
// when it is no regular file.
RuleFileContent ReadRuleFileAt(const std::string& path);

}  // namespace tarvisk
