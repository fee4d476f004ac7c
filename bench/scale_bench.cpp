// Peak memory of the first scoring call of a process on large inputs, measured in a new run of the
// program per measurement: its high-water mark of resident memory above what it held before the
// call. The bound to hold is the longest line (or field), and four times the files, which the
// plug-in keeps with their index (KeptRuleFile.h): counters peak, longest and file, in bytes,
// peak_per_file, and call_ms, the call's time.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "bench/BenchFolder.h"
#include "bench/BenchRules.h"
#include "platform/Platform.h"
#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"
#include "tests/support/TempFolder.h"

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
    std::string rules;             // subject.rls
    std::string subject;           // the text scored
    size_t longest = 0;            // the longest line or field, in bytes
    std::string senderRules = {};  // sender.rls, when the sender is scored too
    std::string sender = {};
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

// 100,000 distinct words of 5 to 10 random letters, as a rule each.
Input RandomWords() {
    std::mt19937 random(20270104);
    std::set<std::string> words;
    while (words.size() < 100000) {
        std::string word(5 + random() % 6, ' ');
        for (char& c : word) {
            c = static_cast<char>('a' + random() % 26);
        }
        words.insert(std::move(word));
    }
    Input input{std::string(RulesFileHeader) + "\r\n", "cheap " + *words.begin(), 0};
    for (const std::string& word : words) {
        const std::string line = FormatSubjectLine(kSubjectContains, word, false, "10");
        input.longest = std::max(input.longest, line.size());
        input.rules += line + "\r\n";
    }
    return input;
}

// One rule of 20 MiB, within the size of a file that is kept.
Input OneLineOf20Mb() {
    const std::string line = FormatSubjectLine(kSubjectContains, std::string(20 * 1024 * 1024, 'y'), false, "50");
    return {std::string(RulesFileHeader) + "\r\n" + line + "\r\n" + FormatSubjectLine(1, "pills", false, "5") + "\r\n",
            "cheap pills", line.size()};
}

// 200,000 subject and 200,000 sender rules of the usual kinds (bench/BenchRules.h), the sender
// scored too, and a last rule in each that counts.
Input TwiceTwoHundredThousandRules() {
    const std::string folder = bench::OwnFolder() + "scale-rules/";
    std::filesystem::create_directories(folder);
    bench::WriteRules(folder, 200000);
    Input input{testing::ReadWholeFile(folder + "subject.rls") + FormatSubjectLine(1, "notes", false, "5") + "\r\n",
                bench::kSubject, 0};
    input.senderRules =
        testing::ReadWholeFile(folder + "sender.rls") + FormatSenderLine(0, "", 9, ".com", false, "5") + "\r\n";
    input.sender = bench::kSender;
    std::filesystem::remove_all(folder);
    for (const std::string* rules : {&input.rules, &input.senderRules}) {
        for (size_t at = 0; at < rules->size();) {
            const size_t end = std::min(rules->find('\n', at), rules->size());
            input.longest = std::max(input.longest, end - at + 1);
            at = end + 1;
        }
    }
    return input;
}

// What a child measured of its call.
struct Measured {
    double grown = -1;  // peak resident memory above the start, in bytes; -1 on failure
    double seconds = 0;
};

constexpr const char* kChildOption = "--score-in";

// The child: scores the subject (and the sender, when there is a sender.rls) in folder as a freshly
// started program does, and writes what it measured to standard output.
int ScoreAsChild(const std::string& folder) {
    const std::string subject = testing::ReadWholeFile(folder + "subject.txt");
    const bool withSender = std::filesystem::exists(folder + "sender.rls");
    const std::string sender = withSender ? testing::ReadWholeFile(folder + "sender.txt") : std::string();
    std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark from here
    const long before = StatusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    const RuleSource rules = RuleSource::InFolder(folder);
    const int32_t score = withSender ? ScoreMessage(subject, std::string_view(sender), rules, rules).total
                                     : ScoreSubjectRules(rules, subject);
    Measured measured;
    measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = StatusKb("VmHWM:");
    measured.grown = score > 0 && before > 0 && peak >= before ? static_cast<double>(peak - before) * 1024.0 : -1;
    return std::fwrite(&measured, sizeof measured, 1, stdout) == 1 ? 0 : 1;
}

// Scores in a child, a new run of this program, so that its memory holds nothing of the inputs'
// making (a heap that the call could reuse unseen, the allocator's thresholds), and answers what
// it measured.
Measured ChildPeak(const std::string& folder) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        const std::string self = platform::ExecutablePath();
        execl(self.c_str(), self.c_str(), kChildOption, folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    Measured measured;
    if (read(fds[0], &measured, sizeof measured) != sizeof measured) {
        measured.grown = -1;
    }
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return measured;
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
    if (!input.senderRules.empty()) {
        std::ofstream(folder + "sender.rls", std::ios::binary) << input.senderRules;
    }
    std::ofstream(folder + "subject.txt", std::ios::binary) << input.subject;
    std::ofstream(folder + "sender.txt", std::ios::binary) << input.sender;
    const double fileBytes = static_cast<double>(input.rules.size() + input.senderRules.size());
    const size_t longest = input.longest;
    input = Input{};
    double peak = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Every call is the first of its process, which builds the kept files.
        const Measured measured = ChildPeak(folder);
        if (measured.grown < 0) {
            state.SkipWithError("the child could not measure its memory");
            break;
        }
        peak = std::max(peak, measured.grown);
        seconds = seconds == 0 ? measured.seconds : std::min(seconds, measured.seconds);
    }
    using benchmark::Counter;
    state.counters["peak"] = Counter(peak, Counter::kDefaults, Counter::OneK::kIs1024);
    state.counters["longest"] = Counter(static_cast<double>(longest), Counter::kDefaults, Counter::OneK::kIs1024);
    state.counters["file"] = Counter(fileBytes, Counter::kDefaults, Counter::OneK::kIs1024);
    state.counters["peak_per_file"] = peak / fileBytes;
    state.counters["call_ms"] = seconds * 1000.0;
    std::filesystem::remove_all(folder);
}

BENCHMARK_CAPTURE(BM_ScorePeakMemory, rules_100000, HundredThousandRules)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScorePeakMemory, random_words_100000, RandomWords)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScorePeakMemory, line_20MB, OneLineOf20Mb)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScorePeakMemory, rules_200000_twice, TwiceTwoHundredThousandRules)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScorePeakMemory, line_100MB, OneLineOf100Mb)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScorePeakMemory, subject_64MB, SubjectOf64Mb)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvisk

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == tarvisk::kChildOption) {
        return tarvisk::ScoreAsChild(argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
