// The Learn and Statistics windows' logic on controls held in memory, over a main window's tables,
// and their timer ticked by hand: the windows without a window, for their tests and their benchmark.
#pragma once

#include <chrono>
#include <thread>

#include "editor/MemoryControls.h"
#include "editor/uLearn.h"
#include "editor/uStats.h"
#include "mail/Mail.h"

namespace tarvisk::editor {

struct MemoryLearnWindow {
    MemoryLearnWindow(MemoryWindow& main, mail::MailSource& mail)
        : form({application, spam, ham, share, report, chart, status, progress, run, cancel, add, main.gridAsunto,
                main.gridSender},
               mail) {}

    MemoryApplication application;
    MemoryEdit spam, ham, share, report, status;
    MemoryChart chart;
    MemoryProgress progress;
    MemoryButton run, cancel, add;
    TfrmLearn form;  // last, so that it goes first, with its work
};

struct MemoryStatsWindow {
    MemoryStatsWindow(MemoryWindow& main, mail::MailSource& mail)
        : form({application, rows, inputs, threshold, list, chart, status, progress, run, cancel},
               main.gridAsunto,
               main.gridSender,
               mail) {
        threshold.text = "100";
    }

    MemoryApplication application;
    MemoryRowSelector rows;
    MemoryEdit inputs, threshold, status;
    MemoryListBox list;
    MemoryChart chart;
    MemoryProgress progress;
    MemoryButton run, cancel;
    TfrmStats form;  // last, so that it goes first, with its work
};

// Ticks form as the window's timer does, every millisecond, until its work has ended or until()
// holds, for a minute at most; the time it took.
template <typename Form, typename Until>
std::chrono::milliseconds TickUntil(Form& form, Until until) {
    const auto start = std::chrono::steady_clock::now();
    while (form.Tick() && !until() && std::chrono::steady_clock::now() - start < std::chrono::minutes(1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// Ticks form until its work has ended; the time it took.
template <typename Form>
std::chrono::milliseconds TickToEnd(Form& form) {
    return TickUntil(form, [] { return false; });
}

}  // namespace tarvisk::editor
