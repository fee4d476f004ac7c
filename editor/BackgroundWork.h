// Long work of a window (reading mail, learning rules) on a thread of its own, so that the window
// stays responsive: the window starts it, looks at its progress from a timer, may cancel it, and
// takes its result on its own thread once it has ended. The work never touches the window's
// controls; what it makes is read only after Finish has joined its thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace tarvisk::editor {

// Raised inside the work when the user cancelled it; the work ends by it.
class WorkCancelled final : public std::runtime_error {
  public:
    WorkCancelled() : std::runtime_error("cancelled") {}
};

// What the work tells, and hears, while it runs. Safe to call from any of the work's threads.
class WorkProgress {
  public:
    // The stage in words and how far it has come (total 0 when it is not known).
    void Report(std::string_view stage, size_t done, size_t total);
    // Whether the user asked the work to stop.
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // Raises WorkCancelled when the user asked the work to stop.
    void ThrowIfCancelled() const;

  private:
    friend class BackgroundWork;
    struct State {
        std::string stage;
        size_t done = 0;
        size_t total = 0;
    };

    mutable std::mutex mutex_;
    State state_;
    std::atomic<bool> cancelled_{false};
};

// The state of the work, as the window shows it.
struct WorkState {
    bool running = false;
    std::string stage;
    size_t done = 0;
    size_t total = 0;
};

class BackgroundWork {
  public:
    using Work = std::function<void(WorkProgress& progress)>;

    BackgroundWork() = default;
    // Cancels work that still runs and waits for it to end.
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs work on a new thread; false, and nothing started, while earlier work is still running
    // or not yet finished. An exception that leaves work is kept for Finish.
    bool Start(Work work);
    // Asks the running work to stop; it ends at its next look at the flag.
    void Cancel();
    // The work's stage and progress; running is true from Start until Finish has taken its end.
    WorkState State() const;
    // When the work has ended, joins its thread and answers true, once; what the work made may be
    // read from then on. The error it raised, if any, is in Error(), WasCancelled() tells a cancel.
    bool Finish();
    const std::string& Error() const { return error_; }
    bool WasCancelled() const { return cancelled_; }

  private:
    std::thread thread_;
    WorkProgress progress_;
    std::atomic<bool> ended_{false};
    bool running_ = false;
    std::string error_;
    bool cancelled_ = false;
    std::string errorOfThread_;  // written by the work's thread before ended_, read after
    bool cancelledOfThread_ = false;
};

}  // namespace tarvisk::editor
