// Rules that users already have in other mail tools, converted into subject and sender rules:
// Thunderbird's message filters (msgFilterRules.dat), SpamAssassin's user_prefs and Sieve scripts.
// Only what the rule files can say is converted; everything else is reported with the reason,
// never guessed. tarvisk-host --import and the editor's Import window share this converter.
//
// The source is read as it comes, line by line (a Sieve script, whose commands span lines, whole),
// and each rule goes to a sink as it is made, so memory follows the rules made and the longest line,
// not the file. The report lists each kind of note for its first kShownPerKind lines (RuleCheck.h)
// and counts the rest, as the rule check does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "importers/ImportInput.h"
#include "rules/RuleFormat.h"
#include "rules/TextFile.h"

namespace tarvisk::importers {

enum class ImportFormat { Thunderbird, SpamAssassin, Sieve };

// The format's name for reports: "Thunderbird filters", "SpamAssassin user_prefs", "Sieve script".
std::string_view ImportFormatName(ImportFormat format);

// The format of a source from its content, whatever the file is called: the format whose own lines
// (key="value" filter lines, SpamAssassin settings, Sieve commands) outnumber the others'; none
// when no line belongs to any of them, two formats have as many, or head is binary data (a NUL
// byte, or more than one byte in a hundred a control character). head is the source's start:
// ImportInput::Head.
std::optional<ImportFormat> DetectImportFormat(std::string_view head);

// What the note of one line (or filter, or command) of the source is about.
enum class NoteKind {
    SubjectRule,  // a subject rule was made
    SenderRule,   // a sender rule was made
    Points,       // how a rule's points were reckoned
    Duplicate,    // a rule that the tables (or this import) hold already, left out
    Characters,   // a pattern with characters that no rule line can hold
    Shape,        // a glob, address or key that no condition stands for
    Expression,   // a regular expression that is no plain text or whole word
    Test,         // a test of what the rules never look at, or that they cannot say
    Action,       // a filter or block that does not mark junk, or is disabled
    Command,      // a command that makes no rule
    Unreadable,   // text that the converter cannot read
};

// What was converted from one line (or filter, or command) of the source, or why it was not.
struct ImportNote {
    size_t line;  // where it begins in the source, from 1
    bool converted;
    std::string text;  // Windows-1252, like the patterns
    NoteKind kind = NoteKind::SubjectRule;
};

// Where the converted rules go, each as it is made. A sink answers false for a rule that it holds
// already (a duplicate), which is then left out and named in the report.
class ImportSink {
  public:
    virtual ~ImportSink() = default;
    virtual bool AddSubject(const TSubjectFormat& rule) = 0;
    virtual bool AddSender(const TSenderFormat& rule) = 0;
};

struct ImportResult {
    std::vector<ImportNote> notes;  // in source order, at most kShownPerKind of each kind
    struct Omitted {
        size_t count = 0;
        size_t firstLine = 0;  // the first line of the kind
    };
    std::map<NoteKind, Omitted> omitted;  // the notes of each kind past its first kShownPerKind
    size_t subjectRules = 0;              // rules that the sink took
    size_t senderRules = 0;
    size_t allowRules = 0;  // sender rules among them that lower the score
    size_t duplicates = 0;
    size_t notConverted = 0;

    size_t ConvertedCount() const { return subjectRules + senderRules; }
};

// A source that cannot be read as its format at all, so that none of it converts; what() names the
// line, from 1, and the reason.
class ImportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Converts a source (UTF-8, as these tools write) into rules handed to sink; patterns come out in
// Windows-1252, and a character that code page lacks turns the rule into a "not converted" note.
// Raises ImportError before any rule is handed over when the source cannot be read at all.
ImportResult ImportRules(ImportFormat format, ImportInput& input, ImportSink& sink);

// The summary of one import, each line ended with CR LF, in Windows-1252: the source's name once
// with how many rules were made, then every note, one line each.
std::string ImportSummary(std::string_view source, ImportFormat format, const ImportResult& result);

// The formats that convert, as the words for a source that is none of them: "x is not ...".
inline constexpr std::string_view kImportFormatsInWords =
    "Thunderbird filters (msgFilterRules.dat), SpamAssassin user_prefs or a Sieve script";

// One source of another mail tool taken through the converter, as tarvisk-host --import and the
// editor's Import window both take it: its format found from its first bytes, then its rules handed
// to sink as they are made. Without a format nothing is converted. Raises what source raises,
// and ImportError.
struct ImportedSource {
    std::optional<ImportFormat> format;
    ImportResult result;
};
ImportedSource ImportSource(ByteSource& source, ImportSink& sink);

// The caution that goes once into a report of imports that made allow rules: a subject that
// reaches 100 on its own keeps its score, since the sender is then not scored.
std::string AllowRulesCaution(size_t allowRules);

}  // namespace tarvisk::importers
