// Progress of a long run on standard error, only when that is a terminal: one line redrawn in place
// at most a few times a second, taken away before other words go to standard error.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tarvisk::host {

// The line itself, for any run that tells its progress.
class ProgressLine {
  public:
    // Shows nothing before firstAfter has passed, so that short runs show none.
    explicit ProgressLine(std::chrono::milliseconds firstAfter);
    ~ProgressLine() { Clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Whether a text would be shown now; the caller makes its text only then and shows it.
    bool Due();
    void Show(const std::string& text);

    // Takes the line away, before other words go to standard error or at the end.
    void Clear();

  private:
    using Clock = std::chrono::steady_clock;
    bool shown_;  // whether standard error is a terminal
    bool drawn_ = false;
    Clock::time_point next_;
};

// The scoring modes' progress: messages done, their rate and the current input.
class Progress {
  public:
    Progress();

    // One more message done, from origin.
    void Done(const std::string& origin);

    void Clear() { line_.Clear(); }

  private:
    ProgressLine line_;
    size_t done_ = 0;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace tarvisk::host
