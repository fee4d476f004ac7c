/*
 * Turns the program's arguments into a CommandLine and builds the --help text, both from the same
 * two sources: the modes listed by Modes() and the table kOptions. Parsing goes through the
 * arguments once, and each option found in the table writes its own value into Options through its
 * apply function. Which options suit the mode is judged only after that pass, since the mode may
 * come last on the line. The mode's own checkOptions has the final word, and the first complaint
 * met ends the parsing.
 */
#include "host/CommandLine.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "host/Modes.h"
#include "reports/OptionValues.h"
#include "reports/ReportText.h"

namespace tarvisk::host {

namespace {

// An option other than a mode: its value's name (empty when it takes none), its help, the mode it
// belongs to (empty for every mode), and what it does to the options (a complaint, or empty).
struct OptionInfo {
    std::string_view name;
    std::string_view valueName;
    std::string_view help;
    // A span does not own its elements, so the lists it points to must live as long as kOptions;
    // that is why they are arrays at namespace scope.
    std::span<const std::string_view> onlyWithModes;
    // A plain function pointer, so a lambda in the table cannot capture anything. An option
    // without a value is handed an empty string, and a complaint that is not empty ends the
    // parsing as a usage error.
    std::string (*apply)(Options& options, const std::string& value);
};

// An option that stores its value, as it is, in a member of Options.
template <auto member>
std::string Store(Options& options, const std::string& value) {
    options.*member = value;
    return {};
}

// An option without a value that turns a member of Options on.
template <auto member>
std::string Set(Options& options, const std::string&) {
    options.*member = true;
    return {};
}

// These names are compared with ModeInfo::option as text. A mode whose option is renamed must be
// renamed here too, or the options listed for it will be refused.
constexpr std::string_view kStatsOnly[] = {"--stats"};
constexpr std::string_view kLearnOnly[] = {"--learn"};
constexpr std::string_view kRulesModes[] = {"--explain", "--stats", "--check", "--learn", "--import"};
constexpr std::string_view kOutModes[] = {"--learn", "--import"};
constexpr std::string_view kPlotModes[] = {"--learn", "--stats"};

// --help shows the options in this order. FindOption returns the first match, so a second entry of
// the same name would never be reached.
const OptionInfo kOptions[] = {
    {"--plugin", "FILE", "the plug-in library (default: Tarvisk.TBP beside this program)", {}, Store<&Options::plugin>},
    {"--threshold",
     "N",
     "mark and count the messages scoring N or more",
     {},
     [](Options& o, const std::string& v) {
         const std::optional<int32_t> threshold = reports::WholeNumberOf(v);
         if (!threshold) {
             return "--threshold needs a whole number, not \"" + v + "\"";
         }
         o.threshold = *threshold;
         // The lambda's returns must all have one type for it to be deduced, hence std::string()
         // here, where Store and Set can return {}.
         return std::string();
     }},
    {"--subject", "TEXT", "score one message with this subject (UTF-8)", {}, Store<&Options::subject>},
    {"--sender", "TEXT", "... and this sender, as \"Name <user@host>\"", {}, Store<&Options::sender>},
    {"--spam", "", "the inputs that follow are spam", kLearnOnly,
     [](Options& o, const std::string&) {
         o.labelling = Options::Label::Spam;
         return std::string();
     }},
    {"--ham", "", "the inputs that follow are ham (not spam)", kLearnOnly,
     [](Options& o, const std::string&) {
         o.labelling = Options::Label::Ham;
         return std::string();
     }},
    {"--out", "DIR", "where --learn and --import write their subject.rls and sender.rls", kOutModes,
     Store<&Options::out>},
    {"--rules", "DIR",
     "score with the rule files in DIR instead of the plug-in, without log or dialogs (--explain, --stats, "
     "--check); the current rules for --learn and --import (default: beside this program)",
     kRulesModes, Store<&Options::rules>},
    {"--max-rules", "N", "the most rule lines --learn writes (default 1000)", kLearnOnly,
     [](Options& o, const std::string& v) {
         const std::optional<int32_t> count = reports::WholeNumberOf(v);
         // The sign is tested before the cast to size_t, which would turn -1 into an enormous
         // limit. 0 is accepted.
         if (!count || *count < 0) {
             return "--max-rules needs a whole number of 0 or more, not \"" + v + "\"";
         }
         o.maxRules = static_cast<size_t>(*count);
         return std::string();
     }},
    {"--max-ham-rate", "PCT",
     "the share of ham that the proposed rules may flag in folds by sender domain (default 0.2)", kLearnOnly,
     [](Options& o, const std::string& v) {
         const std::optional<double> share = reports::FractionOfPercent(v);
         if (!share) {
             return "--max-ham-rate needs a percentage, not \"" + v + "\"";
         }
         o.maxHamRate = *share;
         return std::string();
     }},
    {"--folds", "FILE",
     "write to FILE the fold by sender domain of every message --learn reads, with its kind, subject and "
     "sender (for judging other filters in the same folds)",
     kLearnOnly, Store<&Options::foldsOut>},
    {"--csv", "", "write the statistics as CSV", kStatsOnly, Set<&Options::csv>},
    {"--plot", "FILE",
     "write to FILE, as SVG, the chart of --learn (spam caught against ham flagged at each --max-ham-rate, "
     "the held-out scores) or of --stats (the scores of each input, the rules that hit most)",
     kPlotModes,
     [](Options& o, const std::string& v) {
         // An empty value gets this far from "--plot=" or from an empty argument after --plot.
         if (v.empty()) {
             return std::string("--plot needs a file name");
         }
         o.plot = v;
         return std::string();
     }},
};

// The name must match in full, without any "=value"; abbreviations are not recognised. Null means
// that there is no such option.
const OptionInfo* FindOption(std::string_view name) {
    for (const OptionInfo& option : kOptions) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

const ModeInfo* FindMode(std::string_view option) {
    for (const ModeInfo* mode : Modes()) {
        // A mode with an empty option cannot be asked for by name; ParseCommandLine can still pick
        // it as the default when it comes first in Modes().
        if (!mode->option.empty() && mode->option == option) {
            return mode;
        }
    }
    return nullptr;
}

// "--explain, --stats and --check".
std::string ModeOptionsInWords() {
    std::vector<std::string_view> names;
    for (const ModeInfo* mode : Modes()) {
        if (!mode->option.empty()) {
            names.push_back(mode->option);
        }
    }
    std::string words;
    for (size_t i = 0; i < names.size(); ++i) {
        // The separator goes before each name: nothing before the first, " and " before the last,
        // ", " before the others. A single name stands alone, because the test for the first comes
        // first.
        words += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
        words += names[i];
    }
    return words;
}

constexpr size_t kTextWidth = 80;   // the width --help keeps to, a terminal's
constexpr size_t kHelpColumn = 22;  // where the options' help begins

// The words of text as lines of at most kTextWidth bytes, the first after first and the others
// after rest, each ended with a line feed. Blanks and line feeds alike part the words, but never
// inside brackets, so that "[--rules DIR]" stays on one line; a word too long for a line has one of
// its own.
std::string Wrapped(std::string_view text, const std::string& first, const std::string& rest) {
    std::string lines;
    std::string line = first;
    // True while line holds just its prefix. The prefix brings its own spacing, so the first word
    // after it gets no blank.
    bool empty = true;
    for (size_t at = 0; at < text.size();) {
        if (text[at] == ' ' || text[at] == '\n') {
            ++at;
            continue;
        }
        size_t end = at;
        // In "[--rules DIR] INPUT" the depth is 1 at the blank before DIR, which therefore stays
        // in the word; "]" brings it back to 0 and the next blank ends the word. A bracket left
        // open would carry the word on to the end of the text.
        for (int depth = 0; end < text.size() && (depth > 0 || (text[end] != ' ' && text[end] != '\n')); ++end) {
            depth += text[end] == '[' ? 1 : text[end] == ']' ? -1 : 0;
        }
        const std::string_view word = text.substr(at, end - at);
        // The 1 is the blank before the word: a line of 70 bytes still takes a word of 9, making
        // 80, but not one of 10. Testing empty first keeps an overlong word from leaving a line
        // with nothing but its prefix.
        if (!empty && line.size() + 1 + word.size() > kTextWidth) {
            lines += line + "\n";
            line = rest;
            empty = true;
        }
        line += empty ? "" : " ";
        line += word;
        empty = false;
        at = end;
    }
    // The last line is still pending when the loop ends. Text without words gives the first prefix
    // and a line feed.
    return lines + line + "\n";
}

// Builds a fresh CommandLine, so the options read before the mistake do not reach the caller.
CommandLine Error(std::string text) {
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.error = std::move(text);
    return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
    CommandLine line;
    Options& options = line.options;
    // The options met, kept until the mode is known, so that "--csv --stats" is accepted as
    // readily as "--stats --csv".
    std::vector<const OptionInfo*> given;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string arg = arguments[i];
        // An input joins the list of the label in force when it is read: "--spam a --ham b c" puts
        // a in spam, and b and c in ham. A second "--" is an input as well, since optionsEnded is
        // tested first.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            using enum Options::Label;
            (options.labelling == Spam  ? options.spam
             : options.labelling == Ham ? options.ham
                                        : options.inputs)
                .push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Just the first "=" divides: "--subject=a=b" has the name --subject and the value "a=b".
        // Without one, equals is npos and substr takes the whole argument as the name.
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const bool isHelp = name == "--help" || name == "-h";
        const ModeInfo* mode = FindMode(name);
        if ((isHelp || name == "--version" || mode != nullptr) && equals != std::string::npos) {
            return Error(name + " takes no value");
        }
        // Help and version return at once, so later arguments are not looked at, though a mistake
        // before them is still reported. options.mode may be null in what is returned here, unlike
        // after a full parse.
        if (isHelp) {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (name == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
        if (mode != nullptr) {
            // Repeating the same mode is harmless; a second, different one is refused.
            if (options.mode != nullptr && options.mode != mode) {
                return Error(ModeOptionsInWords() + " go one at a time");
            }
            options.mode = mode;
            continue;
        }
        const OptionInfo* option = FindOption(name);
        if (option == nullptr || !name.starts_with("--")) {
            return Error("unknown option " + name);
        }
        std::string value;
        if (option->valueName.empty()) {
            if (equals != std::string::npos) {
                return Error(name + " takes no value");
            }
        } else if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, so "--subject --stats" scores the
            // subject "--stats" and selects no mode. The increment keeps the loop from reading the
            // value again as an argument.
            value = arguments[++i];
        } else {
            return Error(name + " needs a value");
        }
        if (std::string complaint = option->apply(options, value); !complaint.empty()) {
            return Error(complaint);
        }
        given.push_back(option);
    }
    // Must come before the checks below, which use options.mode without testing it. Modes()
    // therefore has to hold at least one mode, and its first is the default.
    if (options.mode == nullptr) {
        options.mode = Modes().front();
    }
    for (const OptionInfo* option : given) {
        const auto& modes = option->onlyWithModes;
        // An empty list suits every mode, so it is passed over rather than searched.
        if (!modes.empty() && std::find(modes.begin(), modes.end(), options.mode->option) == modes.end()) {
            std::string names;
            for (size_t i = 0; i < modes.size(); ++i) {
                // Two modes read "--learn or --import"; with more, commas part all but the last
                // two.
                names += (i == 0 ? "" : i + 1 == modes.size() ? " or " : ", ") + std::string(modes[i]);
            }
            return Error(std::string(option->name) + " goes with " + names);
        }
    }
    // Runs last, so a mode's check can rely on its mode being set and on every option given being
    // one that goes with it.
    if (std::string complaint = options.mode->checkOptions(options); !complaint.empty()) {
        return Error(complaint);
    }
    return line;
}

std::string UsageText() {
    std::string text;
    bool first = true;
    for (const ModeInfo* mode : Modes()) {
        // Each line of a mode's usage is wrapped separately, because Wrapped would treat the line
        // feeds as blanks and run them together. A mode with an empty usage adds nothing.
        for (size_t start = 0, end = 0; start < mode->usage.size(); start = end + 1) {
            // For the last line find gives npos, which min cuts to the size; start then becomes
            // size + 1 and ends the loop.
            end = std::min(mode->usage.find('\n', start), mode->usage.size());
            // "usage: " and the seven blanks that replace it later are equally wide, so the
            // program's name lines up. It ends at column 20, and continuation lines are set 24 in.
            text += Wrapped(mode->usage.substr(start, end - start),
                            std::string(first ? "usage: " : "       ") + "tarvisk-host ", std::string(24, ' '));
            first = false;
        }
    }
    text += Wrapped(
        "Scores mail through a Tarvisk plug-in. INPUT is an .eml file, an mbox file, a Maildir folder, a folder "
        "of .eml files, a named pipe, or - for standard input (an mbox or one message).",
        "", "");
    const auto row = [&text](std::string_view left, std::string_view help) {
        std::string cell = "  " + std::string(left);
        // The 1 added to the size accounts for the blank appended after the gap.
        cell += reports::ColumnGap(cell.size() + 1, kHelpColumn) + " ";  // two blanks at the least
        text += Wrapped(help, cell, std::string(kHelpColumn, ' '));
    };
    for (const ModeInfo* mode : Modes()) {
        if (!mode->option.empty()) {
            row(mode->option, mode->help);
        }
    }
    for (const OptionInfo& option : kOptions) {
        row(std::string(option.name) + (option.valueName.empty() ? "" : " " + std::string(option.valueName)),
            option.help);
    }
    row("-h, --help", "show this text");
    row("--version", "show the program's version");
    text += Wrapped("The plug-in reads subject.rls and sender.rls beside this program and logs to Tarvisk.log there.",
                    "", "");
    text += Wrapped(
        "Exit status: 0 when everything was read and scored, 1 when something was skipped or failed, 2 for a "
        "command line that makes no sense.",
        "", "");
    return text;
}

}  // namespace tarvisk::host
