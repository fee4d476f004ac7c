/*
 * Counts messages on every call but builds and draws the text only when a time gate opens, so
 * frequent calls cost little terminal work. Done asks Due, which closes the gate again for the
 * next interval, and then passes its text to Show. Show marks the line as drawn, and Clear erases
 * only a line so marked, which keeps its escape codes out of a redirected standard error.
 */
#include "host/Progress.h"

#include <unistd.h>

#include <cstdio>

#include "platform/Host.h"
#include "reports/ReportText.h"

namespace tarvisk::host {

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(250);
constexpr auto kFirstAfter = std::chrono::milliseconds(500);  // short runs show none
constexpr size_t kOriginShown = 50;

}  // namespace

ProgressLine::ProgressLine(std::chrono::milliseconds firstAfter)
    : shown_(platform::IsTerminal(STDERR_FILENO)), next_(Clock::now() + firstAfter) {}

bool ProgressLine::Due() {
    if (!shown_) {
        return false;
    }
    const Clock::time_point now = Clock::now();
    if (now < next_) {
        return false;
    }
    // Set from now, not from the old deadline, so a long pause is not followed by a burst of
    // redraws.
    next_ = now + kRedrawEvery;
    return true;
}

void ProgressLine::Show(const std::string& text) {
    std::fprintf(stderr, "\r\033[K%s", text.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressLine::Clear() {
    if (drawn_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }
}

Progress::Progress() : line_(kFirstAfter), start_(std::chrono::steady_clock::now()) {}

void Progress::Done(const std::string& origin) {
    ++done_;
    if (!line_.Due()) {
        return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const std::string shownOrigin =
        origin.size() > kOriginShown ? "..." + origin.substr(origin.size() - kOriginShown + 3) : origin;
    char rate[64];
    std::snprintf(rate, sizeof rate, ", %.0f a second, ", seconds > 0 ? static_cast<double>(done_) / seconds : 0.0);
    line_.Show(reports::Counted(done_, "message", "messages") + rate + shownOrigin);
}

}  // namespace tarvisk::host
