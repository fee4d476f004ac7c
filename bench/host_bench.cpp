// The time tarvisk-host takes over a mailbox against what reading that mailbox costs, measured in
// the same run (bench/host_bench.sh makes the inputs and the client folder):
//
//   host_bench [--repetitions N] INPUT...
//
// For every input (an mbox or a Maildir) it times, in turn and N times over:
//   floor    the mailbox read as the host reads it (64 KiB reads; a Maildir's files listed, sorted,
//            opened, read to the end of their header block and closed) and each message's header
//            block found, lines cut and nothing parsed or scored;
//   calls    TBP_GetSpamScore of the plug-in beside this program on every message's subject and
//            sender, taken beforehand with the host's own reader, appending to the log as the host's
//            calls do;
//   host     tarvisk-host INPUT, its rows to /dev/null;
//   stats    tarvisk-host --stats --rules FOLDER INPUT (no plug-in, no log);
//   explain  tarvisk-host --explain --rules FOLDER INPUT.
// The fastest of the N runs of each is the one least disturbed by the rest of the machine; the
// summary gives the host over the floor plus the calls, and stats and explain over the floor, each
// with the CPU time of its threads.
// tarvisk-host, the plug-in and the rules are those beside this program, and the log is emptied
// before every run that writes it.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "bench/HostRun.h"
#include "mail/MailReader.h"
#include "plugin/TarviskExports.h"

namespace {

using namespace tarvisk;
using namespace tarvisk::bench;

constexpr size_t kReadSize = 64 * 1024;  // as the host reads
constexpr size_t kLineStartKept = 256;   // enough of a line to tell a postmark line

// Finds the header blocks in a stream of lines: every postmark line of an mbox begins a message,
// and its header block runs to its first blank line.
class HeaderFinder {
  public:
    explicit HeaderFinder(bool mbox) : mbox_(mbox), inHeader_(!mbox) {}

    // Takes the next bytes; false once a single message's header block is complete.
    bool Feed(std::string_view bytes) {
        while (!bytes.empty()) {
            const void* end = std::memchr(bytes.data(), '\n', bytes.size());
            const size_t length =
                end == nullptr ? bytes.size() : static_cast<size_t>(static_cast<const char*>(end) - bytes.data()) + 1;
            const std::string_view piece = bytes.substr(0, length);
            bytes.remove_prefix(length);
            if (end == nullptr) {
                Keep(piece);
                lineLength_ += piece.size();
                return true;
            }
            std::string_view line = piece;
            if (lineLength_ != 0) {
                Keep(piece);
                line = kept_;
            }
            lineLength_ += piece.size();
            const bool more = Line(line, lineLength_);
            kept_.clear();
            lineLength_ = 0;
            if (!more) {
                return false;
            }
        }
        return true;
    }

    size_t Messages() const { return messages_; }
    size_t HeaderBytes() const { return headerBytes_; }

  private:
    void Keep(std::string_view piece) {
        if (kept_.size() < kLineStartKept) {
            kept_.append(piece.substr(0, kLineStartKept - kept_.size()));
        }
    }

    bool Line(std::string_view line, size_t length) {
        const bool blank = length <= 2 && (line == "\n" || line == "\r\n");
        if (mbox_ && mail::IsPostmark(line)) {
            ++messages_;
            inHeader_ = true;
            return true;
        }
        if (inHeader_) {
            headerBytes_ += length;
            if (blank) {
                inHeader_ = false;
                if (!mbox_) {
                    ++messages_;
                    return false;
                }
            }
        }
        return true;
    }

    bool mbox_;
    bool inHeader_;
    size_t messages_ = 0;
    size_t headerBytes_ = 0;
    std::string kept_;
    size_t lineLength_ = 0;
};

struct FloorCount {
    size_t messages = 0;
    size_t headerBytes = 0;
};

// Reads the open fd into finder in blocks of kReadSize, until it ends or the finder has enough.
void ReadInto(int fd, HeaderFinder& finder, std::vector<char>& buffer) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0 || !finder.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)))) {
            return;
        }
    }
}

FloorCount MboxFloor(const std::string& path) {
    std::vector<char> buffer(kReadSize);
    HeaderFinder finder(true);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ReadInto(fd, finder, buffer);
        ::close(fd);
    }
    return {finder.Messages(), finder.HeaderBytes()};
}

FloorCount MaildirFloor(const std::string& path) {
    std::vector<std::string> files;
    for (const char* sub : {"/new/", "/cur/"}) {
        const std::string folder = path + sub;
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) {
            continue;
        }
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.') {
                files.push_back(folder + entry->d_name);
            }
        }
        ::closedir(dir);
    }
    std::sort(files.begin(), files.end());
    std::vector<char> buffer(kReadSize);
    FloorCount count;
    for (const std::string& file : files) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        HeaderFinder finder(false);
        ReadInto(fd, finder, buffer);
        ::close(fd);
        count.messages += finder.Messages();
        count.headerBytes += finder.HeaderBytes();
    }
    return count;
}

bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Every message's fields as the host reads them, for the calls.
struct Collected final : mail::MailSink {
    bool Message(const mail::MailMessage& message) override {
        messages.push_back({message.subject, message.sender});
        return true;
    }
    void Skipped(const std::string& where, mail::SkipReason, const std::string& details) override {
        std::fprintf(stderr, "host_bench: skipped %s: %s\n", where.c_str(), details.c_str());
        ++skipped;
    }
    struct Fields {
        std::string subject;
        std::string sender;
    };
    std::vector<Fields> messages;
    size_t skipped = 0;
};

const Collected::Fields* gServed = nullptr;
volatile long gScoreSum = 0;  // keeps the calls' results

int32_t TBP_CALL Serve(TBP_MessageHandle, int32_t fieldId, char* buffer, int32_t size) {
    const std::string& text = fieldId == SubjectFieldId ? gServed->subject : gServed->sender;
    const auto length = static_cast<int32_t>(text.size());
    if (buffer == nullptr) {
        return length;
    }
    const int32_t n = std::max(0, std::min(size, length));
    std::memcpy(buffer, text.data(), static_cast<size_t>(n));
    return n;
}

void EmptyLog() {
    std::fclose(std::fopen((OwnFolder() + "Tarvisk.log").c_str(), "wb"));
}

struct Figures {
    std::string input;
    size_t messages = 0;
    double floor = 1e300;
    double calls = 1e300;
    double host = 1e300;
    double stats = 1e300;
    double explain = 1e300;
    long hostPeakKib = 0;
    long statsPeakKib = 0;
    // The CPU time of the fastest run of each: the host reads, parses and scores in threads of their
    // own, side by side.
    double hostCpu = 0;
    double statsCpu = 0;
    double explainCpu = 0;
};

bool Measure(const std::string& input, int repetitions, decltype(&TBP_GetSpamScore) score, Figures& figures) {
    const bool maildir = IsFolder(input);
    Collected collected;
    mail::InitializeMail();
    mail::ReadMail(input, collected);
    if (collected.skipped != 0) {
        return false;
    }
    figures.input = input;
    figures.messages = collected.messages.size();
    const std::string rules = OwnFolder();
    for (int r = 0; r < repetitions; ++r) {
        Clock::time_point start = Clock::now();
        const FloorCount count = maildir ? MaildirFloor(input) : MboxFloor(input);
        figures.floor = std::min(figures.floor, Since(start));
        if (count.messages != figures.messages) {
            std::fprintf(stderr, "host_bench: %s: the floor found %zu messages, the host's reader %zu\n", input.c_str(),
                         count.messages, figures.messages);
            return false;
        }

        EmptyLog();
        start = Clock::now();
        long sum = 0;
        for (const Collected::Fields& fields : collected.messages) {
            gServed = &fields;
            sum += score(1, Serve);
        }
        figures.calls = std::min(figures.calls, Since(start));
        gScoreSum = sum;

        EmptyLog();
        for (auto [arguments, seconds, cpu, peak] :
             {std::tuple{std::vector<std::string>{input}, &figures.host, &figures.hostCpu, &figures.hostPeakKib},
              std::tuple{std::vector<std::string>{"--stats", "--rules", rules, input}, &figures.stats,
                         &figures.statsCpu, &figures.statsPeakKib},
              std::tuple{std::vector<std::string>{"--explain", "--rules", rules, input}, &figures.explain,
                         &figures.explainCpu, static_cast<long*>(nullptr)}}) {
            const RunResult run = RunHost(arguments);
            if (run.status != 0) {
                std::fprintf(stderr, "host_bench: tarvisk-host %s exited with status %d\n", arguments.front().c_str(),
                             run.status);
                return false;
            }
            if (run.seconds < *seconds) {
                *seconds = run.seconds;
                *cpu = run.cpuSeconds;
            }
            if (peak != nullptr) {
                *peak = std::max(*peak, run.peakKib);
            }
        }
        std::fprintf(stderr, "host_bench: %s run %d of %d done\n", input.c_str(), r + 1, repetitions);
    }
    return true;
}

std::string Micro(double seconds, size_t messages) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f µs", seconds * 1e6 / static_cast<double>(messages));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const auto [repetitions, inputs] = ReadArguments(argc, argv);
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: host_bench [--repetitions N] INPUT...\n");
        return 2;
    }
    const std::string pluginPath = OwnFolder() + "Tarvisk.TBP";
    void* library = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", pluginPath.c_str(), dlerror());
        return 1;
    }
    const auto score = reinterpret_cast<decltype(&TBP_GetSpamScore)>(dlsym(library, "TBP_GetSpamScore"));

    std::vector<Figures> all;
    for (const std::string& input : inputs) {
        Figures figures;
        if (!Measure(input, repetitions, score, figures)) {
            return 1;
        }
        all.push_back(figures);
    }
    std::printf("fastest of %d runs in turn; per message in brackets; peak memory of the host's runs\n\n", repetitions);
    std::printf("| input | messages | floor | calls | host | host / (floor + calls) | host cpu | peak |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Figures& f : all) {
        std::printf("| %s | %zu | %.3f s (%s) | %.3f s (%s) | %.3f s (%s) | %.2f | %.3f s | %.1f MiB |\n",
                    f.input.substr(f.input.rfind('/') + 1).c_str(), f.messages, f.floor,
                    Micro(f.floor, f.messages).c_str(), f.calls, Micro(f.calls, f.messages).c_str(), f.host,
                    Micro(f.host, f.messages).c_str(), f.host / (f.floor + f.calls), f.hostCpu,
                    static_cast<double>(f.hostPeakKib) / 1024);
    }
    std::printf(
        "\n| input | messages | floor | `--stats --rules` | stats / floor | stats cpu | `--explain --rules` | explain "
        "/ "
        "floor | explain cpu | stats peak |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Figures& f : all) {
        std::printf("| %s | %zu | %.3f s | %.3f s (%s) | %.2f | %.3f s | %.3f s (%s) | %.2f | %.3f s | %.1f MiB |\n",
                    f.input.substr(f.input.rfind('/') + 1).c_str(), f.messages, f.floor, f.stats,
                    Micro(f.stats, f.messages).c_str(), f.stats / f.floor, f.statsCpu, f.explain,
                    Micro(f.explain, f.messages).c_str(), f.explain / f.floor, f.explainCpu,
                    static_cast<double>(f.statsPeakKib) / 1024);
    }
    return 0;
}
