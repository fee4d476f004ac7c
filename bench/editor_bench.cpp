// The editor's loading and saving of both rule files against the bare I/O of the same bytes,
// measured in the same run: reading the two files in large blocks, and writing their bytes afresh.
// Each editor benchmark reports x_floor, its time as a multiple of that floor.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "editor/FileStore.h"
#include "editor/MemoryControls.h"
#include "editor/uMain.h"
#include "platform/Platform.h"
#include "rules/RuleFormat.h"
#include "rules/TextFile.h"

namespace tarvisk::editor {
namespace {

using Clock = std::chrono::steady_clock;
const char* const kFiles[] = {"subject.rls", "sender.rls"};

// A folder, made the current one, holding both rule files with n rules each.
class RuleFolder {
  public:
    explicit RuleFolder(int64_t n) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvisk-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
        std::string subject = std::string(RulesFileHeader) + "\r\n";
        std::string sender = subject;
        for (int64_t i = 0; i < n; ++i) {
            const std::string number = std::to_string(i);
            const auto condition = static_cast<int32_t>(i % kSenderConditionCount);
            subject +=
                FormatSubjectLine(condition % kSubjectConditionCount + 1, "cheap offer " + number, i % 2 == 0, number) +
                "\r\n";
            sender += FormatSenderLine(condition, "user" + number, (condition + 3) % kSenderConditionCount,
                                       "domain" + number + ".example", i % 3 == 0, number) +
                      "\r\n";
        }
        bytes_ = {subject, sender};
        for (size_t f = 0; f < 2; ++f) {
            std::ofstream(kFiles[f], std::ios::binary) << bytes_[f];
        }
    }
    ~RuleFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    RuleFolder(const RuleFolder&) = delete;
    RuleFolder& operator=(const RuleFolder&) = delete;

    const std::vector<std::string>& Bytes() const { return bytes_; }
    size_t Size() const { return bytes_[0].size() + bytes_[1].size(); }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
    std::vector<std::string> bytes_;
};

// The floor of loading: both files read in 64 KB blocks.
void ReadBoth() {
    std::vector<char> block(64 * 1024);
    for (const char* name : kFiles) {
        InputFile file(std::string("./") + name);
        size_t total = 0;
        for (size_t got; (got = file.Read(block.data(), block.size())) > 0;) {
            total += got;
        }
        benchmark::DoNotOptimize(total);
        file.Close();
    }
}

// The floor of saving: the same bytes written afresh into both files.
void WriteBoth(const RuleFolder& folder) {
    for (size_t f = 0; f < 2; ++f) {
        OutputFile file(std::string("./") + kFiles[f]);
        file.Write(folder.Bytes()[f]);
        file.Close();
    }
}

// Seconds per call of step, over enough calls to last a tenth of a second.
template <class Step>
double SecondsPerCall(Step step) {
    int calls = 0;
    const auto start = Clock::now();
    do {
        step();
        ++calls;
    } while (Clock::now() - start < std::chrono::milliseconds(100));
    return std::chrono::duration<double>(Clock::now() - start).count() / calls;
}

// Runs step for every iteration, and reports bytes per second and the multiple of floor.
template <class Step, class Floor>
void Measure(benchmark::State& state, const RuleFolder& folder, Step step, Floor floor) {
    const double floorSeconds = SecondsPerCall(floor);
    const auto start = Clock::now();
    for (auto _ : state) {
        step();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(folder.Size()));
    state.counters["x_floor"] = seconds / static_cast<double>(state.iterations()) / floorSeconds;
}

void BM_EditorLoad(benchmark::State& state) {
    RuleFolder folder(state.range(0));
    LocalFileStore files;
    Measure(
        state, folder,
        [&] {
            MemoryWindow window;
            TfrmMain form(window.Controls(), files);
            form.FormCreate();
            benchmark::DoNotOptimize(window.gridSender.RowCount());
        },
        ReadBoth);
}

void BM_ReadSameBytes(benchmark::State& state) {
    RuleFolder folder(state.range(0));
    for (auto _ : state) {
        ReadBoth();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(folder.Size()));
}

void BM_EditorSave(benchmark::State& state) {
    RuleFolder folder(state.range(0));
    LocalFileStore files;
    MemoryWindow window;
    TfrmMain form(window.Controls(), files);
    form.FormCreate();
    Measure(
        state, folder, [&] { form.btnSaveClick(); }, [&] { WriteBoth(folder); });
    if (!window.application.errors.empty()) {
        state.SkipWithError(window.application.errors[0].c_str());
    }
}

void BM_WriteSameBytes(benchmark::State& state) {
    RuleFolder folder(state.range(0));
    for (auto _ : state) {
        WriteBoth(folder);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(folder.Size()));
}

BENCHMARK(BM_EditorLoad)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSameBytes)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorSave)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSameBytes)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvisk::editor

BENCHMARK_MAIN();
