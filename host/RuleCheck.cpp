/*
 * Reads a rule file, tests each line and words the findings as a report. CheckRuleFile turns a
 * missing or unreadable file into a finding, otherwise passes its lines to CheckRuleLines and adds
 * what only the raw bytes show. CheckRuleLines works on lines alone, so it can check rules that
 * are not in a file. Findings only describe: nothing here changes a rule file. FormatCheck joins
 * any number of checks into one text.
 */
#include "host/RuleCheck.h"

#include <optional>
#include <system_error>
#include <unordered_map>

#include "rules/LineFault.h"
#include "rules/LineReader.h"
#include "platform/Platform.h"
#include "rules/RuleFormat.h"
#include "host/RuleWords.h"
#include "rules/TextFile.h"

namespace tarvisk::host {

namespace {

const std::string kNeverAddsPoints = "never adds points: ";

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A rule's identity for finding duplicates: two lines are the same rule when they read into equal
// records, whatever leading zeros or case flag bytes they were written with.
std::string SubjectKey(const TSubjectFormat& rule) {
    // Writing the parsed record out again gives equal rules one spelling: points of 007 and 7 both
    // end as "7".
    return FormatSubjectLine(rule.Condition, rule.Pattern, rule.CaseMatters, std::to_string(rule.Points));
}

std::string SenderKey(const TSenderFormat& rule) {
    return FormatSenderLine(rule.UserCondition, rule.UserPattern, rule.DomainCondition, rule.DomainPattern,
                            rule.CaseMatters, std::to_string(rule.Points));
}

// Findings for one condition of a rule; part is "" for a subject rule, "user " or "domain " for the
// two stages of a sender rule.
void CheckCondition(std::vector<Finding>& findings,
                    size_t line,
                    RuleFile file,
                    const std::string& part,
                    int32_t condition,
                    const std::string& pattern) {
    const bool subject = file == RuleFile::Subject;
    // Subject conditions are numbered from 1 and sender conditions from 0, so condition 0 is a
    // finding for a subject rule but not for a sender rule.
    const bool inTable = subject ? condition >= 1 && condition <= kSubjectConditionCount
                                 : condition >= 0 && condition < kSenderConditionCount;
    if (!inTable) {
        findings.push_back({line, kNeverAddsPoints + part + "condition " + std::to_string(condition) + " is not a " +
                                      (subject ? "subject condition (1 to 7)" : "sender condition (0 to 15)")});
        // The lookups below are only for conditions in the table, so a number outside it ends the
        // check here.
        return;
    }
    const std::string name = subject ? SubjectConditionWords(condition) : SenderConditionWords(condition);
    const bool takesPattern =
        subject ? SubjectConditionTakesPattern(condition) : SenderConditionTakesPattern(condition);
    // This finding does not call the rule dead: the condition can still hold, only the written
    // pattern plays no part.
    if (!takesPattern && !pattern.empty()) {
        findings.push_back(
            {line, "pattern ignored: " + part + name + " takes no pattern, so " + Quoted(pattern) + " has no effect"});
    }
    const bool deadOnEmpty = subject ? SubjectConditionNeverHoldsOnEmptyPattern(condition)
                                     : SenderConditionNeverHoldsOnEmptyPattern(condition);
    if (deadOnEmpty && pattern.empty()) {
        findings.push_back({line, kNeverAddsPoints + part + name + " with an empty pattern never holds"});
    }
}

void CheckPoints(std::vector<Finding>& findings, size_t line, int32_t points) {
    if (points == 0) {
        findings.push_back({line, kNeverAddsPoints + "0 points"});
    }
}

void CheckDuplicate(std::vector<Finding>& findings,
                    std::unordered_map<std::string, size_t>& seen,
                    size_t line,
                    std::string key) {
    const auto [first, inserted] = seen.emplace(std::move(key), line);
    if (!inserted) {
        findings.push_back({line, "duplicate of line " + std::to_string(first->second) +
                                      ": the same rule adds its points a second time"});
    }
}

// The number of the line that begins with a Ctrl-Z, where the readers stop, when anything follows
// it; 0 when no line is cut off that way.
size_t CtrlZLine(const std::string& path) {
    InputFile file(path);
    // The whole file is read again as raw bytes, because the line reader stops at the Ctrl-Z and
    // its lines cannot tell what came after.
    std::string bytes;
    char buffer[16 * 1024];
    for (size_t n; (n = file.Read(buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, n);
    }
    file.Close();
    size_t line = 1;
    for (size_t at = 0; at < bytes.size(); ++line) {
        // Only the first byte of a line is tested, since at moves from one line start to the next.
        // In "a", line feed, Ctrl-Z, "b" the second line starts at 2 and a byte follows, so the
        // result is 2; without the "b" nothing is cut off and it is 0.
        if (bytes[at] == '\x1A') {
            return at + 1 < bytes.size() ? line : 0;
        }
        at = bytes.find('\n', at);
        if (at == std::string::npos) {
            break;
        }
        ++at;
    }
    return 0;
}

}  // namespace

std::vector<std::string> ReadRuleFileLines(const std::string& path) {
    InputFile file(path);
    // Whatever is not a regular file is refused before any read, with the error code for a
    // directory.
    if (!file.IsRegularFile()) {
        ThrowFileError(EISDIR, "cannot read", path);
    }
    LineReader reader(file);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) {
        lines.emplace_back(line);
    }
    file.Close();
    return lines;
}

FileCheck CheckRuleLines(RuleFile file, const std::vector<std::string>& lines) {
    // The path stays empty here, as the lines may come from anywhere; CheckRuleFile fills it in.
    FileCheck check{file, {}, lines.size(), 0, {}};
    std::vector<Finding>& findings = check.findings;
    const bool subject = file == RuleFile::Subject;
    if (lines.empty()) {
        findings.push_back({0, "empty: the file holds no header and no rules"});
        return check;
    }
    if (lines.front() != RulesFileHeader) {
        TSubjectFormat subjectRule;
        TSenderFormat senderRule;
        const bool holdsRule =
            subject ? ParseSubjectLine(lines.front(), subjectRule) : ParseSenderLine(lines.front(), senderRule);
        findings.push_back({1, std::string("not the header: the plug-in shows its version error for every message") +
                                   (holdsRule ? ", and the rule on this line is never read" : "")});
    }

    std::unordered_map<std::string, size_t> seen;
    TSubjectFormat subjectRule;
    TSenderFormat senderRule;
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t line = i + 1;
        // An empty fault text is taken to mean that the line parses, and the results of the parse
        // calls below are not looked at. SubjectLineFault and SenderLineFault must therefore agree
        // with the parsers.
        const std::string fault = subject ? SubjectLineFault(lines[i]) : SenderLineFault(lines[i]);
        if (!fault.empty()) {
            findings.push_back({line, "ignored: " + fault});
            continue;
        }
        ++check.rules;
        if (subject) {
            ParseSubjectLine(lines[i], subjectRule);
            CheckCondition(findings, line, file, "", subjectRule.Condition, subjectRule.Pattern);
            CheckPoints(findings, line, subjectRule.Points);
            CheckDuplicate(findings, seen, line, SubjectKey(subjectRule));
        } else {
            ParseSenderLine(lines[i], senderRule);
            // One sender line can give several findings: for each of its two conditions, for its
            // points and as a duplicate.
            CheckCondition(findings, line, file, "user ", senderRule.UserCondition, senderRule.UserPattern);
            CheckCondition(findings, line, file, "domain ", senderRule.DomainCondition, senderRule.DomainPattern);
            CheckPoints(findings, line, senderRule.Points);
            CheckDuplicate(findings, seen, line, SenderKey(senderRule));
        }
    }
    return check;
}

FileCheck CheckRuleFile(RuleFile file, const std::string& folder) {
    const std::string path = folder + std::string(RuleFileName(file));
    FileCheck check{file, path, 0, 0, {}};
    if (!platform::FileExists(path)) {
        check.findings.push_back({0, "missing: the plug-in warns and scores every message 0"});
        return check;
    }
    std::vector<std::string> lines;
    size_t ctrlZLine = 0;
    // Both reads share one try block, so a failure in either leaves a single finding and no
    // half-checked lines.
    try {
        lines = ReadRuleFileLines(path);
        ctrlZLine = CtrlZLine(path);
    } catch (const std::system_error& error) {
        check.findings.push_back({0, std::string(error.what()) + ": the plug-in scores every message 0"});
        return check;
    }
    // The assignment replaces the whole record, path included, so the path has to be set again
    // after it.
    check = CheckRuleLines(file, lines);
    check.path = path;
    if (ctrlZLine != 0) {
        check.findings.push_back(
            {ctrlZLine,
             "begins with Ctrl-Z (byte 1A), which ends the file: this line and every later one are ignored"});
    }
    return check;
}

std::string FormatCheck(const std::vector<FileCheck>& checks) {
    std::string text;
    size_t problems = 0;
    for (const FileCheck& check : checks) {
        text += Shown(check.path) + ": " + std::to_string(check.lines) + (check.lines == 1 ? " line, " : " lines, ") +
                std::to_string(check.rules) + (check.rules == 1 ? " rule" : " rules") + "\n";
        for (const Finding& finding : check.findings) {
            text += finding.line == 0 ? "  " : "  line " + std::to_string(finding.line) + ": ";
            text += Shown(finding.problem) + "\n";
        }
        problems += check.findings.size();
    }
    // This counts findings, not faulty lines: a rule with 0 points that is also a duplicate counts
    // as two problems.
    text += problems == 0 ? "no problems\n" : std::to_string(problems) + (problems == 1 ? " problem\n" : " problems\n");
    return text;
}

}  // namespace tarvisk::host
