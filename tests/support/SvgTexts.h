// The texts of an SVG file as an XML parser reads them, for the tests of the charts: the file must
// be well-formed, and what it says is in its <text> and <title> elements. Needs Python 3, whose path
// the build gives as TARVISK_PYTHON where it has it (never for Windows, as this needs POSIX).
#pragma once

#include <optional>
#include <string>
#include <vector>

#ifdef TARVISK_PYTHON
#include "tests/support/RunCommand.h"
#endif

namespace tarvisk::testing {

// Whether the texts of SVG files can be read here.
inline bool CanReadSvg() {
#ifdef TARVISK_PYTHON
    return true;
#else
    return false;
#endif
}

// Every <text> and <title> of the SVG file at path, in document order; none when the file is not
// well-formed XML with an svg root.
inline std::optional<std::vector<std::string>> SvgTexts(const std::string& path) {
#ifdef TARVISK_PYTHON
    const CommandRun run =
        RunCommand("'" TARVISK_PYTHON "' '" TARVISK_SOURCE_DIR "/tests/support/svg_texts.py' '" + path + "'");
    if (run.status != 0) {
        return std::nullopt;
    }
    return LinesOf(run.out);
#else
    (void)path;
    return std::nullopt;
#endif
}

}  // namespace tarvisk::testing
