// The editor's windows and the command line side by side: what a window shows, and what the host
// wrote on its standard error, each brought to the form of the other's for comparison.
#pragma once

#include <string>

#include "rules/Cp1252.h"

namespace tarvisk::editor::testing {

// The command line's text (UTF-8, LF) of a window's text (Windows-1252, CR LF).
inline std::string CommandLineText(const std::string& windowText) {
    std::string text;
    for (char c : FromWindows1252(windowText)) {
        if (c != '\r') {
            text += c;
        }
    }
    return text;
}

// The lines the command line wrote on its standard error, each without the program's name in
// front, as a window gives them; a last piece without a line end is left out.
inline std::string WithoutProgramName(const std::string& errorText) {
    std::string errors;
    for (size_t start = 0, end; (end = errorText.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = errorText.substr(start, end - start);
        errors += line.substr(line.find(": ") + 2) + "\n";
    }
    return errors;
}

}  // namespace tarvisk::editor::testing
