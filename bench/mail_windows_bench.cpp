// The Learn and Statistics windows' logic on a large mailbox: 100,000 messages (or the count given)
// made as they are read, so that what grows is the windows' own memory. It prints, for each window,
// the time the work took, the longest call of the window's timer (which must stay short for the
// window to answer), how long Cancel took to end the work half-way, and the peak memory.
// Run by hand: build/linux/bench/mail_windows_bench [messages]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "editor/MemoryToolWindows.h"

namespace {

using namespace tarvisk::editor;
using Clock = std::chrono::steady_clock;

// Messages made on the fly: spam with a few words from many domains, ham from a few senders.
class MadeMail final : public tarvisk::mail::MailSource {
  public:
    explicit MadeMail(size_t count) : count_(count) {}
    void Read(const std::string& path, tarvisk::mail::MailSink& sink) override {
        const bool spam = path == "spam";
        const char* spamWords[] = {"FREE", "WINNER", "cheap pills", "casino bonus", "LOW RATES!!!"};
        const char* hamWords[] = {"meeting", "minutes", "lunch", "report", "Re: the plan"};
        for (size_t i = 0; i < count_ / 2; ++i) {
            const std::string n = std::to_string(i);
            const tarvisk::mail::MailMessage message =
                spam ? tarvisk::mail::MailMessage{std::string(spamWords[i % 5]) + " offer " + n,
                                                  "promo" + n + "@deals" + std::to_string(i % 997) + ".top",
                                                  static_cast<int64_t>(i)}
                     : tarvisk::mail::MailMessage{
                           std::string(hamWords[i % 5]) + " on thursday " + std::to_string(i % 50),
                           "ana" + std::to_string(i % 40) + "@work" + std::to_string(i % 30) + ".example",
                           static_cast<int64_t>(i)};
            if (!sink.Message(message)) {
                return;
            }
        }
    }

  private:
    size_t count_;
};

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Ticks as the window's timer does, every 100 ms, until the work ends or cancelAfter has passed;
// answers the longest tick.
template <typename Form, typename Cancel>
double Run(Form& form, Clock::duration cancelAfter, Cancel cancel, double& cancelMs) {
    const auto start = Clock::now();
    double longest = 0;
    bool cancelled = false;
    Clock::time_point cancelledAt;
    for (;;) {
        const auto before = Clock::now();
        const bool running = form.Tick();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        if (!running) {
            break;
        }
        if (!cancelled && Clock::now() - start > cancelAfter) {
            cancel();
            cancelled = true;
            cancelledAt = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    cancelMs = cancelled ? std::chrono::duration<double, std::milli>(Clock::now() - cancelledAt).count() : 0;
    return longest;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t messages = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    MadeMail mail(messages);
    MemoryWindow w;
    w.gridAsunto.Fill({{"Contains", "cruise", "N", "15"}, {"ContainsWord", "free", "N", "40"}});
    w.gridSender.Fill({{"No Condition", "", "EndsWith", ".top", "N", "30"}});
    std::printf("%zu messages; peak at start %ld KiB\n", messages, PeakKiB());

    for (const bool cancelHalfWay : {false, true}) {
        MemoryStatsWindow stats(w, mail);
        stats.inputs.text = "spam\r\nham";
        const auto start = Clock::now();
        stats.form.btnStatsRunClick();
        double cancelMs = 0;
        const double longest = Run(
            stats.form, cancelHalfWay ? std::chrono::milliseconds(50) : std::chrono::hours(1),
            [&] { stats.form.btnStatsCancelClick(); }, cancelMs);
        std::printf("statistics%s: %.2f s, longest tick %.2f ms, %s; peak %ld KiB\n", cancelHalfWay ? " cancelled" : "",
                    std::chrono::duration<double>(Clock::now() - start).count(), longest,
                    cancelHalfWay ? ("cancel took " + std::to_string(cancelMs) + " ms").c_str()
                                  : (stats.list.items.empty() ? "" : stats.list.items.back().c_str()),
                    PeakKiB());
    }
    for (const int cancelAt : {0, 2, 6, 9}) {
        const bool cancelHalfWay = cancelAt != 0;
        MemoryLearnWindow learn(w, mail);
        learn.spam.text = "spam";
        learn.ham.text = "ham";
        learn.share.text = "0.2";
        const auto start = Clock::now();
        learn.form.btnLearnRunClick();
        double cancelMs = 0;
        std::string stage;
        const double longest = Run(
            learn.form, cancelHalfWay ? std::chrono::seconds(cancelAt) : std::chrono::hours(1),
            [&] {
                stage = learn.status.text;
                learn.form.btnLearnCancelClick();
            },
            cancelMs);
        std::printf("learning%s: %.2f s, longest tick %.2f ms, %s; peak %ld KiB\n", cancelHalfWay ? " cancelled" : "",
                    std::chrono::duration<double>(Clock::now() - start).count(), longest,
                    cancelHalfWay ? ("cancel took " + std::to_string(cancelMs) + " ms while " + stage).c_str()
                                  : learn.status.text.c_str(),
                    PeakKiB());
    }
    return 0;
}
