/*
 * Keeps the buttons, bar and status line of a window in step with one BackgroundWork:
 * ShowWorkStarted sets them at the start, and TickWork follows the work from the window's timer
 * until it ends.
 */
#include "editor/WindowWork.h"

namespace tarvisk::editor {

void ShowWorkStarted(const WorkControls& controls, std::string_view status) {
    controls.run.SetEnabled(false);
    controls.cancel.SetEnabled(true);
    controls.progress.SetProgress(0, 0);
    controls.status.SetText(status);
}

bool TickWork(BackgroundWork& work,
              const WorkControls& controls,
              const std::function<std::string(const WorkState&)>& progressText,
              const WorkEndTexts& texts,
              const std::function<void()>& done) {
    const WorkState state = work.State();
    if (!state.running) {
        return false;
    }
    // The state above is read before Finish is called, so the tick on which Finish answers true
    // still gets past the running check and shows the ending.
    if (!work.Finish()) {
        controls.progress.SetProgress(state.done, state.total);
        controls.status.SetText(progressText(state));
        return true;
    }
    controls.run.SetEnabled(true);
    controls.cancel.SetEnabled(false);
    if (work.WasCancelled()) {
        controls.progress.SetProgress(0, 1);
        controls.status.SetText(texts.cancelled);
    } else if (!work.Error().empty()) {
        controls.progress.SetProgress(0, 1);
        controls.status.SetText(std::string(texts.failed) + work.Error());
    } else {
        controls.progress.SetProgress(1, 1);
        // Comes last, with Run already enabled again, so an exception from done does not leave the
        // buttons stuck.
        done();
    }
    return false;
}

}  // namespace tarvisk::editor
