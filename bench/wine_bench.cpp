// The Windows face of plugin_bench, run under Wine by bench/wine_bench.sh: the cost of one
// TBP_GetSpamScore call through the loaded Tarvisk.TBP (a __stdcall client, as the mail client
// is), against the I/O floor of BenchRules.h, both timed in this one process for every rule count.
// The plug-in looks for its files beside the running program, so the rule files go beside this one.
//
//   wine_bench DLL [REPETITIONS]
//
// Each repetition runs the floor and the call in turn for 0.2 s; the fastest repetition of each is
// the one least disturbed by the rest of the machine.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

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

// The mean times of one floor run and one scoring call, in microseconds, over as many runs of the
// two in turn as fill 0.2 s, so that both see the same state of the machine.
template <class Floor, class Score>
std::pair<double, double> MicrosecondsPerRun(Floor floor, Score score) {
    const double start = Seconds();
    double floorTime = 0;
    double scoreTime = 0;
    long runs = 0;
    do {
        const double t0 = Seconds();
        floor();
        const double t1 = Seconds();
        score();
        scoreTime += Seconds() - t1;
        floorTime += t1 - t0;
        ++runs;
    } while (Seconds() - start < 0.2);
    return {floorTime * 1e6 / static_cast<double>(runs), scoreTime * 1e6 / static_cast<double>(runs)};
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
    std::printf("fastest of %d repetitions; ns per rule = (score - floor) / (2 * rules)\n", repetitions);
    std::printf("%8s %12s %12s %8s %12s\n", "rules", "floor us", "score us", "ratio", "ns per rule");
    for (int count : kRuleCounts) {
        WriteRules(folder, count);
        if (score(1, Serve) != 0) {
            std::fprintf(stderr, "the rules were meant to match nothing\n");
            return 1;
        }
        Floor floor(folder);
        double floorTime = 1e300;
        double scoreTime = 1e300;
        for (int r = 0; r < repetitions; ++r) {
            const auto [floorRun, scoreRun] = MicrosecondsPerRun([&] { floor.Run(); }, [&] { score(1, Serve); });
            floorTime = std::min(floorTime, floorRun);
            scoreTime = std::min(scoreTime, scoreRun);
        }
        // Both files hold count rules, so a call walks 2 * count lines.
        const double perRule = (scoreTime - floorTime) * 1000.0 / (2.0 * count);
        std::printf("%8d %12.2f %12.2f %8.2f %12.1f\n", count, floorTime, scoreTime, scoreTime / floorTime, perRule);
        std::fflush(stdout);
    }
    FreeLibrary(library);
    return 0;
}
