// What loading a rule file left out of its table: the lines its reader rejects, the lines from a
// Ctrl-Z on (where reading stops), the whole file when its header is wrong, or whatever an error
// kept from being loaded. Saving the tables
// would lose them, so the editor tells the user at start and keeps the file as it was in a .bak
// beside it on the first Save.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rules/RuleFormat.h"

namespace tarvisk::editor {

struct DroppedLine {
    size_t line;         // in the file, the header being line 1
    std::string reason;  // Windows-1252: it may quote the line's bytes
};

struct LoadLoss {
    bool wrongHeader = false;  // the whole file was left out
    bool notLoaded = false;    // an error stopped the load before the file's end, or before it began
    std::vector<DroppedLine> lines;
    // Why the first line is not the header, when the file shows it: a byte-order mark, CR-only line
    // ends, UTF-8 text, no bytes at all. Windows-1252.
    std::vector<std::string> headerCauses;

    // Whether the file holds anything that the table does not.
    bool Any() const { return wrongHeader || notLoaded || !lines.empty(); }
};

// Adds to loss the saving mistakes that keep bytes (a file's content) from beginning with the
// header line, as the rule check names them.
void AddWrongHeaderCauses(RuleFile file, std::string_view bytes, LoadLoss& loss);

// Adds the lines that follow a line beginning with Ctrl-Z in bytes (a file's content), that line
// included; empty lines hold nothing and are not counted.
void AddLinesAfterCtrlZ(std::string_view bytes, LoadLoss& loss);

// The warning for the lines dropped from the two files (indexed by RuleFile), each file in one
// paragraph naming how many lines and the first line numbers, or that it was not loaded in full;
// empty when nothing was dropped. A wrong header has its own warning and is not named again.
std::string DroppedLinesWarning(const LoadLoss& subject, const LoadLoss& sender);

}  // namespace tarvisk::editor
