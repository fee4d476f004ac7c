// --learn: rules learned from mail sorted into spam and ham, measured beside the current rules and
// written after them as the two rule files of --out DIR.
#include "host/Modes.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/LearnMailInput.h"
#include "host/OutFolder.h"
#include "host/Progress.h"
#include "host/RulesFolder.h"
#include "learn/Learn.h"
#include "learn/LearnChart.h"
#include "learn/LearnReport.h"
#include "reports/ChartSvg.h"
#include "reports/ReportText.h"
#include "rules/Cp1252.h"
#include "rules/RuleFileReader.h"
#include "scoring/uCheck.h"

namespace tarvisk::host {

using learn::LearnCorpus;
using learn::LearnProgress;
using learn::LearnResult;
using learn::SearchSettings;

namespace {

// What the proposal carries over of the current lines that the readers reject: "; 11 subject lines
// that the readers reject are carried over as they stand", or nothing when there are none.
std::string CarriedInWords(const RuleLines& rejected) {
    // Counts both files together, because the total also decides between "is carried over as it
    // stands" and "are carried over as they stand" at the end.
    const size_t lines = rejected.subject.size() + rejected.sender.size();
    if (lines == 0) {
        return "";
    }
    std::string words = "; ";
    if (!rejected.subject.empty()) {
        words += reports::Counted(rejected.subject.size(), "subject line", "subject lines");
    }
    if (!rejected.sender.empty()) {
        // " and " is needed only after a subject part: 2 subject lines and 1 sender line give "; 2
        // subject lines and 1 sender line that the readers reject are carried over as they stand".
        words += (rejected.subject.empty() ? "" : " and ") +
                 reports::Counted(rejected.sender.size(), "sender line", "sender lines");
    }
    return words + (lines == 1 ? " that the readers reject is carried over as it stands"
                               : " that the readers reject are carried over as they stand");
}

// Runs in a fixed order: check every output, read the current rules, read the mail, learn, write
// the files, then print the report. Up to the learning a problem with the outputs or the amount of
// mail ends the run at once; after it, write errors are gathered and told last.
int Learn(const Options& options) {
    const auto started = std::chrono::steady_clock::now();
    const std::string rulesFolder = RulesFolder(options);
    if (const std::string complaint = CheckFolders(options.out, options.rules); !complaint.empty()) {
        std::fprintf(stderr, "tarvisk-host: %s\n", complaint.c_str());
        return kExitFailure;
    }
    // The output files are optional, and an empty path means the option was not given. They are
    // checked here, before the slow work, so that a bad path does not surface only after the
    // learning.
    for (const auto& [option, path] : {std::pair("--folds", &options.foldsOut), std::pair("--plot", &options.plot)}) {
        if (const std::string complaint = path->empty() ? "" : CheckOutputFile(option, *path); !complaint.empty()) {
            std::fprintf(stderr, "tarvisk-host: %s\n", complaint.c_str());
            return kExitFailure;
        }
    }
    const CurrentRules current = ReadCurrentRules(rulesFolder);

    LearnCorpus corpus;
    std::vector<std::string> skipped;
    // Spam must be read before ham: both calls append to the same corpus, and its size between
    // them is the number of spam messages. If it holds 300 messages now and 1000 after the ham,
    // 700 are ham.
    ReadLabelledMail(options.spam, true, corpus, skipped);
    const size_t spamRead = corpus.mail.size();
    ReadLabelledMail(options.ham, false, corpus, skipped);
    // Told before the check below, so that a run that stops for lack of mail has already shown
    // which inputs were passed over.
    for (const std::string& skip : skipped) {
        std::fprintf(stderr, "tarvisk-host: skipped %s\n", skip.c_str());
    }
    // CheckOptions only makes sure that paths were given; they may still hold no message. One kind
    // alone is not enough to learn from.
    if (spamRead == 0 || corpus.mail.size() == spamRead) {
        std::fprintf(stderr,
                     "tarvisk-host: nothing to learn from: %zu spam and %zu ham messages read; rules are learned "
                     "from both\n",
                     spamRead, corpus.mail.size() - spamRead);
        return kExitFailure;
    }

    SearchSettings settings;
    // Without --threshold the scoring code's own SpamScoreLimit is used, not the default in
    // SearchSettings. The two settings below do fall back to the defaults they already hold.
    settings.threshold = options.threshold.value_or(SpamScoreLimit);
    settings.maxRules = options.maxRules.value_or(settings.maxRules);
    settings.maxHamRate = options.maxHamRate.value_or(settings.maxHamRate);

    ProgressLine progressLine(std::chrono::milliseconds(0));
    // Captures progressLine by reference, so it must not be called after this function returns.
    // The text is put together only when a new line is due, which keeps frequent calls cheap.
    const LearnProgress progress = [&](const char* stage, size_t done, size_t total) {
        if (progressLine.Due()) {
            progressLine.Show("tarvisk-host: " + std::string(stage) + " " + std::to_string(done) + "/" +
                              std::to_string(total));
        }
    };
    const LearnResult result = learn::LearnRules(corpus, current.lines, settings, progress);
    // The progress line has to go before anything else is printed, or its remains could mix with
    // the report.
    progressLine.Clear();
    // What is written goes out first; the report is printed whether or not it could be.
    std::vector<std::string> errors;
    // A failed write is kept in errors instead of ending the run, so the chart, the rule files and
    // the report still follow. The folds are converted from Windows-1252, the encoding of the
    // subjects and senders in the corpus; the chart below is written as it is returned.
    if (!options.foldsOut.empty()) {
        if (std::string error =
                WriteOutputFile(options.foldsOut, FromWindows1252(learn::FormatFolds(corpus, result.folds)));
            !error.empty()) {
            errors.push_back(std::move(error));
        }
    }
    if (!options.plot.empty()) {
        if (std::string error =
                WriteOutputFile(options.plot, reports::ChartSvg(learn::LearnChart(corpus, result, settings)));
            !error.empty()) {
            errors.push_back(std::move(error));
        }
    }
    // Written even if the folds or the chart failed. The proposed lines already begin with the
    // current rules, so nothing is put in front of them here.
    const RuleFilesWritten written = WriteOutRuleFiles(options.out, result.proposed.subject, result.proposed.sender);
    if (!written.error.empty()) {
        errors.push_back(written.error);
    }
    // Covers checking, reading, learning and writing, but not the printing below.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("Learning from %zu spam and %zu ham messages%s\n", corpus.SpamCount(), corpus.HamCount(),
                skipped.empty() ? "" : (" (" + std::to_string(skipped.size()) + " skipped)").c_str());
    // An empty rules folder is shown as ".". The strings whose c_str() is passed are temporaries
    // that live until the printf is done, so the pointers must not be kept beyond it.
    std::printf("%s%s%s\n\n", learn::FormatCurrentRules(rulesFolder.empty() ? "." : rulesFolder, result).c_str(),
                CarriedInWords(result.rejected).c_str(),
                current.subjectPresent && current.senderPresent ? "" : " (a missing rule file counts as no rules)");
    // fputs rather than printf, because the report is built from data and a percent sign in it
    // must not be taken for a format.
    std::fputs(learn::FormatLearnResult(corpus, result, settings).c_str(), stdout);
    if (written.written) {
        std::printf("\nWrote %s and %s (the current rules first); learning took %.1f s\n", written.subject.c_str(),
                    written.sender.c_str(), seconds);
    } else {
        std::printf("\nNo rule file written; learning took %.1f s\n", seconds);
    }
    std::fputs(KeptInWords(written.kept).c_str(), stdout);
    // Brings the whole report out before the errors, which go to standard error and would
    // otherwise overtake it.
    std::fflush(stdout);
    for (const std::string& error : errors) {
        std::fprintf(stderr, "tarvisk-host: %s\n", error.c_str());
    }
    // A single skipped message or input makes the exit code a failure, even when the rule files
    // were written; a calling script cannot take failure to mean that there is no output.
    return skipped.empty() && errors.empty() ? kExitOk : kExitFailure;
}

// Returns the first complaint, or an empty string when the run may start. Learn relies on it for a
// non-empty --out and a threshold above 0.
std::string CheckOptions(const Options& options) {
    if (!options.inputs.empty() || options.HasCommandLineMessage()) {
        return "--learn reads the mail after --spam and --ham";
    }
    if (options.spam.empty() || options.ham.empty()) {
        return "--learn needs mail after both --spam and --ham";
    }
    if (options.out.empty()) {
        return "--learn needs --out DIR";
    }
    // Only a threshold that was given is tested: 0 and -5 are refused, while an absent one passes
    // and is filled in by Learn.
    if (options.threshold && *options.threshold <= 0) {
        return "--threshold for --learn must be above 0";
    }
    return "";
}

}  // namespace

// The usage text and the checks in CheckOptions are kept apart, so a change to which options are
// required has to be made in both.
extern const ModeInfo kLearnMode{
    "--learn",
    "--learn --spam PATH... --ham PATH... --out DIR [--rules DIR] [--threshold N] [--max-rules N] "
    "[--max-ham-rate PCT] [--folds FILE] [--plot FILE]",
    "measure the rules on mail sorted into spam and ham, propose rules learned from it, and write the "
    "current rules and the proposed ones to --out DIR",
    CheckOptions,
    Learn,
};

}  // namespace tarvisk::host
