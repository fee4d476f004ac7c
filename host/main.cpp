// tarvisk-host: stands in for the mail client. Loads a Tarvisk plug-in by path, serves each
// message's subject and sender through the client's field callback, and prints the scores.
//
//   tarvisk-host [--plugin FILE] [--threshold N] INPUT...
//   tarvisk-host [--plugin FILE] [--threshold N] --subject TEXT --sender TEXT
//
// INPUT is an .eml file, an mbox file or a Maildir folder. The plug-in reads its rules beside this
// program, so run the copy in a client folder that holds subject.rls and sender.rls.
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

#include "Cp1252.h"
#include "MailReader.h"
#include "Platform.h"
#include "PluginLibrary.h"

namespace tarvisk::host {

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;
constexpr size_t kSenderColumn = 44;

struct Options {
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
        "usage: tarvisk-host [--plugin FILE] [--threshold N] INPUT...\n"
        "       tarvisk-host [--plugin FILE] [--threshold N] --subject TEXT --sender TEXT\n"
        "Scores mail through a Tarvisk plug-in. INPUT is an .eml file, an mbox file or a Maildir folder.\n"
        "  --plugin FILE    the plug-in library (default: Tarvisk.TBP beside this program)\n"
        "  --threshold N    mark and count the messages scoring N or more\n"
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
    if (options.inputs.empty() && !options.subject && !options.sender) {
        std::fputs("tarvisk-host: nothing to score\n", stderr);
        return false;
    }
    return true;
}

// A Windows-1252 text made fit for one line of the terminal.
std::string Shown(const std::string& cp1252) {
    std::string utf8 = FromWindows1252(cp1252);
    std::replace_if(
        utf8.begin(), utf8.end(), [](char c) { return c >= 0 && c < ' '; }, ' ');
    return utf8;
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

int Run(const Options& options) {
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
    std::printf("%s %s (%s)\n", plugin.Name().c_str(), plugin.Version().c_str(), pluginPath.c_str());

    const std::string markColumn = options.threshold ? "  " : "";
    PrintRow(markColumn, "score", "sender", "subject");
    gMessages = &messages;
    size_t marked = 0;
    for (size_t i = 0; i < messages.size(); ++i) {
        std::fflush(stdout);  // the plug-in's warnings go to standard error between the rows
        const int32_t score = plugin.GetSpamScore(static_cast<uint32_t>(i + 1), ServeField);
        const bool atThreshold = options.threshold && score >= *options.threshold;
        marked += atThreshold ? 1 : 0;
        PrintRow(options.threshold ? (atThreshold ? "* " : "  ") : "", std::to_string(score), Shown(messages[i].sender),
                 Shown(messages[i].subject));
    }
    gMessages = nullptr;

    std::string summary =
        std::to_string(messages.size()) + (messages.size() == 1 ? " message" : " messages") + " scored";
    if (!reading.skipped.empty()) {
        summary += ", " + std::to_string(reading.skipped.size()) + " skipped";
    }
    if (options.threshold) {
        summary += "; " + std::to_string(marked) + " at or above " + std::to_string(*options.threshold);
    }
    std::puts(summary.c_str());
    return 0;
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
