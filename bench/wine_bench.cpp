// The Windows face of plugin_bench, run under Wine by bench/wine_bench.sh: the cost of one
// TBP_GetSpamScore call through the loaded Tarvisk.TBP (a __stdcall client, as the mail client
// is), against the I/O floor of BenchRules.h and the compared floor, all timed in this one process
// for every rule count. The plug-in looks for its files beside the running program, so the rule
// files go beside this one.
//
//   wine_bench DLL [REPETITIONS]
//
// Each repetition runs the floor, the compared floor and the call in turn for 0.2 s; the fastest
// repetition of each is the one least disturbed by the rest of the machine.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchRules.h"
#include "plugin/TarviskExports.h"

namespace {

using namespace tarvisk::bench;

int32_t TBP_CALL Serve(TBP_MessageHandle, int32_t fieldId, char* buffer, int32_t size) {
    return ServeField(fieldId, buffer, size);
}

double Seconds() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency;
}

// The mean times of one floor run, one compared floor run and one scoring call, in microseconds,
// over as many runs of the three in turn as fill 0.2 s, so that all see the same state of the
// machine; false in same when the compared floor found a file changed.
template <class Score>
Times MicrosecondsPerRun(Floor& floor, Floor& compared, Score score, bool& same) {
    const double start = Seconds();
    Times total{0, 0, 0};
    long runs = 0;
    do {
        const double t0 = Seconds();
        floor.Run();
        const double t1 = Seconds();
        same = compared.Run() && same;
        const double t2 = Seconds();
        score();
        total.score += Seconds() - t2;
        total.compared += t2 - t1;
        total.floor += t1 - t0;
        ++runs;
    } while (Seconds() - start < 0.2);
    const double scale = 1e6 / static_cast<double>(runs);
    return {total.floor * scale, total.compared * scale, total.score * scale};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wine_bench DLL [REPETITIONS]\n");
        return 2;
    }
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    HMODULE library = LoadLibraryA(argv[1]);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    const auto score = reinterpret_cast<decltype(&TBP_GetSpamScore)>(
        reinterpret_cast<void*>(GetProcAddress(library, "TBP_GetSpamScore")));
    if (score == nullptr) {
        std::fprintf(stderr, "no TBP_GetSpamScore in %s\n", argv[1]);
        return 1;
    }
    const std::string folder = OwnFolder();
    std::printf("in turn, fastest of %d repetitions; ns per rule = (score - floor) / (2 * rules)\n", repetitions);
    PrintHeading();
    for (int count : kRuleCounts) {
        WriteRules(folder, count);
        if (score(1, Serve) != 0) {
            std::fprintf(stderr, "the rules were meant to match nothing\n");
            return 1;
        }
        Floor floor(folder);
        Floor compared(folder, Floor::Kind::Compared);
        Times fastest{1e300, 1e300, 1e300};
        bool same = true;
        for (int r = 0; r < repetitions; ++r) {
            const Times run = MicrosecondsPerRun(
                floor, compared, [&] { score(1, Serve); }, same);
            fastest = {std::min(fastest.floor, run.floor), std::min(fastest.compared, run.compared),
                       std::min(fastest.score, run.score)};
        }
        if (!same) {
            std::fprintf(stderr, "the rule files changed under the compared floor\n");
            return 1;
        }
        PrintRow(count, fastest);
        std::fflush(stdout);
    }
    FreeLibrary(library);
    return 0;
}
