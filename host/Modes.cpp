/*
 * Gathers the ModeInfo objects into one table, which Modes() hands out as a view, and answers
 * whether a run has any mail to score.
 */
#include "host/Modes.h"

namespace tarvisk::host {

extern const ModeInfo kScoreMode;
extern const ModeInfo kExplainMode;
extern const ModeInfo kStatsMode;
extern const ModeInfo kCheckMode;
extern const ModeInfo kLearnMode;
extern const ModeInfo kImportMode;

namespace {

// Rows are addresses, so this needs no dynamic initialization of its own.
constexpr const ModeInfo* kModes[] = {
    &kScoreMode, &kExplainMode, &kStatsMode, &kCheckMode, &kLearnMode, &kImportMode,
};

}  // namespace

std::span<const ModeInfo* const> Modes() {
    return kModes;
}

std::string NeedsMail(const Options& options) {
    return options.inputs.empty() && !options.HasCommandLineMessage() ? "nothing to score" : "";
}

}  // namespace tarvisk::host
