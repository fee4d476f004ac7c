/*
 * Collects the lines of a byte source into owned strings, using one loop for bytes in memory and
 * for a file on disk, so that equal bytes give equal lines.
 */
#include "rules/RuleFileReader.h"

#include <cerrno>

#include "rules/LineReader.h"
#include "rules/TextFile.h"

namespace tarvisk {

namespace {

RuleFileContent ReadLines(ByteSource& source) {
    RuleFileContent content;
    LineReader reader(source);
    std::string_view line;
    while (reader.Next(line)) {
        // Copies the text, since the view does not outlive the next call of Next.
        content.lines.emplace_back(line);
    }
    return content;
}

}  // namespace

RuleFileContent ReadRuleFileBytes(std::string_view bytes) {
    MemorySource source(bytes);
    return ReadLines(source);
}

RuleFileContent ReadRuleFileAt(const std::string& path) {
    InputFile file(path);
    // EISDIR is reported for whatever is not a regular file, not for directories alone.
    if (!file.IsRegularFile()) {
        ThrowFileError(EISDIR, "cannot read", path);
    }
    RuleFileContent content = ReadLines(file);
    file.Close();
    return content;
}

}  // namespace tarvisk
