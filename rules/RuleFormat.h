// Rule records, the line readers and the condition numbering shared by the plug-in and the editor.
//
// The rule files
// --------------
// subject.rls and sender.rls are 8-bit text (Windows-1252, no byte-order mark). Line 1 of both is
// RulesFileHeader; it is never read as a rule, whether it matches or not. Every further line is one
// rule, used in file order. The writer ends every line with CR LF; a reader ends a line at LF or
// CR LF, drops a CR that no LF follows, reads a last line that has no line end, and stops at a 0x1A
// byte that begins a line. Lines have no length limit (see LineReader.h).
//
// Fields lie between FieldSeparator (0x84 0xC5 0x03); a field cannot hold it and there is no escape.
// Every field but the last ends at the first separator after its start; the last field is the rest
// of the line, so a surplus separator lands in the points field and makes it invalid.
//
//   subject line:  Condition | Pattern | CaseMatters | Points
//   sender line:   UserCondition | UserPattern | DomainCondition | DomainPattern | CaseMatters | reserved | Points
//
// A numeric field is one or more ASCII digits with a value of at most 2147483647 (leading zeros
// allowed). The points field may also carry one leading "-" before such a digit string, giving the
// negated value ("-0" is 0). A case flag is true exactly when it is the one byte "1". The reserved
// field is empty or digits only and is not kept. Patterns are stored byte for byte, may be empty.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk {

inline constexpr std::string_view FieldSeparator{"\x84\xC5\x03", 3};
inline constexpr std::string_view RulesFileHeader{"# Quorvantis Anti-Spam plug-in for The Bat! [File format v0.01.00]"};

// The rule files of the client's folder.
inline constexpr std::string_view SubjectRulesFileName{"subject.rls"};
inline constexpr std::string_view SenderRulesFileName{"sender.rls"};

enum class RuleFile { Subject, Sender };

// The points that a rule line can hold: a numeric field's largest value, with or without its "-".
inline constexpr int32_t kMostPoints = 2147483647;
inline constexpr int32_t kLeastPoints = -kMostPoints;

// SubjectRulesFileName or SenderRulesFileName.
constexpr std::string_view RuleFileName(RuleFile file) {
    return file == RuleFile::Subject ? SubjectRulesFileName : SenderRulesFileName;
}

// Subject condition numbers, as written in a subject line.
enum SubjectCondition : int32_t {
    kSubjectContains = 1,
    kSubjectContainsWord = 2,
    kSubjectEquals = 3,
    kSubjectStartsWith = 4,
    kSubjectEndsWith = 5,
    kSubjectIsBlank = 6,
    kSubjectIsUpperCase = 7,
};

// Sender condition numbers, the same table for the user part and the domain part.
enum SenderCondition : int32_t {
    kSenderNoCondition = 0,
    kSenderContains = 1,
    kSenderContainsWord = 2,
    kSenderNotContains = 3,
    kSenderEquals = 4,
    kSenderNotEquals = 5,
    kSenderStartsWith = 6,
    kSenderNotStartsWith = 7,
    kSenderStartsWithNumber = 8,
    kSenderEndsWith = 9,
    kSenderNotEndsWith = 10,
    kSenderIsBlank = 11,
    kSenderIsNotBlank = 12,
    kSenderIsMostlyNumbers = 13,
    kSenderIsNumeric = 14,
    kSenderIsUpperCase = 15,
};

// Where a condition's pattern must stand in the (upper-cased) text for the condition to hold: a
// condition with a place holds only on texts that hold its pattern there. The not... kinds and the
// conditions without a pattern have none: they hold on texts that their pattern tells nothing of.
enum class PatternPlace { None, Anywhere, AsWord, AtStart, AtEnd, Whole };

// What there is to know about one condition apart from how it is evaluated.
struct ConditionInfo {
    int32_t number;
    std::string_view name;
    bool takesPattern;              // compares the text with the rule's pattern, so the case flag counts
    bool neverHoldsOnEmptyPattern;  // with an empty pattern the condition holds for no text at all
    PatternPlace place;
};

// The subject conditions in number order, as the editor lists them.
inline constexpr ConditionInfo kSubjectConditions[] = {
    {kSubjectContains, "Contains", true, true, PatternPlace::Anywhere},
    {kSubjectContainsWord, "ContainsWord", true, true, PatternPlace::AsWord},
    {kSubjectEquals, "Equals", true, false, PatternPlace::Whole},
    {kSubjectStartsWith, "StartsWith", true, true, PatternPlace::AtStart},
    {kSubjectEndsWith, "EndsWith", true, false, PatternPlace::AtEnd},
    {kSubjectIsBlank, "IsBlank", false, false, PatternPlace::None},
    {kSubjectIsUpperCase, "IsUpperCase", false, false, PatternPlace::None},
};

// The sender conditions in number order, for the user part and the domain part alike.
inline constexpr ConditionInfo kSenderConditions[] = {
    {kSenderNoCondition, "No Condition", false, false, PatternPlace::None},
    {kSenderContains, "Contains", true, true, PatternPlace::Anywhere},
    {kSenderContainsWord, "ContainsWord", true, true, PatternPlace::AsWord},
    {kSenderNotContains, "notContains", true, false, PatternPlace::None},
    {kSenderEquals, "Equals", true, false, PatternPlace::Whole},
    {kSenderNotEquals, "notEquals", true, false, PatternPlace::None},
    {kSenderStartsWith, "StartsWith", true, true, PatternPlace::AtStart},
    {kSenderNotStartsWith, "notStartsWith", true, true, PatternPlace::None},
    {kSenderStartsWithNumber, "StartsWithNumber", false, false, PatternPlace::None},
    {kSenderEndsWith, "EndsWith", true, false, PatternPlace::AtEnd},
    {kSenderNotEndsWith, "notEndsWith", true, true, PatternPlace::None},
    {kSenderIsBlank, "IsBlank", false, false, PatternPlace::None},
    {kSenderIsNotBlank, "IsNotBlank", false, false, PatternPlace::None},
    {kSenderIsMostlyNumbers, "IsMostlyNumbers", false, false, PatternPlace::None},
    {kSenderIsNumeric, "IsNumeric", false, false, PatternPlace::None},
    {kSenderIsUpperCase, "IsUpperCase", false, false, PatternPlace::None},
};

inline constexpr auto kSubjectConditionCount = static_cast<int32_t>(std::size(kSubjectConditions));
inline constexpr auto kSenderConditionCount = static_cast<int32_t>(std::size(kSenderConditions));

// The entry of a condition number; nullptr for a number outside the table.
constexpr const ConditionInfo* SubjectConditionInfo(int32_t number) {
    return number >= kSubjectContains && number <= kSubjectConditionCount ? &kSubjectConditions[number - 1] : nullptr;
}
constexpr const ConditionInfo* SenderConditionInfo(int32_t number) {
    return number >= 0 && number < kSenderConditionCount ? &kSenderConditions[number] : nullptr;
}

// The names of a condition table in its order, as the editor's drop-down lists show them.
std::vector<std::string_view> ConditionNames(std::span<const ConditionInfo> conditions);

struct TSubjectFormat {
    int32_t Condition = 0;
    std::string Pattern;
    bool CaseMatters = false;
    int32_t Points = 0;

    bool operator==(const TSubjectFormat&) const = default;
};

struct TSenderFormat {
    int32_t UserCondition = 0;
    std::string UserPattern;
    int32_t DomainCondition = 0;
    std::string DomainPattern;
    bool CaseMatters = false;
    int32_t Points = 0;

    bool operator==(const TSenderFormat&) const = default;
};

// The same rules with their patterns left in the line they were read from, for a caller that
// decides each rule before it reads the next line and so needs no copy of its texts.
struct TSubjectFormatView {
    int32_t Condition = 0;
    std::string_view Pattern;
    bool CaseMatters = false;
    int32_t Points = 0;
};

struct TSenderFormatView {
    int32_t UserCondition = 0;
    std::string_view UserPattern;
    int32_t DomainCondition = 0;
    std::string_view DomainPattern;
    bool CaseMatters = false;
    int32_t Points = 0;
};

// A view record that points into rule, and an owning record with copies of a view's texts.
inline TSubjectFormatView ToView(const TSubjectFormat& rule) {
    return {rule.Condition, rule.Pattern, rule.CaseMatters, rule.Points};
}
inline TSenderFormatView ToView(const TSenderFormat& rule) {
    return {rule.UserCondition, rule.UserPattern, rule.DomainCondition,
            rule.DomainPattern, rule.CaseMatters, rule.Points};
}
inline TSubjectFormat ToOwned(const TSubjectFormatView& rule) {
    return {rule.Condition, std::string(rule.Pattern), rule.CaseMatters, rule.Points};
}
inline TSenderFormat ToOwned(const TSenderFormatView& rule) {
    return {rule.UserCondition,   std::string(rule.UserPattern),
            rule.DomainCondition, std::string(rule.DomainPattern),
            rule.CaseMatters,     rule.Points};
}

// True when every byte of text is an ASCII digit; true for the empty text.
bool IsAllDigits(std::string_view text);

// Reads one subject line (without its line end) into rule; false when the line is no valid rule,
// in which case rule may hold parts of it and is not to be used.
bool ParseSubjectLine(std::string_view line, TSubjectFormat& rule);

// Reads one sender line (without its line end) into rule, like ParseSubjectLine.
bool ParseSenderLine(std::string_view line, TSenderFormat& rule);

// ParseSubjectLine and ParseSenderLine with views into line in place of owned texts; they accept
// exactly the lines that the owning readers accept, and the views live as long as the line's bytes.
bool ParseSubjectLine(std::string_view line, TSubjectFormatView& rule);
bool ParseSenderLine(std::string_view line, TSenderFormatView& rule);

// Sets name to the subject condition's name for 1..7; leaves it as it is for any other number.
void SubjectConditionName(int32_t number, std::string& name);
// The subject condition number of a name, compared byte for byte; 7 for any text not in the table.
int32_t SubjectConditionNumber(std::string_view name);

// Sets name to the sender condition's name for 0..15; leaves it as it is for any other number.
void SenderConditionName(int32_t number, std::string& name);
// The sender condition number of a name, compared byte for byte; 15 for any text not in the table.
int32_t SenderConditionNumber(std::string_view name);

// The subject line that the writer writes for a rule: condition in decimal, pattern, "1"/"0", and the
// points text as it stands (the editor keeps points as text). No line end.
std::string FormatSubjectLine(int32_t condition, std::string_view pattern, bool caseMatters, std::string_view points);

// The sender line that the writer writes, with the reserved sixth field empty. No line end.
std::string FormatSenderLine(int32_t userCondition,
                             std::string_view userPattern,
                             int32_t domainCondition,
                             std::string_view domainPattern,
                             bool caseMatters,
                             std::string_view points);

}  // namespace tarvisk
