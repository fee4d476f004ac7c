// Rules in words, for the reports of tarvisk-host and the editor: what a subject or sender rule
// tests, and which conditions look at their pattern and case flag at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rules/RuleFormat.h"

namespace tarvisk::reports {

// Whether a subject or sender condition compares with a pattern (and so uses the case flag), as
// the condition tables say; false for numbers outside the tables.
bool SubjectConditionTakesPattern(int32_t condition);
bool SenderConditionTakesPattern(int32_t condition);

// The condition's name, or "condition N" for a number outside the table.
std::string SubjectConditionWords(int32_t condition);
std::string SenderConditionWords(int32_t condition);

// A subject rule without its points: its condition, its pattern in quotes where the condition
// takes one, and "case matters" or "any case" where that counts: ContainsWord "free", any case.
// Patterns stay as they are (Windows-1252).
std::string SubjectRuleInWords(const TSubjectFormat& rule);

// A sender rule without its points: user No Condition, domain EndsWith ".xyz", any case.
std::string SenderRuleInWords(const TSenderFormat& rule);

// A Windows-1252 text in UTF-8 for one line of a report, control bytes shown as blanks.
std::string Shown(std::string_view cp1252);
// The same, appended to text.
void AppendShown(std::string& text, std::string_view cp1252);

}  // namespace tarvisk::reports
