// tarvisk-host: stands in for the mail client. Loads a Tarvisk plug-in by path, serves each
// message's subject and sender through the client's field callback, and prints the scores.
//
//   tarvisk-host [--plugin FILE] [--threshold N] [--explain | --stats [--csv]] INPUT...
//   tarvisk-host [--plugin FILE] [--threshold N] [--explain | --stats [--csv]] --subject TEXT --sender TEXT
//   tarvisk-host --check
//
// INPUT is an .eml file, an mbox file or a Maildir folder. The plug-in reads its rules beside this
// program, so run the copy in a client folder that holds subject.rls and sender.rls.
//
// Every mode that scores mail scores each message once through the loaded plug-in, as a plain run
// does, so Tarvisk.log gets the same lines. --explain and --stats also run the plug-in's scorers
// in this process, with an observer and without log or dialogs, and check that both totals agree.
#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "host/Cp1252.h"
#include "host/Explain.h"
#include "host/HitStats.h"
#include "host/MailReader.h"
#include "platform/Platform.h"
#include "host/PluginLibrary.h"
#include "host/RuleCheck.h"
#include "host/RuleWords.h"
#include "scoring/uCheck.h"
#include "scoring/uCheckings.h"

namespace tarvisk::host {

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;
constexpr size_t kSenderColumn = 44;

enum class Mode { Score, Explain, Stats, Check };

struct Options {
    Mode mode = Mode::Score;
    bool csv = false;
    std::string plugin;
    std::optional<int32_t> threshold;
    std::optional<std::string> subject;
    std::optional<std::string> sender;
    std::vector<std::string> inputs;
};

// The messages being scored; the callback finds a message by its handle, its index plus one.
const std::vector<MailMessage>* gMessages = nullptr;

int32_t TARVISK_HOST_CALL ServeField(uint32_t message, int32_t fieldId, char* buffer, int32_t size) {
    if (gMessages == nullptr || message == 0 || message > gMessages->size()) {
        return 0;
    }
    const MailMessage& m = (*gMessages)[message - 1];
    const std::string* text = fieldId == kSubjectFieldId ? &m.subject : fieldId == kSenderFieldId ? &m.sender : nullptr;
    if (text == nullptr) {
        return 0;
    }
    const auto length = static_cast<int32_t>(std::min<size_t>(text->size(), INT32_MAX));
    if (buffer == nullptr) {
        return length;
    }
    const int32_t n = std::max(0, std::min(size, length));
    std::memcpy(buffer, text->data(), static_cast<size_t>(n));
    return n;
}

void Usage(FILE* to) {
    std::fputs(
        "usage: tarvisk-host [OPTIONS] INPUT...\n"
        "       tarvisk-host [OPTIONS] --subject TEXT --sender TEXT\n"
        "       tarvisk-host --check\n"
        "Scores mail through a Tarvisk plug-in. INPUT is an .eml file, an mbox file or a Maildir folder.\n"
        "  --plugin FILE    the plug-in library (default: Tarvisk.TBP beside this program)\n"
        "  --threshold N    mark and count the messages scoring N or more\n"
        "  --explain        show every rule that added points to each message, and where scoring stopped\n"
        "  --stats          per rule, how many messages it added points to and how many of those\n"
        "                   reached the threshold (default 100); --csv writes the same as CSV\n"
        "  --check          report every line of the rule files that is ignored or can never add points;\n"
        "                   exit status 1 when there is one\n"
        "The plug-in reads subject.rls and sender.rls beside this program and logs to Tarvisk.log there.\n",
        to);
}

bool ParseInt(const std::string& text, int32_t& value) {
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(parsed);
    return true;
}

// Fills options from the command line; false (after saying why) when it does not make sense.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            std::exit(0);
        } else if (arg == "--explain" || arg == "--stats" || arg == "--check") {
            const Mode mode = arg == "--explain" ? Mode::Explain : arg == "--stats" ? Mode::Stats : Mode::Check;
            if (options.mode != Mode::Score && options.mode != mode) {
                std::fputs("tarvisk-host: --explain, --stats and --check go one at a time\n", stderr);
                return false;
            }
            options.mode = mode;
        } else if (arg == "--csv") {
            options.csv = true;
        } else if (arg == "--plugin" || arg == "--threshold" || arg == "--subject" || arg == "--sender") {
            if (!hasValue) {
                std::fprintf(stderr, "tarvisk-host: %s needs a value\n", arg.c_str());
                return false;
            }
            const std::string value = argv[++i];
            if (arg == "--plugin") {
                options.plugin = value;
            } else if (arg == "--subject") {
                options.subject = value;
            } else if (arg == "--sender") {
                options.sender = value;
            } else {
                int32_t threshold = 0;
                if (!ParseInt(value, threshold)) {
                    std::fprintf(stderr, "tarvisk-host: --threshold needs a whole number, not \"%s\"\n", value.c_str());
                    return false;
                }
                options.threshold = threshold;
            }
        } else if (arg.starts_with("--")) {
            std::fprintf(stderr, "tarvisk-host: unknown option %s\n", arg.c_str());
            return false;
        } else {
            options.inputs.push_back(arg);
        }
    }
    if (options.csv && options.mode != Mode::Stats) {
        std::fputs("tarvisk-host: --csv goes with --stats\n", stderr);
        return false;
    }
    if (options.mode == Mode::Check) {
        if (!options.inputs.empty() || options.subject || options.sender) {
            std::fputs("tarvisk-host: --check reads the rule files only, not mail\n", stderr);
            return false;
        }
        return true;
    }
    if (options.inputs.empty() && !options.subject && !options.sender) {
        std::fputs("tarvisk-host: nothing to score\n", stderr);
        return false;
    }
    return true;
}

void PrintRow(const std::string& mark,
              const std::string& score,
              const std::string& sender,
              const std::string& subject) {
    std::string line = mark;
    line.append(score.size() < 6 ? 6 - score.size() : 0, ' ').append(score).append("  ").append(sender);
    const auto width = static_cast<size_t>(g_utf8_strlen(sender.c_str(), -1));
    line.append(width < kSenderColumn ? kSenderColumn - width : 1, ' ').append(subject);
    std::puts(line.c_str());
}

// Both rule files beside this program, as the plug-in finds them.
int Check() {
    const std::string folder = HostFolder();
    const std::vector<FileCheck> checks = {CheckRuleFile(RuleFile::Subject, folder),
                                           CheckRuleFile(RuleFile::Sender, folder)};
    std::fputs(FormatCheck(checks).c_str(), stdout);
    const bool clean =
        std::all_of(checks.begin(), checks.end(), [](const FileCheck& check) { return check.findings.empty(); });
    return clean ? 0 : kExitError;
}

// Tells about a message whose explanation came to another total than the plug-in's score, which
// only a rule file that changed in between can bring about.
bool Agrees(size_t number, int32_t score, const Explanation& explanation) {
    if (score == explanation.total) {
        return true;
    }
    std::fflush(stdout);
    std::fprintf(stderr,
                 "tarvisk-host: message %zu: the plug-in scored %d, the explanation %d; did a rule file change?\n",
                 number, score, explanation.total);
    return false;
}

int Run(const Options& options) {
    if (options.mode == Mode::Check) {
        return Check();
    }
    std::vector<MailMessage> messages;
    MailReading reading;
    InitializeMail();
    for (const std::string& input : options.inputs) {
        ReadMail(input, reading);
    }
    messages = std::move(reading.messages);
    if (options.subject || options.sender) {
        messages.push_back(
            {"command line", ToWindows1252(options.subject.value_or("")), ToWindows1252(options.sender.value_or(""))});
    }
    for (const std::string& skipped : reading.skipped) {
        std::fprintf(stderr, "tarvisk-host: skipped %s\n", skipped.c_str());
    }

    std::string pluginPath = options.plugin;
    if (pluginPath.empty()) {
        const std::string self = platform::ExecutablePath();
        pluginPath = self.substr(0, self.rfind(platform::kPathSeparator) + 1) + "Tarvisk.TBP";
    }
    const PluginLibrary plugin(pluginPath);
    if (!options.csv) {
        std::printf("%s %s (%s)\n", plugin.Name().c_str(), plugin.Version().c_str(), pluginPath.c_str());
    }

    const std::string folder = HostFolder();
    std::optional<HitStats> stats;
    if (options.mode == Mode::Stats) {
        stats.emplace(folder, options.threshold.value_or(SpamScoreLimit));
    }
    const std::string markColumn = options.threshold ? "  " : "";
    if (options.mode == Mode::Score) {
        PrintRow(markColumn, "score", "sender", "subject");
    }
    gMessages = &messages;
    size_t marked = 0;
    bool agreed = true;
    for (size_t i = 0; i < messages.size(); ++i) {
        const MailMessage& message = messages[i];
        std::fflush(stdout);  // the plug-in's warnings go to standard error between the rows
        const int32_t score = plugin.GetSpamScore(static_cast<uint32_t>(i + 1), ServeField);
        const bool atThreshold = options.threshold && score >= *options.threshold;
        marked += atThreshold ? 1 : 0;
        if (options.mode == Mode::Score) {
            PrintRow(options.threshold ? (atThreshold ? "* " : "  ") : "", std::to_string(score), Shown(message.sender),
                     Shown(message.subject));
            continue;
        }
        const Explanation explanation = ExplainMessage(folder, message.subject, message.sender);
        agreed = Agrees(i + 1, score, explanation) && agreed;
        if (stats) {
            stats->Count(explanation, score);
        } else {
            std::printf("\n%s", FormatExplanation(i + 1, message.origin, message.subject, message.sender, explanation,
                                                  options.threshold)
                                    .c_str());
        }
    }
    gMessages = nullptr;

    if (stats) {
        std::fputs((options.csv ? FormatStatsCsv(*stats) : FormatStatsTable(*stats)).c_str(), stdout);
        return agreed ? 0 : kExitError;
    }
    std::string summary =
        std::to_string(messages.size()) + (messages.size() == 1 ? " message" : " messages") + " scored";
    if (!reading.skipped.empty()) {
        summary += ", " + std::to_string(reading.skipped.size()) + " skipped";
    }
    if (options.threshold) {
        summary += "; " + std::to_string(marked) + " at or above " + std::to_string(*options.threshold);
    }
    if (options.mode == Mode::Explain) {
        summary.insert(0, "\n");
    }
    std::puts(summary.c_str());
    return agreed ? 0 : kExitError;
}

}  // namespace

}  // namespace tarvisk::host

int main(int argc, char** argv) {
    tarvisk::host::Options options;
    if (!tarvisk::host::ParseOptions(argc, argv, options)) {
        tarvisk::host::Usage(stderr);
        return tarvisk::host::kExitUsage;
    }
    try {
        return tarvisk::host::Run(options);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "tarvisk-host: %s\n", error.what());
        return tarvisk::host::kExitError;
    }
}
