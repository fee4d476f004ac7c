// What the Learn and Statistics windows show of their work off the window's thread: Run and Cancel
// enabled by turns, the progress bar, and a status line that follows the work and says how it ended.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "editor/BackgroundWork.h"
#include "editor/Controls.h"

namespace tarvisk::editor {

struct WorkControls {
    Button& run;
    Button& cancel;
    ProgressBar& progress;
    EditBox& status;
};

// The words a window ends its work with when it did not end done.
struct WorkEndTexts {
    std::string_view cancelled;  // the whole status: "Cancelled; nothing was counted."
    std::string_view failed;     // before the error: "Scoring failed: "
};

// Shows that the work has just started: Run disabled, Cancel enabled, the bar with no end known yet,
// and status.
void ShowWorkStarted(const WorkControls& controls, std::string_view status);

// One tick of the window's timer. While the work runs: its progress on the bar and, in the words of
// progressText, on the status line. Once it has ended: Run enabled again and Cancel not; a cancel or
// a failure told in texts' words with the bar empty, or else the bar full and done called to show
// what the work made. False once no work runs, which stops the timer.
bool TickWork(BackgroundWork& work,
              const WorkControls& controls,
              const std::function<std::string(const WorkState&)>& progressText,
              const WorkEndTexts& texts,
              const std::function<void()>& done);

}  // namespace tarvisk::editor
