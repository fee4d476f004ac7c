// Why a rule line is no rule, in plain words, for tools that report on rule files.
//
// Whether a line is accepted is always the answer of ParseSubjectLine or ParseSenderLine; these
// functions only find the words for a line that the reader rejects.
#pragma once

#include <string>
#include <string_view>

#include "rules/RuleFormat.h"

namespace tarvisk {

// The empty text when ParseSubjectLine accepts the line; otherwise why it does not, naming the
// field at fault. Field texts are quoted byte for byte (Windows-1252).
std::string SubjectLineFault(std::string_view line);

// The same for ParseSenderLine.
std::string SenderLineFault(std::string_view line);

// SubjectLineFault or SenderLineFault, as file says.
std::string LineFault(RuleFile file, std::string_view line);

}  // namespace tarvisk
