/*
 * Settles the rules folder and reads the rule lines of its two files. RulesFolder gives the folder
 * with its closing separator, and ReadCurrentRules relies on that, since it joins folder and file
 * name by plain concatenation. Each file then goes through LinesAfterHeader, which reports a
 * missing file through its flag rather than by an exception.
 */
#include "host/RulesFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <vector>

#include "platform/Host.h"
#include "platform/Platform.h"
#include "rules/RuleFormat.h"
#include "scoring/uCheckings.h"

namespace tarvisk::host {

namespace {

std::vector<std::string> LinesAfterHeader(const std::string& path, bool& present) {
    std::error_code error;
    present = std::filesystem::exists(platform::FilePath(path), error);
    if (!present) {
        return {};
    }
    const RuleFileContent content = ReadRuleFileAt(path);
    if (content.HasFirstLine() && !content.FirstLineIsHeader()) {
        std::fprintf(stderr, "tarvisk-host: %s: line 1 is not the header; its rules are read all the same\n",
                     path.c_str());
    }
    std::vector<std::string> lines;
    std::copy_if(content.AfterFirstLine().begin(), content.AfterFirstLine().end(), std::back_inserter(lines),
                 [](const std::string& line) { return !line.empty(); });
    return lines;
}

}  // namespace

std::string RulesFolder(const Options& options) {
    if (!options.rules) {
        return HostFolder();
    }
    return platform::JoinPath(options.rules->empty() ? "." : *options.rules, "");
}

CurrentRules ReadCurrentRules(const std::string& folder) {
    CurrentRules current;
    current.lines.subject = LinesAfterHeader(folder + std::string(SubjectRulesFileName), current.subjectPresent);
    current.lines.sender = LinesAfterHeader(folder + std::string(SenderRulesFileName), current.senderPresent);
    return current;
}

}  // namespace tarvisk::host
