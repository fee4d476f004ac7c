// The cost of one scoring call through the loaded Tarvisk.TBP, against the I/O that any scoring
// call must do, measured in the same run: open, read and close both rule files, and open, append
// and close the log twice. Both rule files hold N rules that do not match, so every line is read.
// The plug-in looks for its files beside the running program, so the benchmark writes them into
// its own folder.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "rules/RuleFormat.h"
#include "plugin/TarviskExports.h"

namespace {

using namespace tarvisk;

const std::string kSubject = "Meeting notes for the quarterly planning session";
const std::string kSender = "Jane Doe <jane.doe@company-mail.com>";
constexpr int kRuleCounts[] = {10, 100, 1000, 10000};

std::string Folder() {
    const std::string self = platform::ExecutablePath();
    return self.substr(0, self.rfind(platform::kPathSeparator) + 1);
}

// Rules of the usual kinds, none of which matches kSubject or kSender.
void WriteRules(int count) {
    static const char* const kWords[] = {"lottery", "viagra", "casino", "winner", "bitcoin", "free money", "loan"};
    std::string subject = std::string(RulesFileHeader) + "\r\n";
    std::string sender = subject;
    for (int i = 0; i < count; ++i) {
        const std::string word = std::string(kWords[i % 7]) + std::to_string(i);
        const int condition = 1 + i % 5;  // Contains .. EndsWith
        subject += FormatSubjectLine(condition, word, i % 3 == 0, std::to_string(10 + i % 50)) + "\r\n";
        const int userCondition = (i % 4 == 0) ? kSenderNoCondition : kSenderContains + i % 10;
        sender += FormatSenderLine(userCondition, word, kSenderEndsWith, "." + word, false, "20") + "\r\n";
    }
    for (const auto& [name, bytes] : {std::pair{"subject.rls", &subject}, std::pair{"sender.rls", &sender}}) {
        FILE* file = std::fopen((Folder() + name).c_str(), "wb");
        std::fwrite(bytes->data(), 1, bytes->size(), file);
        std::fclose(file);
    }
    std::fclose(std::fopen((Folder() + "Tarvisk.log").c_str(), "wb"));
}

int32_t TBP_CALL Serve(TBP_MessageHandle, int32_t fieldId, char* buffer, int32_t size) {
    const std::string& text = fieldId == SubjectFieldId ? kSubject : kSender;
    const auto length = static_cast<int32_t>(text.size());
    if (buffer == nullptr) {
        return length;
    }
    const int32_t n = size < length ? size : length;
    text.copy(buffer, static_cast<size_t>(n));
    return n;
}

void ReadWhole(const std::string& path, std::array<char, 16 * 1024>& buffer) {
    FILE* file = std::fopen(path.c_str(), "rb");
    std::setvbuf(file, nullptr, _IONBF, 0);
    while (std::fread(buffer.data(), 1, buffer.size(), file) == buffer.size()) {
    }
    std::fclose(file);
}

void BM_Floor(benchmark::State& state) {
    WriteRules(static_cast<int>(state.range(0)));
    const std::string folder = Folder();
    const std::string subjectPath = folder + "subject.rls";
    const std::string senderPath = folder + "sender.rls";
    const std::string logPath = folder + "Tarvisk.log";
    std::array<char, 16 * 1024> buffer;
    for (auto _ : state) {
        ReadWhole(subjectPath, buffer);
        platform::AppendToFile(logPath, "jane.doe@company-mail.com\r\n");
        platform::AppendToFile(logPath, "jane.doe . company-mail.com\r\n");
        ReadWhole(senderPath, buffer);
        benchmark::DoNotOptimize(buffer);
    }
}

// The one system call that a scoring call makes beyond the floor: the plug-in works out its folder
// afresh on every call, which on Linux reads /proc/self/exe.
void BM_FolderLookup(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::ExecutablePath());
    }
}

void* gLibrary = nullptr;

void BM_Score(benchmark::State& state) {
    WriteRules(static_cast<int>(state.range(0)));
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
        const auto lookup = times_.find("BM_FolderLookup/");
        if (lookup != times_.end()) {
            std::printf("folder look-up: %.2f us of every call's cost above the floor\n", lookup->second);
        }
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
    benchmark::RegisterBenchmark("BM_FolderLookup", &BM_FolderLookup)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ComputeStatistics("min", fastest)
        ->DisplayAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
