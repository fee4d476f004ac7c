// Progress of a long run on standard error, only when that is a terminal: messages done, their
// rate and the current input, redrawn in place at most a few times a second.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tarvisk::host {

class Progress {
  public:
    Progress();

    // One more message done, from origin.
    void Done(const std::string& origin);

    // Takes the progress line away, before other words go to standard error or at the end.
    void Clear();

  private:
    using Clock = std::chrono::steady_clock;
    bool shown_;  // whether standard error is a terminal
    bool drawn_ = false;
    size_t done_ = 0;
    Clock::time_point start_;
    Clock::time_point next_;
};

}  // namespace tarvisk::host
