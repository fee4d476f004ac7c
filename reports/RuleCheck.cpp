/*
 * Finds mistakes and rules without effect in the two rule files and words them as findings tied to
 * line numbers. CheckRuleFile reads a file and hands its bytes to CheckRuleBytes, which looks for
 * byte-order marks, lone CRs and a Ctrl-Z before it runs the per-line checks on the lines as the
 * readers cut them. CheckRuleLines starts at the per-line checks, for lines already in memory.
 * Both finish in CapRepeated, which needs the complete list because it sorts and shortens it.
 * FormatCheck prints the results and counts the findings that were left out as problems too.
 */
#include "reports/RuleCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <unordered_map>

#include "platform/Platform.h"
#include "reports/ReportText.h"
#include "reports/RuleWords.h"
#include "rules/Cp1252.h"
#include "rules/LineFault.h"
#include "rules/RuleFileReader.h"
#include "rules/TextFile.h"

namespace tarvisk::reports {

// The key is built from the parsed rule, not from the text of its line, so lines that are written
// differently but read alike get the same key: case flags 0 and 7 both mean any case. The points
// are part of the key, so two rules that differ only in points are no duplicates.
std::string SubjectRuleKey(const TSubjectFormat& rule) {
    return FormatSubjectLine(rule.Condition, rule.Pattern, rule.CaseMatters, std::to_string(rule.Points));
}

std::string SenderRuleKey(const TSenderFormat& rule) {
    return FormatSenderLine(rule.UserCondition, rule.UserPattern, rule.DomainCondition, rule.DomainPattern,
                            rule.CaseMatters, std::to_string(rule.Points));
}

namespace {

const std::string kNeverAddsPoints = "never adds points: ";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

std::string HexBytes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (char c : bytes) {
        // char may be signed; without the cast a byte from 80 up could shift to a negative index
        // into kDigits. Byte C3 gives the digits C and 3.
        const auto byte = static_cast<unsigned char>(c);
        if (!hex.empty()) {
            hex.push_back(' ');
        }
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0xF]);
    }
    return hex;
}

// Field index of a line that the reader accepts; the fields before the last end at the first
// separator after their start, so cutting at every separator finds them.
std::string_view FieldOf(std::string_view line, size_t index) {
    // The line must hold at least index separators. Otherwise find returns npos, the sum wraps
    // round and the cut lands in the wrong place, so callers ask only for fields of lines in which
    // LineFault found nothing.
    for (size_t i = 0; i < index; ++i) {
        line.remove_prefix(line.find(FieldSeparator) + FieldSeparator.size());
    }
    // For the last field find returns npos, and substr then takes the rest of the line.
    return line.substr(0, line.find(FieldSeparator));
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
    const ConditionInfo* info = subject ? SubjectConditionInfo(condition) : SenderConditionInfo(condition);
    // An unknown condition number ends the check here, since the checks below all read info.
    if (info == nullptr) {
        findings.push_back({line,
                            kNeverAddsPoints + part + "condition " + std::to_string(condition) + " is not a " +
                                (subject ? "subject condition (1 to 7)" : "sender condition (0 to 15)"),
                            FindingKind::NeverAddsPoints});
        return;
    }
    const std::string name(info->name);
    if (!info->takesPattern && !pattern.empty()) {
        findings.push_back(
            {line, "pattern ignored: " + part + name + " takes no pattern, so " + Quoted(pattern) + " has no effect",
             FindingKind::PatternIgnored});
    }
    if (info->neverHoldsOnEmptyPattern && pattern.empty()) {
        findings.push_back({line, kNeverAddsPoints + part + name + " with an empty pattern never holds",
                            FindingKind::NeverAddsPoints});
    }
    // part is both wording and switch: the test compares it with "user " including the blank, so
    // the callers' text must stay exactly that.
    if (part == "user " && info->takesPattern && pattern.find('@') != std::string::npos) {
        findings.push_back({line,
                            "user pattern " + Quoted(pattern) +
                                " holds \"@\": the user part is the address before its first \"@\" and never holds "
                                "one; the domain belongs in the domain pattern",
                            FindingKind::UserAt});
    }
}

// Takes the flag as written in the line, because the parsed rule no longer tells a "0" from
// another text that is read as 0.
void CheckCaseFlag(std::vector<Finding>& findings, size_t line, std::string_view flag) {
    if (flag != "0" && flag != "1") {
        findings.push_back(
            {line,
             "case flag " + Quoted(flag) + " is read as 0 (any case): only \"1\" makes case matter, \"0\" is any case",
             FindingKind::CaseFlag});
    }
}

void CheckPoints(std::vector<Finding>& findings, size_t line, int32_t points) {
    if (points == 0) {
        findings.push_back({line, kNeverAddsPoints + "0 points", FindingKind::NeverAddsPoints});
    }
}

void CheckDuplicate(std::vector<Finding>& findings,
                    std::unordered_map<std::string, size_t>& seen,
                    size_t line,
                    std::string key) {
    const auto [first, inserted] = seen.emplace(std::move(key), line);
    if (!inserted) {
        findings.push_back(
            {line,
             "duplicate of line " + std::to_string(first->second) + ": the same rule adds its points a second time",
             FindingKind::Duplicate});
    }
}

// A line whose fields are UTF-8 throughout and hold multi-byte characters was most likely saved by
// an editor in UTF-8; the plug-in reads every byte as one Windows-1252 character. A line with bytes
// that are no UTF-8 (Windows-1252 text, a binary file) is not.
void CheckUtf8(std::vector<Finding>& findings, size_t line, std::string_view text) {
    std::string_view first;
    for (size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        // The separator is skipped before the UTF-8 test, so that it neither counts as UTF-8 text
        // nor ends the check as a byte that is no UTF-8.
        if (text.substr(at, FieldSeparator.size()) == FieldSeparator) {
            at += FieldSeparator.size();
            continue;
        }
        const size_t length = Utf8MultiByteLength(text.substr(at));
        // One byte that starts no valid sequence clears the whole line, even when UTF-8 sequences
        // were found before it.
        if (length == 0) {
            return;
        }
        // Only the first sequence is kept as the example, so a line gets at most one finding from
        // here however many such characters it holds.
        if (first.empty()) {
            first = text.substr(at, length);
        }
        at += length;
    }
    if (!first.empty()) {
        // ToWindows1252 gives the character that was meant, while the raw bytes show what the
        // plug-in makes of it: C3 A4 is ä in UTF-8 but reads as Ã¤ in Windows-1252.
        findings.push_back({line,
                            "holds UTF-8 text: " + Quoted(ToWindows1252(first)) + " is written as the bytes " +
                                HexBytes(first) + ", which the plug-in reads as " + Quoted(first) +
                                "; save the file as ANSI (Windows-1252)",
                            FindingKind::Encoding});
    }
}

// Keeps the first kShownPerKind findings of each kind, in line order, and one note per kind that
// had more.
void CapRepeated(FileCheck& check) {
    std::stable_sort(check.findings.begin(), check.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    struct Seen {
        size_t count = 0;
        size_t firstLine = 0;
    };
    // An ordered map, so that the notes below come out in the order of the kinds on every run.
    std::map<FindingKind, Seen> kinds;
    std::vector<Finding> kept;
    for (Finding& finding : check.findings) {
        Seen& seen = kinds[finding.kind];
        seen.firstLine = seen.count == 0 ? finding.line : seen.firstLine;
        if (++seen.count <= kShownPerKind) {
            kept.push_back(std::move(finding));
        }
    }
    for (const auto& [kind, seen] : kinds) {
        if (seen.count > kShownPerKind) {
            const size_t more = seen.count - kShownPerKind;
            check.omitted += more;
            // The note is added after the sort, so it stays at the end although its line is 0. A
            // second pass of CapRepeated would move it to the front, so a list goes through here
            // once.
            kept.push_back({0, MoreNotListed(more, seen.firstLine), FindingKind::Omitted});
        }
    }
    check.findings = std::move(kept);
}

// Returns the findings uncapped, so that CheckRuleBytes can still put its own in front.
FileCheck CheckLines(RuleFile file, const RuleFileContent& content) {
    const std::vector<std::string>& lines = content.lines;
    // The line count takes in the header line; the rule count starts at 0 and rises only for lines
    // in which LineFault finds nothing.
    FileCheck check{file, {}, lines.size(), 0, {}};
    std::vector<Finding>& findings = check.findings;
    const bool subject = file == RuleFile::Subject;
    // The code below reads lines.front(), so content without a first line has to end here.
    if (!content.HasFirstLine()) {
        findings.push_back({0, "empty: the file holds no header and no rules"});
        return check;
    }
    if (!content.FirstLineIsHeader()) {
        // A header typed or converted with UTF-8 characters; a byte-order mark is named on its own.
        std::string_view first = lines.front();
        // The mark is itself a valid three-byte UTF-8 sequence, and CheckUtf8 would report it as
        // text if it stayed.
        if (first.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
            first.remove_prefix(kUtf8ByteOrderMark.size());
        }
        CheckUtf8(findings, 1, first);
        TSubjectFormat subjectRule;
        TSenderFormat senderRule;
        const bool holdsRule =
            subject ? ParseSubjectLine(lines.front(), subjectRule) : ParseSenderLine(lines.front(), senderRule);
        findings.push_back({1,
                            std::string("not the header: the plug-in shows its version error for every message") +
                                (holdsRule ? ", and the rule on this line is never read" : ""),
                            FindingKind::Header});
    }

    std::unordered_map<std::string, size_t> seen;
    TSubjectFormat subjectRule;
    TSenderFormat senderRule;
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t line = i + 1;
        // Runs before the fault check, so that an ignored line can still show an encoding mistake
        // that may be the reason for it.
        CheckUtf8(findings, line, lines[i]);
        const std::string fault = LineFault(file, lines[i]);
        if (!fault.empty()) {
            findings.push_back({line, "ignored: " + fault, FindingKind::Ignored});
            // The checks below rely on parsed fields, and FieldOf on the separators being there,
            // so a faulty line stops here.
            continue;
        }
        ++check.rules;
        if (subject) {
            ParseSubjectLine(lines[i], subjectRule);
            CheckCondition(findings, line, file, "", subjectRule.Condition, subjectRule.Pattern);
            // Counted from 0, field 2 is the case flag: condition and pattern come before it. In a
            // sender rule two such pairs come first, which makes it field 4.
            CheckCaseFlag(findings, line, FieldOf(lines[i], 2));
            CheckPoints(findings, line, subjectRule.Points);
            CheckDuplicate(findings, seen, line, SubjectRuleKey(subjectRule));
        } else {
            ParseSenderLine(lines[i], senderRule);
            // Both stages are checked on their own, so one sender rule can get findings for its
            // user part and its domain part.
            CheckCondition(findings, line, file, "user ", senderRule.UserCondition, senderRule.UserPattern);
            CheckCondition(findings, line, file, "domain ", senderRule.DomainCondition, senderRule.DomainPattern);
            CheckCaseFlag(findings, line, FieldOf(lines[i], 4));
            CheckPoints(findings, line, senderRule.Points);
            CheckDuplicate(findings, seen, line, SenderRuleKey(senderRule));
        }
    }
    return check;
}

// The byte-order marks that editors put before the text, with what they mean.
struct ByteOrderMark {
    std::string_view bytes;
    const char* encoding;
};
// No mark is the beginning of another, so the first match is the only one and the order does not
// matter.
constexpr ByteOrderMark kByteOrderMarks[] = {
    {kUtf8ByteOrderMark, "UTF-8"},
    {"\xFF\xFE", "UTF-16 (little-endian)"},
    {"\xFE\xFF", "UTF-16 (big-endian)"},
};

// Findings that only the file's bytes show, not its lines as the readers cut them.
void CheckBytes(FileCheck& check, std::string_view bytes) {
    for (const ByteOrderMark& mark : kByteOrderMarks) {
        if (bytes.substr(0, mark.bytes.size()) == mark.bytes) {
            check.findings.push_back({1,
                                      "begins with a " + std::string(mark.encoding) + " byte-order mark (" +
                                          HexBytes(mark.bytes) +
                                          ") before the header: the plug-in reads 8-bit Windows-1252 text and takes "
                                          "the header for wrong; save the file as ANSI (Windows-1252)",
                                      FindingKind::Encoding});
            break;
        }
    }
    size_t loneCRs = 0;
    size_t firstLine = 0;
    size_t line = 1;
    for (size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\n') {
            ++line;
        } else if (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n')) {
            // The old count is compared before it rises, so only the first lone CR sets firstLine.
            firstLine = loneCRs++ == 0 ? line : firstLine;
        }
    }
    // A CR at the very end is how some tools end a file; a CR-only file has more than one.
    if (loneCRs > 1 || (loneCRs == 1 && bytes.back() != '\r')) {
        // Without any LF the whole file is one line to the plug-in, so that case has its own
        // wording; otherwise only the text around each lone CR runs together.
        check.findings.push_back(
            {firstLine,
             bytes.find('\n') == std::string_view::npos
                 ? "line ends are CR alone (" + std::to_string(loneCRs) +
                       " of them), as old Mac programs write: the plug-in drops a CR that no LF follows and reads the "
                       "whole file as one line; save it with Windows (CR LF) line ends"
                 : std::to_string(loneCRs) + (loneCRs == 1 ? " CR" : " CRs") +
                       " that no LF follows, the first on this line: the plug-in drops them and reads the text on "
                       "both sides as one line",
             FindingKind::File});
    }
    if (const size_t ctrlZ = CtrlZLine(bytes); ctrlZ != 0) {
        check.findings.push_back(
            {ctrlZ, "begins with Ctrl-Z (byte 1A), which ends the file: this line and every later one are ignored",
             FindingKind::CtrlZ});
    }
}

}  // namespace

// Finds the first line that begins with byte 1A; one in the middle of a line does not count. The
// result is 0 when there is none, and also when that byte is the last of the file, since no text
// is lost after it. For "ab", LF, 1A, "c" it is 2; without the "c" it is 0.
size_t CtrlZLine(std::string_view bytes) {
    size_t line = 1;
    // at stands at the start of a line on each pass. A file that ends in LF leaves at equal to the
    // size, which ends the loop before an empty last line is read.
    for (size_t at = 0; at < bytes.size(); ++line) {
        if (bytes[at] == '\x1A') {
            return at + 1 < bytes.size() ? line : 0;
        }
        at = bytes.find('\n', at);
        if (at == std::string_view::npos) {
            break;
        }
        ++at;
    }
    return 0;
}

// A note is no problem itself but stands for the findings it replaced: 5 findings and 1 note for 3
// more give 6 - 1 + 3 = 8.
size_t FileCheck::Problems() const {
    return findings.size() -
           static_cast<size_t>(std::count_if(findings.begin(), findings.end(),
                                             [](const Finding& f) { return f.kind == FindingKind::Omitted; })) +
           omitted;
}

// lines is the whole file with the header in lines[0], not only the rules after it. The path of
// the result stays empty.
FileCheck CheckRuleLines(RuleFile file, const std::vector<std::string>& lines) {
    FileCheck check = CheckLines(file, RuleFileContent{lines});
    CapRepeated(check);
    return check;
}

FileCheck CheckRuleBytes(RuleFile file, std::string_view bytes) {
    // The saving mistakes go first: they are what made the lines go wrong.
    FileCheck check{file, {}, 0, 0, {}};
    CheckBytes(check, bytes);
    // CheckLines rather than CheckRuleLines, so that the findings of both kinds are sorted and
    // capped together, and only once.
    FileCheck lineCheck = CheckLines(file, ReadRuleFileBytes(bytes));
    lineCheck.findings.insert(lineCheck.findings.begin(), check.findings.begin(), check.findings.end());
    CapRepeated(lineCheck);
    return lineCheck;
}

FileCheck CheckRuleFile(RuleFile file, const std::string& folder) {
    // The name is appended as it is, so folder must already end in a path separator unless it is
    // empty.
    const std::string path = folder + std::string(RuleFileName(file));
    FileCheck check{file, path, 0, 0, {}};
    if (!platform::FileExists(path)) {
        // Missing only when nothing is there: a folder above it that is a file, or that cannot be
        // looked into, is said as the system says it.
        std::error_code error;
        // The overload with an error code does not throw for a failed lookup, so each outcome can
        // be worded as a finding.
        const std::filesystem::file_status status = std::filesystem::status(platform::FilePath(path), error);
        check.findings.push_back(
            {0, std::filesystem::is_directory(status)
                    ? "a folder, not a file: the plug-in takes it for missing, warns and scores every message 0"
                : error && error != std::errc::no_such_file_or_directory
                    ? "cannot open " + path + ": " + error.message() +
                          ": the plug-in takes it for missing, warns and scores every message 0"
                    : "missing: the plug-in warns and scores every message 0"});
        return check;
    }
    std::string bytes;
    try {
        InputFile in(path);
        if (!in.IsRegularFile()) {
            // Thrown instead of returned, so that it ends in the handler below with the same
            // wording as a failed open or read.
            ThrowFileError(EISDIR, "cannot read", path);
        }
        bytes = ReadAllBytes(in);
        in.Close();
    } catch (const std::system_error& error) {
        check.findings.push_back({0, std::string(error.what()) + ": the plug-in scores every message 0"});
        return check;
    }
    check = CheckRuleBytes(file, bytes);
    // CheckRuleBytes knows no path and the assignment above replaced the whole result, so the path
    // is set again.
    check.path = path;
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
        // Problems adds what CapRepeated left out, so the sum can exceed the number of findings
        // printed above it.
        problems += check.Problems();
    }
    text += problems == 0 ? "no problems\n" : std::to_string(problems) + (problems == 1 ? " problem\n" : " problems\n");
    return text;
}

}  // namespace tarvisk::reports
