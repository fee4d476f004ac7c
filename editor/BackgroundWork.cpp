/*
 * Runs one piece of work at a time on its own thread and hands the outcome back to the owner's
 * thread. Start clears the old outcome and launches the thread, State and Cancel may be called
 * meanwhile, and Finish joins it and publishes the result. Progress is shared under a mutex; the
 * outcome fields have no lock and rely on ended_ instead.
 */
#include "editor/BackgroundWork.h"

#include <exception>
#include <utility>

namespace tarvisk::editor {

void WorkProgress::Report(std::string_view stage, size_t done, size_t total) {
    const std::lock_guard<std::mutex> lock(mutex_);
    state_.stage.assign(stage);
    state_.done = done;
    state_.total = total;
}

void WorkProgress::ThrowIfCancelled() const {
    if (Cancelled()) {
        throw WorkCancelled();
    }
}

BackgroundWork::~BackgroundWork() {
    if (thread_.joinable()) {
        Cancel();
        thread_.join();
    }
}

bool BackgroundWork::Start(Work work) {
    if (running_) {
        return false;
    }
    progress_.cancelled_ = false;
    progress_.Report("", 0, 0);
    ended_ = false;
    error_.clear();
    cancelled_ = false;
    errorOfThread_.clear();
    cancelledOfThread_ = false;
    running_ = true;
    thread_ = std::thread([this, work = std::move(work)] {
        try {
            work(progress_);
        } catch (const WorkCancelled&) {
            cancelledOfThread_ = true;
        } catch (const std::exception& error) {
            errorOfThread_ = error.what();
        } catch (...) {
            errorOfThread_ = "unknown error";
        }
        // Work that returns normally after Cancel still counts as cancelled, even if it never
        // called ThrowIfCancelled.
        cancelledOfThread_ = cancelledOfThread_ || progress_.Cancelled();
        // Must stay the thread's last write: its release pairs with the acquire in Finish, which
        // makes the outcome fields visible there.
        ended_.store(true, std::memory_order_release);
    });
    return true;
}

void BackgroundWork::Cancel() {
    progress_.cancelled_ = true;
}

WorkState BackgroundWork::State() const {
    const std::lock_guard<std::mutex> lock(progress_.mutex_);
    return {running_, progress_.state_.stage, progress_.state_.done, progress_.state_.total};
}

bool BackgroundWork::Finish() {
    if (!running_ || !ended_.load(std::memory_order_acquire)) {
        return false;
    }
    thread_.join();
    running_ = false;
    error_ = std::move(errorOfThread_);
    cancelled_ = cancelledOfThread_;
    return true;
}

}  // namespace tarvisk::editor
