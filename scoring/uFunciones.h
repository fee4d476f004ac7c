// The condition evaluators: the fifteen text conditions that rules are decided by.
//
// With them, the word-boundary test behind ContainsWord.
//
// Every evaluator answers the points it was given when its condition holds and 0 otherwise, so a
// rule with 0 points answers 0 either way. Texts and patterns are bytes; positions count from 1, and
// that translation lives in uFunciones.cpp alone. The nine pattern conditions take the case flag,
// the text, its upper-cased copy (made once by the caller with UpperCase) and the pattern; when case
// does not matter they compare the upper-cased copy with an upper-cased pattern. Upper-casing touches
// only the bytes a to z, so accented letters keep their case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvisk {

// The bytes that end a word for ContainsWord; tab, line ends, "@", letters and digits are not among
// them.
inline constexpr std::array<char, 27> WordDelimiters = {
    ' ', '.', ',',    ':', '!', '\xA1', '\'', '"', '&', '%', '$', '/', '\\', '*',
    '#', '?', '\xBF', '(', ')', '{',    '}',  '[', ']', '<', '>', '_', '-',
};

// The text with every byte a to z made A to Z and every other byte left alone; no locale.
std::string UpperCase(std::string_view text);

// UpperCase on size bytes where they stand.
void UpperCaseInPlace(char* bytes, size_t size);

// True when the 1-based position lies outside the text or holds one of WordDelimiters.
bool IsWordBoundary(std::string_view text, int64_t position);

int32_t Contains(bool caseMatters,
                 std::string_view text,
                 std::string_view upperText,
                 std::string_view pattern,
                 int32_t points);
// Only the first occurrence is examined: a later free-standing one does not count.
int32_t ContainsWord(bool caseMatters,
                     std::string_view text,
                     std::string_view upperText,
                     std::string_view pattern,
                     int32_t points);
int32_t notContains(bool caseMatters,
                    std::string_view text,
                    std::string_view upperText,
                    std::string_view pattern,
                    int32_t points);
int32_t Equals(bool caseMatters,
               std::string_view text,
               std::string_view upperText,
               std::string_view pattern,
               int32_t points);
int32_t notEquals(bool caseMatters,
                  std::string_view text,
                  std::string_view upperText,
                  std::string_view pattern,
                  int32_t points);
// An empty pattern never starts a text.
int32_t StartsWith(bool caseMatters,
                   std::string_view text,
                   std::string_view upperText,
                   std::string_view pattern,
                   int32_t points);
int32_t notStartsWith(bool caseMatters,
                      std::string_view text,
                      std::string_view upperText,
                      std::string_view pattern,
                      int32_t points);
// An empty pattern ends every text, the empty one included.
int32_t EndsWith(bool caseMatters,
                 std::string_view text,
                 std::string_view upperText,
                 std::string_view pattern,
                 int32_t points);
int32_t notEndsWith(bool caseMatters,
                    std::string_view text,
                    std::string_view upperText,
                    std::string_view pattern,
                    int32_t points);

int32_t StartsWithNumber(std::string_view text, int32_t points);
int32_t IsBlank(std::string_view text, int32_t points);
int32_t IsNotBlank(std::string_view text, int32_t points);
// More digits than half the length, the remainder dropped; the empty text answers 0.
int32_t IsMostlyNumbers(std::string_view text, int32_t points);
// Digits only; the empty text counts as numeric.
int32_t IsNumeric(std::string_view text, int32_t points);

// Not empty and equal to its upper-cased copy, so a text without letters a to z holds.
int32_t IsUpperCase(std::string_view text, std::string_view upperText, int32_t points);

// The value of the subject condition numbered condition (1 to 7) for a text: what its evaluator
// answers; 0 for a number that names no subject condition.
int32_t SubjectConditionValue(int32_t condition,
                              bool caseMatters,
                              std::string_view text,
                              std::string_view upperText,
                              std::string_view pattern,
                              int32_t points);

// Whether the sender condition numbered condition (0 to 15) holds for a text; 0, "No Condition",
// always holds, and a number that names no sender condition never does.
bool SenderConditionHolds(int32_t condition,
                          bool caseMatters,
                          std::string_view text,
                          std::string_view upperText,
                          std::string_view pattern);

}  // namespace tarvisk
