/*
 * Finds the words for a rejected rule line. Each public function first runs the matching reader,
 * and only a line it refuses reaches the four-argument LineFault, which is driven by two parallel
 * tables per rule file: field names and field kinds. That function tests for an empty line, then
 * the separator count, then the fields from left to right, and returns at the first fault. The
 * field tests restate the readers' rules, so a change to those rules has to be made here too.
 */
#include "rules/LineFault.h"

#include <span>
#include <vector>

#include "rules/RuleFormat.h"

namespace tarvisk {

namespace {

constexpr std::string_view kSubjectFields[] = {"condition", "pattern", "case flag", "points"};
constexpr std::string_view kSenderFields[] = {
    "user condition", "user pattern", "domain condition", "domain pattern", "case flag", "reserved", "points"};

// Free marks the fields whose content cannot make a line invalid: patterns, and case flags, where
// anything but "1" simply reads as false. Points is Number with an optional leading minus.
enum class FieldKind { Number, Points, Reserved, Free };

// Entry i describes the field that entry i of the names table names. LineFault checks the field
// count against the names alone, so a shorter kinds table would be read past its end.
constexpr FieldKind kSubjectKinds[] = {FieldKind::Number, FieldKind::Free, FieldKind::Free, FieldKind::Points};
constexpr FieldKind kSenderKinds[] = {FieldKind::Number, FieldKind::Free,     FieldKind::Number, FieldKind::Free,
                                      FieldKind::Free,   FieldKind::Reserved, FieldKind::Points};

// The line cut at every separator, so that a line with too few or too many shows it.
std::vector<std::string_view> CutAtEverySeparator(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const size_t at = line.find(FieldSeparator);
        if (at == std::string_view::npos) {
            // The rest is pushed even when empty, so the result always has one entry more than the
            // line has separators.
            fields.push_back(line);
            return fields;
        }
        fields.push_back(line.substr(0, at));
        line.remove_prefix(at + FieldSeparator.size());
    }
}

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted.append(text).append("\"");
    return quoted;
}

std::string FieldName(std::span<const std::string_view> names, size_t index) {
    return "field " + std::to_string(index + 1) + " (" + std::string(names[index]) + ")";
}

// What is wrong with a numeric field, or the empty text when nothing is; mirrors the readers' test.
std::string NumberFault(std::string_view field, bool signAllowed) {
    // For a condition field the minus stays among the digits, so "-5" is reported as not a number.
    const bool negative = signAllowed && !field.empty() && field.front() == '-';
    std::string_view digits = field;
    if (negative) {
        digits.remove_prefix(1);
    }
    if (field.empty()) {
        return "is empty";
    }
    // A lone "-" passes the empty test above and is caught here by its empty digits.
    if (digits.empty() || !IsAllDigits(digits)) {
        return Quoted(field) + (signAllowed ? " is not a whole number (digits, with at most one leading \"-\")"
                                            : " is not a number (digits only)");
    }
    const size_t firstDigit = digits.find_first_not_of('0');
    // Leading zeros must not count towards the length: "0002147483648" becomes "2147483648", while
    // "000" becomes "0".
    const std::string_view significant = firstDigit == std::string_view::npos ? "0" : digits.substr(firstDigit);
    constexpr std::string_view kMax = "2147483647";
    // Comparing text avoids overflow on digit strings of any length; at equal length, byte order
    // is numeric order.
    if (significant.size() > kMax.size() || (significant.size() == kMax.size() && significant > kMax)) {
        return Quoted(field) + (negative ? " is below -2147483647" : " is larger than 2147483647");
    }
    return {};
}

std::string LineFault(std::string_view line,
                      std::string_view kind,
                      std::span<const std::string_view> names,
                      std::span<const FieldKind> kinds) {
    if (line.empty()) {
        return "empty line";
    }
    const std::vector<std::string_view> fields = CutAtEverySeparator(line);
    // Four subject fields need 3 separators, seven sender fields need 6. The cut gives at least
    // one field, so the subtraction for found cannot wrap.
    const size_t needed = names.size() - 1;
    const size_t found = fields.size() - 1;
    const std::string counts = std::to_string(found) + (found == 1 ? " field separator" : " field separators") +
                               " where " + std::string(kind) + " line has " + std::to_string(needed);
    if (found == 0) {
        return "no field separator: not " + std::string(kind) + " rule line";
    }
    if (found < needed) {
        return "missing separator: " + counts;
    }
    // Past this test there are exactly as many fields as names, which keeps kinds[i] and names[i]
    // in range below.
    if (found > needed) {
        return "too many separators: " + counts + "; a pattern cannot hold the separator bytes 84 C5 03";
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string fault;
        switch (kinds[i]) {
            case FieldKind::Number:
                fault = NumberFault(fields[i], false);
                break;
            case FieldKind::Points:
                fault = NumberFault(fields[i], true);
                break;
            case FieldKind::Reserved:
                // IsAllDigits is true for empty text, so an empty reserved field passes.
                if (!IsAllDigits(fields[i])) {
                    fault = Quoted(fields[i]) + " must be empty or digits only";
                }
                break;
            case FieldKind::Free:
                break;
        }
        if (!fault.empty()) {
            return FieldName(names, i) + " " + fault;
        }
    }
    // Every case the readers reject is named above; this is a safety net for the words only.
    return "not " + std::string(kind) + " rule line";
}

}  // namespace

std::string SubjectLineFault(std::string_view line) {
    TSubjectFormat rule;
    // The parsed rule is discarded; only the verdict matters.
    if (ParseSubjectLine(line, rule)) {
        return {};
    }
    return LineFault(line, "a subject", kSubjectFields, kSubjectKinds);
}

std::string SenderLineFault(std::string_view line) {
    TSenderFormat rule;
    if (ParseSenderLine(line, rule)) {
        return {};
    }
    return LineFault(line, "a sender", kSenderFields, kSenderKinds);
}

std::string LineFault(RuleFile file, std::string_view line) {
    return file == RuleFile::Subject ? SubjectLineFault(line) : SenderLineFault(line);
}

}  // namespace tarvisk
