#include "editor/LoadLoss.h"

#include "editor/FileStore.h"
#include "reports/RuleCheck.h"

namespace tarvisk::editor {

namespace {

// How many line numbers the warning lists before it says "...".
constexpr size_t kNumbersShown = 10;

std::string FileParagraph(RuleFile file, const LoadLoss& loss) {
    const std::string name(RuleFileName(file));
    const std::string backup = " The first Save keeps the file as it is now in " + BackupPathFor(name) + ".";
    if (loss.notLoaded) {
        return name + ": not loaded in full, so its table may lack rules that the file holds." + backup;
    }
    const size_t count = loss.lines.size();
    std::string text = name + ": " + std::to_string(count) + (count == 1 ? " line" : " lines") +
                       " cannot be read and " + (count == 1 ? "is" : "are") + " not shown (" +
                       (count == 1 ? "line " : "lines ");
    for (size_t i = 0; i < count && i < kNumbersShown; ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(loss.lines[i].line);
    }
    text += count > kNumbersShown ? ", ...)." : ").";
    text += " Check lists why." + backup;
    return text;
}

}  // namespace

void AddWrongHeaderCauses(RuleFile file, std::string_view bytes, LoadLoss& loss) {
    // The check's findings about the file as a whole and its encoding that concern the first line;
    // those of later lines did not make the header wrong. A Ctrl-Z before the header is the cause
    // itself, and the file that the readers see as empty then is not: its header and rules follow.
    const bool cutBeforeHeader = reports::CtrlZLine(bytes) == 1;
    for (reports::Finding& finding : reports::CheckRuleBytes(file, bytes).findings) {
        const bool wholeFile = finding.kind == reports::FindingKind::File && !(cutBeforeHeader && finding.line == 0);
        if ((finding.line <= 1 && (wholeFile || finding.kind == reports::FindingKind::Encoding)) ||
            (finding.line == 1 && finding.kind == reports::FindingKind::CtrlZ)) {
            loss.headerCauses.push_back(std::move(finding.problem));
        }
    }
}

void AddLinesAfterCtrlZ(std::string_view bytes, LoadLoss& loss) {
    const size_t first = reports::CtrlZLine(bytes);
    if (first == 0) {
        return;
    }
    size_t line = 1;
    size_t at = 0;
    for (; line < first; ++line) {
        at = bytes.find('\n', at) + 1;
    }
    loss.lines.push_back({first, "begins with Ctrl-Z (byte 1A), where reading stops"});
    const std::string after = "after the Ctrl-Z on line " + std::to_string(first) + ", where reading stops";
    for (at = bytes.find('\n', at); at != std::string_view::npos && at + 1 < bytes.size(); at = bytes.find('\n', at)) {
        ++at;
        ++line;
        const size_t end = bytes.find('\n', at);
        const std::string_view text =
            bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // The readers drop every CR that is not part of the line end, so a line of CRs is empty.
        if (text.find_first_not_of('\r') != std::string_view::npos) {
            loss.lines.push_back({line, after});
        }
    }
}

std::string DroppedLinesWarning(const LoadLoss& subject, const LoadLoss& sender) {
    std::string text;
    for (const auto& [file, loss] : {std::pair{RuleFile::Subject, &subject}, std::pair{RuleFile::Sender, &sender}}) {
        if (loss->notLoaded || !loss->lines.empty()) {
            text += (text.empty() ? "" : "\r\n\r\n") + FileParagraph(file, *loss);
        }
    }
    return text;
}

}  // namespace tarvisk::editor
