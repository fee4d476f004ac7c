// --import: rules from Thunderbird filters, SpamAssassin user_prefs and Sieve scripts, written as the
// two rule files of --out DIR after the rules of --rules DIR (when given), with a summary of what was
// converted and what was not.
#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "host/Modes.h"
#include "host/OutFolder.h"
#include "host/RulesFolder.h"
#include "importers/Import.h"
#include "importers/ImportedRuleLines.h"
#include "reports/ReportText.h"
#include "reports/RuleCheck.h"
#include "reports/RuleWords.h"
#include "rules/RuleFormat.h"
#include "rules/TextFile.h"

namespace tarvisk::host {

namespace {

// The summary in UTF-8 with LF line ends, for the terminal.
std::string ForTerminal(const std::string& summary) {
    // A summary that ends in CR LF gives no extra empty line: "a\r\nb" and "a\r\nb\r\n" both come
    // out as "a\nb\n", and an empty summary gives empty text.
    std::string text;
    for (size_t start = 0; start < summary.size();) {
        // Without a further CR LF, find gives npos and min cuts it to the end of the text; start
        // then moves past the size, which ends the loop.
        const size_t end = std::min(summary.find("\r\n", start), summary.size());
        text += reports::Shown(summary.substr(start, end - start)) + "\n";
        start = end + 2;
    }
    return text;
}

int Import(const Options& options) {
    // The folders are checked before any rule or input is read, so a complaint here leaves nothing
    // half done.
    if (const std::string complaint = CheckFolders(options.out, options.rules); !complaint.empty()) {
        std::fprintf(stderr, "tarvisk-host: %s\n", complaint.c_str());
        return kExitFailure;
    }
    importers::ImportedRuleLines lines;
    if (options.rules) {
        // Not const, so that the loops below can move the lines out; current is not used after
        // them.
        CurrentRules current = ReadCurrentRules(RulesFolder(options));
        for (std::string& line : current.lines.subject) {
            lines.AddExistingSubject(std::move(line));
        }
        for (std::string& line : current.lines.sender) {
            lines.AddExistingSender(std::move(line));
        }
    }
    // Taken after the existing rules went in and before any input is read: whatever the lists grow
    // by from here on counts as imported.
    const size_t existingSubject = lines.Subject().size();
    const size_t existingSender = lines.Sender().size();
    bool allRead = true;
    size_t allowRules = 0;
    for (const std::string& input : options.inputs) {
        // Read as it comes: only the rules made are held, never the whole file.
        importers::ImportedSource imported;
        // An input that throws is reported and passed over, and the rest are still read; allRead
        // remembers it for the exit code. Close stands inside the try, so a std::system_error from
        // it is handled like a failed read.
        try {
            InputFile file(input);
            imported = importers::ImportSource(file, lines);
            file.Close();
        } catch (const std::system_error& error) {
            std::fprintf(stderr, "tarvisk-host: %s\n", error.what());
            allRead = false;
            continue;
        } catch (const importers::ImportError& error) {
            std::fprintf(stderr, "tarvisk-host: %s: %s; nothing of it is imported\n", input.c_str(), error.what());
            allRead = false;
            continue;
        }
        // An input whose format was not recognized gets no summary, and its result is never looked
        // at.
        if (!imported.format) {
            std::fprintf(stderr, "tarvisk-host: %s: not %s\n", input.c_str(),
                         std::string(importers::kImportFormatsInWords).c_str());
            allRead = false;
            continue;
        }
        const importers::ImportResult& result = imported.result;
        // Summed over the inputs, so that the caution about allow rules comes once, after the last
        // summary.
        allowRules += result.allowRules;
        std::fputs(ForTerminal(importers::ImportSummary(input, *imported.format, result)).c_str(), stdout);
    }
    std::fputs(ForTerminal(importers::AllowRulesCaution(allowRules)).c_str(), stdout);
    // Rules from --rules alone are not enough to write: unless at least one list grew, the run
    // ends here as a failure.
    if (lines.Subject().size() == existingSubject && lines.Sender().size() == existingSender) {
        std::fprintf(stderr, "tarvisk-host: no rule converted; nothing written to %s\n", options.out.c_str());
        return kExitFailure;
    }
    const RuleFilesWritten written = WriteOutRuleFiles(options.out, lines.Subject(), lines.Sender());
    std::fputs(KeptInWords(written.kept).c_str(), stdout);
    if (written.written) {
        // With 12 rules of which 9 existed, the path is followed by "(12 rules, 3 imported)".
        const auto counts = [](const std::string& path, size_t rules, size_t existing) {
            return path + " (" + reports::Counted(rules, "rule", "rules") + ", " + std::to_string(rules - existing) +
                   " imported)";
        };
        std::printf("Wrote %s and %s\n", counts(written.subject, lines.Subject().size(), existingSubject).c_str(),
                    counts(written.sender, lines.Sender().size(), existingSender).c_str());
    }
    if (!written.error.empty()) {
        // Standard output may be buffered; flushing it keeps the error after the summaries when
        // both go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "tarvisk-host: %s\n", written.error.c_str());
        return kExitFailure;
    }
    // One input that failed makes the run a failure even though the rules of the others have been
    // written.
    return allRead ? kExitOk : kExitFailure;
}

// Gives the first complaint that applies, or an empty string when the options will do.
std::string CheckOptions(const Options& options) {
    if (options.HasCommandLineMessage()) {
        return "--import reads rule files of other mail tools, not mail";
    }
    if (options.inputs.empty()) {
        return "--import needs at least one FILE";
    }
    if (options.out.empty()) {
        return "--import needs --out DIR";
    }
    return "";
}

}  // namespace

// A const object at namespace scope has internal linkage by default; extern lets other files refer
// to this one. The fields are filled by position, so the three texts could be swapped without a
// compile error.
extern const ModeInfo kImportMode{
    "--import",
    "--import FILE... --out DIR [--rules DIR]",
    "convert Thunderbird filters (msgFilterRules.dat), SpamAssassin user_prefs and "
    "Sieve scripts into rules; write them to --out DIR after the rules of --rules DIR",
    CheckOptions,
    Import,
};

}  // namespace tarvisk::host
