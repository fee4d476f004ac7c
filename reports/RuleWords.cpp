/*
 * Turns parsed rules into short descriptions for reports. A rule's condition number is looked up
 * for its name and for whether it takes a pattern, and the second answer decides if the pattern
 * and case wording appear. These descriptions stay in Windows-1252, because patterns are copied in
 * as raw bytes. Shown and AppendShown do the change to UTF-8 as a separate step, so text must pass
 * through them only once.
 */
#include "reports/RuleWords.h"

#include <algorithm>

#include "rules/Cp1252.h"

namespace tarvisk::reports {

namespace {

// The name leaves the fallback words in place for a number outside the table.
std::string ConditionWords(bool subject, int32_t condition) {
    std::string words = "condition " + std::to_string(condition);
    if (subject) {
        SubjectConditionName(condition, words);
    } else {
        SenderConditionName(condition, words);
    }
    return words;
}

void AppendCondition(std::string& words, const std::string& name, bool takesPattern, std::string_view pattern) {
    words.append(name);
    if (takesPattern) {
        words.append(" \"").append(pattern).append("\"");
    }
}

}  // namespace

// A number outside the table yields a null info, which counts as taking no pattern, so such a rule
// reads as just "condition N".
bool SubjectConditionTakesPattern(int32_t condition) {
    const ConditionInfo* info = SubjectConditionInfo(condition);
    return info != nullptr && info->takesPattern;
}

bool SenderConditionTakesPattern(int32_t condition) {
    const ConditionInfo* info = SenderConditionInfo(condition);
    return info != nullptr && info->takesPattern;
}

std::string SubjectConditionWords(int32_t condition) {
    return ConditionWords(true, condition);
}

std::string SenderConditionWords(int32_t condition) {
    return ConditionWords(false, condition);
}

std::string SubjectRuleInWords(const TSubjectFormat& rule) {
    std::string words;
    const bool takesPattern = SubjectConditionTakesPattern(rule.Condition);
    AppendCondition(words, SubjectConditionWords(rule.Condition), takesPattern, rule.Pattern);
    if (takesPattern) {
        words.append(rule.CaseMatters ? ", case matters" : ", any case");
    }
    return words;
}

// One case flag serves both halves, so it is mentioned once at the end, if either half takes a
// pattern.
std::string SenderRuleInWords(const TSenderFormat& rule) {
    std::string words = "user ";
    const bool userPattern = SenderConditionTakesPattern(rule.UserCondition);
    const bool domainPattern = SenderConditionTakesPattern(rule.DomainCondition);
    AppendCondition(words, SenderConditionWords(rule.UserCondition), userPattern, rule.UserPattern);
    words.append(", domain ");
    AppendCondition(words, SenderConditionWords(rule.DomainCondition), domainPattern, rule.DomainPattern);
    if (userPattern || domainPattern) {
        words.append(rule.CaseMatters ? ", case matters" : ", any case");
    }
    return words;
}

std::string Shown(std::string_view cp1252) {
    std::string utf8;
    AppendShown(utf8, cp1252);
    return utf8;
}

void AppendShown(std::string& text, std::string_view cp1252) {
    // Only the part appended from here on is blanked; line breaks already in text survive.
    const size_t start = text.size();
    AppendFromWindows1252(text, cp1252);
    // The test for c >= 0 spares the bytes of multi-byte characters, which are negative where char
    // is signed.
    std::replace_if(
        text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), [](char c) { return c >= 0 && c < ' '; }, ' ');
}

}  // namespace tarvisk::reports
