// Checks the two rule files before they go live: every line that the plug-in ignores or that can
// never add points, with the reason in plain words.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/Explain.h"

namespace tarvisk::host {

// One problem; line 0 stands for the file as a whole.
struct Finding {
    size_t line;
    std::string problem;  // Windows-1252: it may quote the file's bytes
};

struct FileCheck {
    RuleFile file;
    std::string path;
    size_t lines = 0;
    size_t rules = 0;  // lines that the reader accepts, line 1 never among them
    std::vector<Finding> findings;
};

// Every line of a rule file, line 1 first, cut as the scorers cut them. Raises std::system_error
// when the file cannot be opened or read.
std::vector<std::string> ReadRuleFileLines(const std::string& path);

// The findings for the lines of one rule file.
FileCheck CheckRuleLines(RuleFile file, const std::vector<std::string>& lines);

// Reads and checks the rule file in folder (ending with a path separator); a file that is missing
// or cannot be read is one finding.
FileCheck CheckRuleFile(RuleFile file, const std::string& folder);

// The report of both files (UTF-8), ending with the number of problems.
std::string FormatCheck(const std::vector<FileCheck>& checks);

}  // namespace tarvisk::host
