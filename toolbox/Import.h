// Rules that users already have in other mail tools, converted into subject and sender rules:
// Thunderbird's message filters (msgFilterRules.dat), SpamAssassin's user_prefs and Sieve scripts.
// Only what the rule files can say is converted; everything else is reported with the reason,
// never guessed. tarvisk-host --import and the editor's Import window share this converter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/RuleFormat.h"

namespace tarvisk::toolbox {

enum class ImportFormat { Thunderbird, SpamAssassin, Sieve };

// The format's name for reports: "Thunderbird filters", "SpamAssassin user_prefs", "Sieve script".
std::string_view ImportFormatName(ImportFormat format);

// The format of a file from its name (msgFilterRules.dat, user_prefs, *.sieve) or else from its
// content; none when neither tells.
std::optional<ImportFormat> DetectImportFormat(std::string_view fileName, std::string_view text);

// What was converted from one line (or filter, or command) of the source, or why it was not.
struct ImportNote {
    size_t line;  // where it begins in the source, from 1
    bool converted;
    std::string text;  // Windows-1252, like the patterns
};

struct ImportResult {
    std::vector<TSubjectFormat> subjectRules;  // in source order
    std::vector<TSenderFormat> senderRules;
    std::vector<ImportNote> notes;  // in source order

    size_t ConvertedCount() const;
    size_t NotConvertedCount() const;
};

// Converts a source (UTF-8, as these tools write) into rules; patterns come out in Windows-1252,
// and a character that code page lacks turns the rule into a "not converted" note.
ImportResult ImportRules(ImportFormat format, std::string_view text);

// The summary of one import, each line ended with CR LF, in Windows-1252: how many rules were made,
// then every note.
std::string ImportSummary(std::string_view source, ImportFormat format, const ImportResult& result);

}  // namespace tarvisk::toolbox
