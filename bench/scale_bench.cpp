// Peak memory of one scoring call on large inputs, measured in a child process per run: the
// child's high-water mark of resident memory above what it held before the call. The bound to hold
// is the longest line (or field), not the file: counters peak, longest and file, in bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"

namespace tarvisk {
namespace {

// A value in kB from /proc/self/status, such as "VmRSS:".
long StatusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(key.size()));
        }
    }
    return -1;
}

struct Input {
    std::string rules;    // subject.rls
    std::string subject;  // the text scored
    size_t longest = 0;   // the longest line or field, in bytes
};

Input HundredThousandRules() {
    Input input{std::string(RulesFileHeader) + "\r\n", "cheap pills for you", 0};
    for (int i = 0; i < 100000; ++i) {
        const std::string line = FormatSubjectLine(kSubjectContains, "absent " + std::to_string(i), false, "1");
        input.longest = std::max(input.longest, line.size());
        input.rules += line + "\r\n";
    }
    input.rules += FormatSubjectLine(kSubjectContains, "pills", false, "5") + "\r\n";
    return input;
}

Input OneLineOf100Mb() {
    const std::string line = FormatSubjectLine(kSubjectContains, std::string(100 * 1024 * 1024, 'y'), false, "50");
    return {std::string(RulesFileHeader) + "\r\n" + line + "\r\n" + FormatSubjectLine(1, "pills", false, "5") + "\r\n",
            "cheap pills", line.size()};
}

Input SubjectOf64Mb() {
    std::string subject(64 * 1024 * 1024, 'x');
    subject += " pills";
    const size_t longest = subject.size();
    return {std::string(RulesFileHeader) + "\r\n" + FormatSubjectLine(kSubjectContains, "PILLS", false, "5") + "\r\n",
            std::move(subject), longest};
}

// Scores in a child and answers its peak resident memory above its start, in bytes; -1 on failure.
double ChildPeakBytes(const std::string& folder, const std::string& subject) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // Resets the high-water mark to what the child holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKb("VmRSS:");
        const int32_t score = ScoreSubjectRules(RuleSource::InFolder(folder), subject);
        const long peak = StatusKb("VmHWM:");
        const double grown =
            score > 0 && before > 0 && peak >= before ? static_cast<double>(peak - before) * 1024.0 : -1;
        ssize_t ignored = write(fds[1], &grown, sizeof grown);
        (void)ignored;
        _exit(0);
    }
    close(fds[1]);
    double grown = -1;
    if (read(fds[0], &grown, sizeof grown) != sizeof grown) {
        grown = -1;
    }
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return grown;
}

void BM_ScorePeakMemory(benchmark::State& state, Input (*make)()) {
    std::string folder = (std::filesystem::temp_directory_path() / "tarvisk-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    folder += "/";
    Input input = make();
    std::ofstream(folder + "subject.rls", std::ios::binary) << input.rules;
    const double fileBytes = static_cast<double>(input.rules.size());
    input.rules = std::string();
    double peak = 0;
    for (auto _ : state) {
        const double grown = ChildPeakBytes(folder, input.subject);
        if (grown < 0) {
            state.SkipWithError("the child could not measure its memory");
            break;
        }
        peak = std::max(peak, grown);
    }
    using benchmark::Counter;
    state.counters["peak"] = Counter(peak, Counter::kDefaults, Counter::OneK::kIs1024);
    state.counters["longest"] = Counter(static_cast<double>(input.longest), Counter::kDefaults, Counter::OneK::kIs1024);
    state.counters["file"] = Counter(fileBytes, Counter::kDefaults, Counter::OneK::kIs1024);
    std::filesystem::remove_all(folder);
}

BENCHMARK_CAPTURE(BM_ScorePeakMemory, rules_100000, HundredThousandRules)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScorePeakMemory, line_100MB, OneLineOf100Mb)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScorePeakMemory, subject_64MB, SubjectOf64Mb)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvisk

BENCHMARK_MAIN();
