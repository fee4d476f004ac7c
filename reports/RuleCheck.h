// Checks the two rule files before they go live: every line that the plug-in ignores or that can
// never add points, and the saving mistakes behind most broken files (a byte-order mark, UTF-8
// text, CR-only line ends), with the reason in plain words. tarvisk-host --check reports on the
// files, the editor's Check window on its tables.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rules/RuleFormat.h"

namespace tarvisk::reports {

// What a finding is about; the reports show at most kShownPerKind findings of one kind per file
// and then how many more there were.
enum class FindingKind {
    File,             // the file as a whole: missing, a folder, unreadable, empty, line ends
    Encoding,         // a byte-order mark, UTF-8 text
    Header,           // line 1 is not the header
    Ignored,          // the reader rejects the line
    NeverAddsPoints,  // a rule that can never add points
    PatternIgnored,   // a pattern that its condition does not look at
    CaseFlag,         // a case flag that is neither "0" nor "1"
    UserAt,           // a user pattern holding "@"
    Duplicate,        // the same rule again
    CtrlZ,            // a line beginning with Ctrl-Z, where reading stops
    Omitted,          // how many findings of a kind were left out
};
inline constexpr size_t kShownPerKind = 20;

// One problem; line 0 stands for the file as a whole.
struct Finding {
    size_t line;
    std::string problem;  // Windows-1252: it may quote the file's bytes
    FindingKind kind = FindingKind::File;
};

struct FileCheck {
    RuleFile file;
    std::string path;
    size_t lines = 0;
    size_t rules = 0;  // lines that the reader accepts, line 1 never among them
    std::vector<Finding> findings;
    size_t omitted = 0;  // findings left out of the list, each kind past its first kShownPerKind

    // The number of problems found, those left out of the list included.
    size_t Problems() const;
};

// A rule's identity for finding duplicates: two lines are the same rule when they read into equal
// records, whatever leading zeros or case flag bytes they were written with. The key is the line
// that the writer makes of the record.
std::string SubjectRuleKey(const TSubjectFormat& rule);
std::string SenderRuleKey(const TSenderFormat& rule);

// The findings for the lines of one rule file, line 1 first (the header).
FileCheck CheckRuleLines(RuleFile file, const std::vector<std::string>& lines);

// The findings for the whole content of one rule file: those of its lines, as the readers cut
// them, and those of its bytes.
FileCheck CheckRuleBytes(RuleFile file, std::string_view bytes);

// Reads and checks the rule file in folder (ending with a path separator); a file that is missing,
// a folder or cannot be read is one finding.
FileCheck CheckRuleFile(RuleFile file, const std::string& folder);

// The number of the line that begins with a Ctrl-Z (byte 1A), where the readers stop, when anything
// follows it; 0 when no line is cut off that way.
size_t CtrlZLine(std::string_view bytes);

// The report of both files (UTF-8), ending with the number of problems.
std::string FormatCheck(const std::vector<FileCheck>& checks);

}  // namespace tarvisk::reports
