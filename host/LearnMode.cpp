#include "host/Modes.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/LearnCandidates.h"
#include "host/LearnMailInput.h"
#include "host/LearnMeasure.h"
#include "host/LearnReport.h"
#include "host/LearnSearch.h"
#include "host/LearnValidation.h"
#include "host/OutFolder.h"
#include "rules/LineReader.h"
#include "rules/TextFile.h"
#include "scoring/uCheck.h"
#include "scoring/uCheckings.h"

namespace tarvisk::host {

namespace {

constexpr uint32_t kFoldSeed = 7;
constexpr double kLaterShare = 0.3;  // the later mail held out to see how rules carry forward in time

// Progress on stderr when it is a terminal, at most a few times a second.
class ProgressLine {
  public:
    ProgressLine() : shown_(isatty(STDERR_FILENO) != 0) {}
    ~ProgressLine() { Clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void operator()(const char* stage, size_t done, size_t total) {
        if (!shown_) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(250)) {
            return;
        }
        last_ = now;
        std::fprintf(stderr, "\r\x1b[Ktarvisk-host: %s %zu/%zu", stage, done, total);
        dirty_ = true;
    }

    void Clear() {
        if (dirty_) {
            std::fputs("\r\x1b[K", stderr);
            dirty_ = false;
        }
    }

  private:
    bool shown_;
    bool dirty_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// The rule lines after the header of one file; none when the file is missing. The first line is
// taken for the header whatever it holds, as the plug-in does.
std::vector<std::string> ReadRuleLines(const std::string& path, bool& present) {
    std::vector<std::string> lines;
    present = std::filesystem::is_regular_file(path);
    if (!present) {
        return lines;
    }
    InputFile file(path);
    LineReader reader(file);
    std::string_view line;
    if (reader.Next(line) && line != RulesFileHeader) {
        std::fprintf(stderr, "tarvisk-host: %s: line 1 is not the header; its rules are read all the same\n",
                     path.c_str());
    }
    while (reader.Next(line)) {
        lines.emplace_back(line);
    }
    file.Close();
    return lines;
}

// Only the lines that the readers accept go on: the plug-in ignores the others anyway.
template <class Parse>
std::vector<std::string> Accepted(const std::vector<std::string>& lines, Parse parse) {
    std::vector<std::string> accepted;
    for (const std::string& line : lines) {
        if (parse(line)) {
            accepted.push_back(line);
        }
    }
    return accepted;
}

std::string ProposedLine(const Candidate& candidate, int32_t points) {
    const std::string text = std::to_string(points);
    if (candidate.file == RuleFile::Subject) {
        const TSubjectFormat& r = candidate.subject;
        return FormatSubjectLine(r.Condition, r.Pattern, r.CaseMatters, text);
    }
    const TSenderFormat& r = candidate.sender;
    return FormatSenderLine(r.UserCondition, r.UserPattern, r.DomainCondition, r.DomainPattern, r.CaseMatters, text);
}

int Learn(const Options& options) {
    const auto started = std::chrono::steady_clock::now();
    const int32_t threshold = options.threshold.value_or(SpamScoreLimit);
    ProgressLine progressLine;
    const LearnProgress progress = [&](const char* stage, size_t done, size_t total) {
        progressLine(stage, done, total);
    };

    const std::string rulesFolder = options.rules ? *options.rules + "/" : HostFolder();
    if (options.rules && !std::filesystem::is_directory(*options.rules)) {
        std::fprintf(stderr, "tarvisk-host: --rules %s is not a folder\n", options.rules->c_str());
        return kExitFailure;
    }
    if (const std::string complaint = CheckOutFolder(options.out, options.rules); !complaint.empty()) {
        std::fprintf(stderr, "tarvisk-host: %s\n", complaint.c_str());
        return kExitFailure;
    }

    LearnCorpus corpus;
    std::vector<std::string> skipped;
    ReadLabelledMail(options.spam, true, corpus, skipped);
    const size_t spamRead = corpus.mail.size();
    ReadLabelledMail(options.ham, false, corpus, skipped);
    for (const std::string& skip : skipped) {
        std::fprintf(stderr, "tarvisk-host: skipped %s\n", skip.c_str());
    }
    if (spamRead == 0 || corpus.mail.size() == spamRead) {
        std::fprintf(stderr,
                     "tarvisk-host: nothing to learn from: %zu spam and %zu ham messages read; rules are learned "
                     "from both\n",
                     spamRead, corpus.mail.size() - spamRead);
        return kExitFailure;
    }

    bool subjectPresent = false;
    bool senderPresent = false;
    RuleLines current;
    current.subject = Accepted(ReadRuleLines(rulesFolder + std::string(SubjectRulesFileName), subjectPresent),
                               [](const std::string& line) {
                                   TSubjectFormat r;
                                   return ParseSubjectLine(line, r);
                               });
    current.sender = Accepted(ReadRuleLines(rulesFolder + std::string(SenderRulesFileName), senderPresent),
                              [](const std::string& line) {
                                  TSenderFormat r;
                                  return ParseSenderLine(line, r);
                              });
    const std::vector<TSubjectFormat> subjectRules = SubjectRulesOf(current.subject);
    const std::vector<TSenderFormat> senderRules = SenderRulesOf(current.sender);

    std::printf("Learning from %zu spam and %zu ham messages%s\n", corpus.SpamCount(), corpus.HamCount(),
                skipped.empty() ? "" : (" (" + std::to_string(skipped.size()) + " skipped)").c_str());
    std::printf("Current rules in %s: %zu subject, %zu sender%s\n\n", rulesFolder.empty() ? "." : rulesFolder.c_str(),
                subjectRules.size(), senderRules.size(),
                subjectPresent && senderPresent ? "" : " (a missing rule file counts as no rules)");

    const Measurement before = MeasureRules(corpus, current, threshold, progress);
    progressLine.Clear();
    std::fputs(FormatFalsePositives(
                   "Ham that the current rules score " + std::to_string(threshold) + " or more (false positives):",
                   corpus, before)
                   .c_str(),
               stdout);
    if (!before.rules.empty()) {
        std::printf("\nCurrent rules on this mail:\n%s", FormatRuleHits(before, 0, 0).c_str());
    }

    CandidateLimits limits;
    const CandidateTable table = FindCandidates(corpus, limits, subjectRules, senderRules, progress);
    SearchSettings settings;
    settings.threshold = threshold;
    settings.maxRules = options.maxRules.value_or(settings.maxRules);
    settings.maxHamRate = options.maxHamRate.value_or(settings.maxHamRate);
    const ExistingValues existing = ValuesOf(corpus, subjectRules, senderRules);
    // The settings are chosen in folds by sender domain, unless one domain holds most of one kind of
    // mail; the choice is then judged the other way too, and on later mail, for comparison.
    const auto domainFolds = MakeDomainFolds(corpus, settings.folds);
    const auto messageFolds = MakeFolds(corpus, settings.folds, kFoldSeed);
    const bool byDomain = !Lopsided(corpus, domainFolds);
    const SearchResult result =
        SearchRules(corpus, table, existing, CrossSplits(byDomain ? domainFolds : messageFolds), settings, progress);
    const Outcome otherWay =
        Validate(corpus, table, existing, CrossSplits(byDomain ? messageFolds : domainFolds), result.choice, settings);
    const Outcome later =
        Validate(corpus, table, existing, {LaterMailSplit(corpus, kLaterShare)}, result.choice, settings);

    RuleLines proposed = current;
    for (const ProposedRule& rule : result.rules.subject) {
        proposed.subject.push_back(ProposedLine(table.candidates[rule.candidate], rule.points));
    }
    for (const ProposedRule& rule : result.rules.sender) {
        proposed.sender.push_back(ProposedLine(table.candidates[rule.candidate], rule.points));
    }
    const Measurement after = MeasureRules(corpus, proposed, threshold, progress);
    progressLine.Clear();

    const std::vector<std::string> kept = WriteOutRuleFiles(options.out, proposed.subject, proposed.sender);
    const std::string out = options.out + "/";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const char* chosenIn = byDomain ? "sender domain" : "message";
    std::printf("\n%s", FormatLearnTable({before.outcome, after.outcome, byDomain ? result.validated : otherWay,
                                          byDomain ? otherWay : result.validated, later, settings.folds, kLaterShare,
                                          threshold, byDomain})
                            .c_str());
    if (!result.withinHamLimit) {
        std::printf("  no rule set kept the ham flagged within %.2f%% in folds by %s; these flag the least\n",
                    100 * settings.maxHamRate, chosenIn);
    }
    std::printf(
        "\nProposed rules: %zu subject, %zu sender, from %zu candidates (smoothing %.1f, on ham x%.2f;\n"
        "a message needs a summed weight of %.2f, each subject rule's weight less %.2f; chosen in folds by\n"
        "%s). Hits count the messages a rule added points to on this mail; rules after a walk's stop\n"
        "at %d add none:\n%s",
        result.rules.subject.size(), result.rules.sender.size(), table.candidates.size(), result.choice.model.smoothing,
        result.choice.model.hamSmoothing, result.choice.theta, result.choice.subjectMargin, chosenIn, SpamScoreLimit,
        FormatRuleHits(after, current.subject.size() + 2, current.sender.size() + 2).c_str());
    const std::string falsePositives = FormatFalsePositives(
        "\nHam that the proposed rules score " + std::to_string(threshold) + " or more:", corpus, after);
    std::fputs(falsePositives.c_str(), stdout);
    std::printf("\nWrote %ssubject.rls and %ssender.rls (the current rules first); learning took %.1f s\n", out.c_str(),
                out.c_str(), seconds);
    std::fputs(KeptInWords(kept).c_str(), stdout);
    return skipped.empty() ? kExitOk : kExitFailure;
}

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
    if (options.threshold && *options.threshold <= 0) {
        return "--threshold for --learn must be above 0";
    }
    return "";
}

}  // namespace

extern const ModeInfo kLearnMode{
    "--learn",
    "--learn --spam PATH... --ham PATH... --out DIR [--rules DIR] [--threshold N] [--max-rules N]",
    "measure the rules on mail sorted into spam and ham, propose rules learned\n"
    "from it, and write the current rules and the proposed ones to --out DIR",
    CheckOptions,
    Learn,
};

}  // namespace tarvisk::host
