#include "host/Progress.h"

#include <unistd.h>

#include <cstdio>

namespace tarvisk::host {

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(250);
constexpr auto kFirstAfter = std::chrono::milliseconds(500);  // short runs show none
constexpr size_t kOriginShown = 50;

}  // namespace

Progress::Progress() : shown_(::isatty(STDERR_FILENO) != 0), start_(Clock::now()), next_(start_ + kFirstAfter) {}

void Progress::Done(const std::string& origin) {
    ++done_;
    if (!shown_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now < next_) {
        return;
    }
    next_ = now + kRedrawEvery;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const std::string shownOrigin =
        origin.size() > kOriginShown ? "..." + origin.substr(origin.size() - kOriginShown + 3) : origin;
    std::fprintf(stderr, "\r\033[K%zu messages, %.0f a second, %s", done_,
                 seconds > 0 ? static_cast<double>(done_) / seconds : 0.0, shownOrigin.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void Progress::Clear() {
    if (drawn_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }
}

}  // namespace tarvisk::host
