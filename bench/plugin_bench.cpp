// The cost of one scoring call through the loaded Tarvisk.TBP, against the I/O that any scoring
// call must do and against that floor plus an exact comparison with a kept copy, measured in the
// same run (the rules, message and floors of BenchRules.h). The plug-in looks for its files beside
// the running program, so the benchmark writes them into its own folder.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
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

using Clock = std::chrono::steady_clock;

void* gLibrary = nullptr;

decltype(&TBP_GetSpamScore) ScoreFunction() {
    return reinterpret_cast<decltype(&TBP_GetSpamScore)>(dlsym(gLibrary, "TBP_GetSpamScore"));
}

// The floor, the compared floor and the call in turn, each timed on its own, so that all three see
// the same state of the machine however it drifts during the run; the counters are their mean
// times in microseconds.
void BM_InTurn(benchmark::State& state) {
    WriteRules(OwnFolder(), static_cast<int>(state.range(0)));
    Floor floor(OwnFolder());
    Floor compared(OwnFolder(), Floor::Kind::Compared);
    const auto score = ScoreFunction();
    Clock::duration floorTime{};
    Clock::duration comparedTime{};
    Clock::duration scoreTime{};
    bool same = true;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(floor.Run());
        const Clock::time_point t1 = Clock::now();
        same = compared.Run() && same;
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(score(1, Serve));
        const Clock::time_point t3 = Clock::now();
        floorTime += t1 - t0;
        comparedTime += t2 - t1;
        scoreTime += t3 - t2;
    }
    if (!same) {
        state.SkipWithError("the rule files changed under the compared floor");
    }
    if (score(1, Serve) != 0) {
        state.SkipWithError("the rules were meant to match nothing");
    }
    const auto microseconds = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    state.counters["floor_us"] = benchmark::Counter(microseconds(floorTime), benchmark::Counter::kAvgIterations);
    state.counters["compared_us"] = benchmark::Counter(microseconds(comparedTime), benchmark::Counter::kAvgIterations);
    state.counters["score_us"] = benchmark::Counter(microseconds(scoreTime), benchmark::Counter::kAvgIterations);
}

// The call alone, for profilers (valgrind's --toggle-collect=TBP_GetSpamScore, perf).
void BM_Score(benchmark::State& state) {
    WriteRules(OwnFolder(), static_cast<int>(state.range(0)));
    const auto score = ScoreFunction();
    for (auto _ : state) {
        benchmark::DoNotOptimize(score(1, Serve));
    }
}

// Keeps the times of the runs for the summary after the usual table.
class SummaryReporter final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The fastest repetition is the one least disturbed by the rest of the machine.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min" && !run.error_occurred &&
                run.run_name.function_name == "BM_InTurn") {
                times_[std::stoi(run.run_name.args)] = {run.counters.at("floor_us").value,
                                                        run.counters.at("compared_us").value,
                                                        run.counters.at("score_us").value};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintSummary() const {
        std::printf("\nin turn, fastest of 5 repetitions; ns per rule = (score - floor) / (2 * rules)\n");
        PrintHeading();
        for (const auto& [count, times] : times_) {
            PrintRow(count, times);
        }
    }

  private:
    std::map<int, Times> times_;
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
        benchmark::RegisterBenchmark("BM_InTurn", &BM_InTurn)
            ->Arg(count)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(5)
            ->ComputeStatistics("min", fastest)
            ->DisplayAggregatesOnly(true);
    }
    for (int count : kRuleCounts) {
        benchmark::RegisterBenchmark("BM_Score", &BM_Score)->Arg(count)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
