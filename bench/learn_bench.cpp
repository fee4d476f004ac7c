// The time tarvisk-host --learn takes against what reading its mail costs, measured in the same run
// (bench/learn_bench.sh makes the inputs and the client folder):
//
//   learn_bench [--repetitions N] SPAM HAM [SPAM HAM...]
//
// For every pair of inputs (the spam and the ham, each an mbox, an .eml file or a Maildir) it times,
// in turn and N times over:
//   floor    the mail read as the learner reads it (the host's reader keeping each message's
//            subject, sender, date and label), without learning;
//   learn    tarvisk-host --learn --rules EMPTY --out OUT --spam SPAM --ham HAM, from empty rule
//            files, its report to /dev/null.
// The fastest of the N runs of each is the one least disturbed by the rest of the machine. It also
// tells the peak memory of the learning runs. tarvisk-host is the one beside this program; the
// folders of empty rules and of the output are made beside it too.
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/HostRun.h"
#include "host/LearnMailInput.h"
#include "learn/LearnCorpus.h"
#include "rules/RuleFormat.h"

namespace {

using namespace tarvisk;
using namespace tarvisk::bench;

// A folder beside this program holding both rule files with the header alone.
std::string EmptyRules() {
    const std::string folder = OwnFolder() + "empty-rules";
    ::mkdir(folder.c_str(), 0755);
    for (const char* name : {"/subject.rls", "/sender.rls"}) {
        if (std::FILE* file = std::fopen((folder + name).c_str(), "wb")) {
            std::fprintf(file, "%.*s\r\n", static_cast<int>(RulesFileHeader.size()), RulesFileHeader.data());
            std::fclose(file);
        }
    }
    return folder;
}

struct Figures {
    std::string spam;
    std::string ham;
    size_t messages = 0;
    double floor = 1e300;
    double learn = 1e300;
    long peakKib = 0;
};

bool Measure(Figures& figures, int repetitions) {
    const std::string rules = EmptyRules();
    const std::string out = OwnFolder() + "learned";
    for (int r = 0; r < repetitions; ++r) {
        Clock::time_point start = Clock::now();
        learn::LearnCorpus corpus;
        std::vector<std::string> skipped;
        host::ReadLabelledMail({figures.spam}, true, corpus, skipped);
        host::ReadLabelledMail({figures.ham}, false, corpus, skipped);
        figures.floor = std::min(figures.floor, Since(start));
        figures.messages = corpus.mail.size();
        if (!skipped.empty()) {
            std::fprintf(stderr, "learn_bench: skipped %s\n", skipped.front().c_str());
            return false;
        }

        const RunResult run =
            RunHost({"--learn", "--rules", rules, "--out", out, "--spam", figures.spam, "--ham", figures.ham});
        if (run.status != 0) {
            std::fprintf(stderr, "learn_bench: tarvisk-host --learn exited with status %d\n", run.status);
            return false;
        }
        figures.learn = std::min(figures.learn, run.seconds);
        figures.peakKib = std::max(figures.peakKib, run.peakKib);
        std::fprintf(stderr, "learn_bench: %s run %d of %d done\n", figures.spam.c_str(), r + 1, repetitions);
    }
    return true;
}

std::string Name(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

int main(int argc, char** argv) {
    const auto [repetitions, inputs] = ReadArguments(argc, argv);
    if (inputs.empty() || inputs.size() % 2 != 0) {
        std::fprintf(stderr, "usage: learn_bench [--repetitions N] SPAM HAM [SPAM HAM...]\n");
        return 2;
    }
    std::vector<Figures> all;
    for (size_t i = 0; i < inputs.size(); i += 2) {
        Figures figures;
        figures.spam = inputs[i];
        figures.ham = inputs[i + 1];
        if (!Measure(figures, repetitions)) {
            return 1;
        }
        all.push_back(figures);
    }
    cpu_set_t cores;
    CPU_ZERO(&cores);
    ::sched_getaffinity(0, sizeof cores, &cores);
    std::printf("fastest of %d runs in turn, on %d cores\n\n", repetitions, CPU_COUNT(&cores));
    std::printf("| spam + ham | messages | floor (reading) | `--learn` | learn / floor | peak |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    for (const Figures& f : all) {
        std::printf("| %s + %s | %zu | %.2f s | %.2f s | %.1f | %.1f MiB |\n", Name(f.spam).c_str(),
                    Name(f.ham).c_str(), f.messages, f.floor, f.learn, f.learn / f.floor,
                    static_cast<double>(f.peakKib) / 1024);
    }
    return 0;
}
