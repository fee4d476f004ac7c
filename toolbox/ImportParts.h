// The pieces the three importers share: the rules they make, their notes, and the pattern shapes
// that the rule files can express. Internal to the toolbox.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "toolbox/Import.h"

namespace tarvisk::toolbox::import {

// Points of a rule that blocks (a junk action) or allows (a not-junk action).
inline constexpr int32_t kBlockPoints = 100;
inline constexpr int32_t kAllowPoints = -100;

// How a pattern is compared, common to the subject and the sender tables.
enum class Match { Equals, Contains, ContainsWord, StartsWith, EndsWith, IsBlank };

struct PartTest {
    Match match;
    std::string pattern;  // UTF-8 until the rule is made
};

// The test that a glob with "*" only at its ends stands for ("abc" Equals, "*abc*" Contains, "abc*"
// StartsWith, "*abc" EndsWith); none for other shapes ("?", "*" inside, "*" alone).
std::optional<PartTest> GlobTest(std::string_view glob);

// Collects the rules and notes of one import.
class Builder {
  public:
    explicit Builder(ImportResult& result) : result_(result) {}

    // Adds a subject rule and a "converted" note, or a "not converted" note when the pattern has a
    // character that Windows-1252 lacks. what says where it came from.
    void Subject(size_t line, const PartTest& test, bool caseMatters, int32_t points, const std::string& what);
    // Adds a sender rule; a part without a test is "No Condition".
    void Sender(size_t line,
                const std::optional<PartTest>& user,
                const std::optional<PartTest>& domain,
                bool caseMatters,
                int32_t points,
                const std::string& what);
    void NotConverted(size_t line, const std::string& why);
    // A note on a rule that was made, such as how its points were scaled.
    void Remark(size_t line, const std::string& text);

  private:
    ImportResult& result_;
};

// The sender rule of a whole address glob as SpamAssassin and Sieve write them: "joe@example.com",
// "*@example.com", "*@*.example.com", "*.example.com"; none for other shapes.
bool AddressGlobRule(std::string_view glob, std::optional<PartTest>& user, std::optional<PartTest>& domain);

// Calls each(lineNumber, line) for every line of text, from 1, without its line end.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
    size_t lineNumber = 0;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        each(++lineNumber, line);
    }
}

// A UTF-8 source text for a note, in Windows-1252, and quoted.
std::string Text(std::string_view utf8);
std::string Quoted(std::string_view utf8);

// Whether text holds "junk" or "spam", in any case: the folders that mail tools keep junk in.
bool IsJunkFolder(std::string_view text);

ImportResult ImportThunderbird(std::string_view text);
ImportResult ImportSpamAssassin(std::string_view text);
ImportResult ImportSieve(std::string_view text);

}  // namespace tarvisk::toolbox::import
