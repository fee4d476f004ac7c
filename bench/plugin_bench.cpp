// The cost of one scoring call through the loaded Tarvisk.TBP, against the I/O that any scoring
// call must do, measured in the same run (the rules, message and floor of BenchRules.h). The plug-in
// looks for its files beside the running program, so the benchmark writes them into its own folder.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchRules.h"
#include "platform/Platform.h"
#include "plugin/TarviskExports.h"

namespace {

using namespace tarvisk;
using namespace tarvisk::bench;

int32_t TBP_CALL Serve(TBP_MessageHandle, int32_t fieldId, char* buffer, int32_t size) {
    return ServeField(fieldId, buffer, size);
}

void BM_Floor(benchmark::State& state) {
    WriteRules(OwnFolder(), static_cast<int>(state.range(0)));
    Floor floor(OwnFolder());
    for (auto _ : state) {
        floor.Run();
        benchmark::DoNotOptimize(floor.Bytes());
    }
}

void* gLibrary = nullptr;

void BM_Score(benchmark::State& state) {
    WriteRules(OwnFolder(), static_cast<int>(state.range(0)));
    auto* score = reinterpret_cast<decltype(&TBP_GetSpamScore)>(dlsym(gLibrary, "TBP_GetSpamScore"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(score(1, Serve));
    }
    if (score(1, Serve) != 0) {
        state.SkipWithError("the rules were meant to match nothing");
    }
}

// Keeps the times of the runs for the summary after the usual table.
class SummaryReporter final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The fastest repetition is the one least disturbed by the rest of the machine.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min" && !run.error_occurred) {
                times_[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime();  // microseconds
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintSummary() const {
        std::printf("\nfastest of 5 repetitions; ns per rule = (score - floor) / (2 * rules)\n");
        std::printf("%8s %12s %12s %8s %12s\n", "rules", "floor us", "score us", "ratio", "ns per rule");
        for (int count : kRuleCounts) {
            const auto floor = times_.find("BM_Floor/" + std::to_string(count));
            const auto score = times_.find("BM_Score/" + std::to_string(count));
            if (floor == times_.end() || score == times_.end()) {
                continue;
            }
            // Both files hold count rules, so a call walks 2 * count lines.
            const double perRule = (score->second - floor->second) * 1000.0 / (2.0 * count);
            std::printf("%8d %12.2f %12.2f %8.2f %12.1f\n", count, floor->second, score->second,
                        score->second / floor->second, perRule);
        }
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    gLibrary = dlopen(TARVISK_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (gLibrary == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", TARVISK_PLUGIN_PATH, dlerror());
        return 1;
    }
    const auto fastest = [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); };
    for (int count : kRuleCounts) {
        for (auto [name, function] : {std::pair{"BM_Floor", &BM_Floor}, std::pair{"BM_Score", &BM_Score}}) {
            benchmark::RegisterBenchmark(name, function)
                ->Arg(count)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(5)
                ->ComputeStatistics("min", fastest)
                ->DisplayAggregatesOnly(true);
        }
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
