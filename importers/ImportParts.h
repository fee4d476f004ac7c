// The pieces the three importers share: the rules they make, their notes, and the pattern shapes
// that the rule files can express. Internal to the importers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "importers/Import.h"

namespace tarvisk::importers::import {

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

// Hands the rules of one import to its sink and keeps the notes: each kind's first kShownPerKind,
// and for the rest, their count.
class Builder {
  public:
    Builder(ImportSink& sink, ImportResult& result) : sink_(sink), result_(result) {}

    // Hands a subject rule to the sink with a "converted" note (a "duplicate" note when the sink
    // holds it already), or notes it as not converted when the pattern has a character that the
    // rule files cannot hold. what says where it came from.
    void Subject(size_t line, PartTest test, bool caseMatters, int32_t points, const std::string& what);
    // The same for a sender rule; a part without a test is "No Condition".
    void Sender(size_t line,
                const std::optional<PartTest>& user,
                const std::optional<PartTest>& domain,
                bool caseMatters,
                int32_t points,
                const std::string& what);
    void NotConverted(size_t line, NoteKind kind, const std::string& why);
    // A note on a rule that was made: how its points were reckoned.
    void Remark(size_t line, const std::string& text);
    // Whether a note of kind would still be listed; a caller may skip making its text when not.
    bool Listed(NoteKind kind) const;

  private:
    // Keeps the note while its kind is listed, and counts it either way.
    void Note(size_t line, bool converted, NoteKind kind, std::string text);

    ImportSink& sink_;
    ImportResult& result_;
    struct Seen {
        size_t count = 0;
        size_t firstLine = 0;
    };
    std::map<NoteKind, Seen> seen_;
};

// The sender rule of a whole address glob as SpamAssassin and Sieve write them: "joe@example.com",
// "*@example.com", "*@*.example.com", "*.example.com"; none for other shapes.
bool AddressGlobRule(std::string_view glob, std::optional<PartTest>& user, std::optional<PartTest>& domain);

// Calls each(lineNumber, line) for every line of the input, from 1, without its line end.
template <typename Each>
void ForEachLine(ImportInput& input, Each each) {
    size_t lineNumber = 0;
    for (std::string_view line; input.NextLine(line);) {
        each(++lineNumber, line);
    }
}

inline constexpr size_t kNoteTextSize = 200;

// A UTF-8 source text for a note, in Windows-1252, and quoted; a text longer than kNoteTextSize is
// cut there and followed by its length, so that a note stays one readable line.
std::string Text(std::string_view utf8);
std::string Quoted(std::string_view utf8);

// text with its ASCII letters lower-cased, for names that mail tools write in any case.
std::string AsciiLower(std::string_view text);

// Whether text holds "junk" or "spam", in any case: the folders that mail tools keep junk in.
bool IsJunkFolder(std::string_view text);

void ImportThunderbird(ImportInput& input, Builder& builder);
void ImportSpamAssassin(ImportInput& input, Builder& builder);
void ImportSieve(ImportInput& input, Builder& builder);

}  // namespace tarvisk::importers::import
