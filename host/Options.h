// What one run of tarvisk-host was asked to do, as read from its command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk::host {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // something could not be done, read or written
inline constexpr int kExitUsage = 2;    // the command line makes no sense

struct ModeInfo;

struct Options {
    const ModeInfo* mode = nullptr;  // the plain scoring mode when no mode option was given
    bool csv = false;
    std::string plugin;  // empty: Tarvisk.TBP beside this program
    std::optional<int32_t> threshold;
    std::optional<std::string> subject;  // UTF-8, as typed
    std::optional<std::string> sender;
    // The folder of the rules that --explain, --stats and --check score with instead of the plug-in,
    // and the current rules of --learn; none: beside this program.
    std::optional<std::string> rules;
    std::vector<std::string> inputs;

    // --learn: the labelled mail, where the proposal goes and the search's limits.
    enum class Label { None, Spam, Ham };
    Label labelling = Label::None;  // where the inputs that follow go, after --spam or --ham
    std::vector<std::string> spam;
    std::vector<std::string> ham;
    std::string out;
    std::optional<size_t> maxRules;
    std::optional<double> maxHamRate;  // a share, from 0 to 1
    std::string foldsOut;              // where --learn writes its folds by sender domain; empty: nowhere
    std::string plot;  // where --learn and --stats write their chart as SVG; empty: nowhere

    // Whether the command line itself holds a message to score.
    bool HasCommandLineMessage() const { return subject.has_value() || sender.has_value(); }
};

}  // namespace tarvisk::host
