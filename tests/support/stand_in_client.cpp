// The stand-in mail client of the native plug-in suites (road, faults, load). It loads the plug-in
// by path as the client does, and must sit in the folder that holds the rule files, since the
// plug-in looks beside the running program.
//
//   stand_in_client LIBRARY [--field ID=HEX] [--pad ID=N] [--query ID=N] [--fetch ID=N]
//                           [--fail-query ID] [--fail-fetch ID] [--null-callback] [--memory-cap-mb N]
//   stand_in_client LIBRARY --load THREADS MESSAGES
//
// One message, handle 42: --field gives a field's bytes in hex (FieldOption in StandInClient.h
// writes it), --pad puts N bytes "x" in front of it, --query and --fetch override the answers to the
// size query and to the fetch (the bytes written never pass the size given), --fail-query and
// --fail-fetch make that call for the field throw (a fetch after writing its buffer), --null-callback
// passes no callback at all, and --memory-cap-mb leaves the process only N megabytes more address
// space than it has at the start, so that a large allocation fails. A fetch writes the last byte of
// the buffer it is given, so that a buffer smaller than its stated size is a sanitizer report.
// Prints "call ID null SIZE" or "call ID buffer#K SIZE" per callback call, K numbering the distinct
// buffers seen, "wrong message handle H" when the handle came back changed, then "score N".
//
// --load scores THREADS x MESSAGES messages of LoadMessages.h on THREADS threads at once and prints
// "scored N wrong M", then the first wrong score if there is one.
#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <latch>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LoadMessages.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/StandInClient.h"

namespace {

using tarvisk::testing::Assignment;
using tarvisk::testing::CopyField;
using GetSpamScore = tarvisk::testing::GetSpamScoreFunction;

constexpr TBP_MessageHandle kMessageHandle = 42;

tarvisk::testing::FieldScript script;
std::set<int32_t> failingQueries;
std::set<int32_t> failingFetches;
std::vector<const char*> buffersSeen;

// The number of the buffer among those seen so far, from 1.
int BufferNumber(const char* buffer) {
    auto seen = std::find(buffersSeen.begin(), buffersSeen.end(), buffer);
    if (seen == buffersSeen.end()) {
        buffersSeen.push_back(buffer);
        seen = buffersSeen.end() - 1;
    }
    return static_cast<int>(seen - buffersSeen.begin()) + 1;
}

int32_t TBP_CALL ScriptedCallback(TBP_MessageHandle message, int32_t fieldId, char* buffer, int32_t size) {
    if (buffer == nullptr) {
        std::printf("call %d null %d\n", fieldId, size);
    } else {
        std::printf("call %d buffer#%d %d\n", fieldId, BufferNumber(buffer), size);
    }
    if (message != kMessageHandle) {
        std::printf("wrong message handle %u\n", message);
    }
    if (buffer == nullptr) {
        if (failingQueries.count(fieldId) != 0) {
            throw std::runtime_error("the client failed");
        }
        return script.Query(fieldId);
    }
    const int32_t written = script.Copy(fieldId, buffer, size);
    // The client may use the whole buffer it was given; a sanitizer catches one that is smaller.
    if (size > written) {
        static_cast<volatile char*>(buffer)[size - 1] = '#';
    }
    if (failingFetches.count(fieldId) != 0) {
        throw std::runtime_error("the client failed");
    }
    return script.FetchAnswer(fieldId, written);
}

// The load run's callback: the message handle says which message, so it keeps no state.
int32_t TBP_CALL LoadCallback(TBP_MessageHandle message, int32_t fieldId, char* buffer, int32_t size) {
    const std::string field = fieldId == SubjectFieldId  ? tarvisk::testing::LoadSubject(message)
                              : fieldId == SenderFieldId ? tarvisk::testing::LoadSender(message)
                                                         : std::string();
    if (buffer == nullptr) {
        return static_cast<int32_t>(field.size());
    }
    return CopyField(field, buffer, size);
}

void Load(GetSpamScore getSpamScore, uint32_t threads, uint32_t messages) {
    std::atomic<uint32_t> wrong{0};
    std::atomic<uint32_t> firstWrong{UINT32_MAX};
    std::latch start(threads);
    std::vector<std::thread> workers;
    for (uint32_t t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // All threads start at once, so that the first calls race to create the log.
            start.arrive_and_wait();
            for (uint32_t i = 0; i < messages; ++i) {
                const uint32_t n = t * messages + i;
                if (getSpamScore(n, LoadCallback) != tarvisk::testing::LoadScore(n)) {
                    ++wrong;
                    uint32_t none = UINT32_MAX;
                    firstWrong.compare_exchange_strong(none, n);
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    std::printf("scored %u wrong %u\n", threads * messages, wrong.load());
    if (wrong != 0) {
        const uint32_t n = firstWrong;
        std::printf("message %u scored %d, expected %d\n", n, getSpamScore(n, LoadCallback),
                    tarvisk::testing::LoadScore(n));
    }
}

// Lets the address space grow by only megabytes more. Under AddressSanitizer, whose shadow
// reserves terabytes, the test caps allocations through the sanitizer's options instead.
void CapMemory(long megabytes) {
#ifdef TARVISK_UNDER_ASAN
    (void)megabytes;
#else
    std::ifstream status("/proc/self/statm");
    unsigned long pages = 0;
    status >> pages;
    const auto limit = static_cast<rlim_t>(pages) * 4096 + static_cast<rlim_t>(megabytes) * 1024 * 1024;
    const rlimit cap{limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) {
        std::perror("setrlimit");
    }
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: stand_in_client LIBRARY [options]\n");
        return 2;
    }
    std::map<int32_t, size_t> pads;
    long memoryCap = 0;
    bool nullCallback = false;
    uint32_t loadThreads = 0;
    uint32_t loadMessages = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--null-callback") {
            nullCallback = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "option %s needs a value\n", option.c_str());
            return 2;
        }
        const std::string value = argv[++i];
        if (option == "--field") {
            const auto [id, hex] = Assignment(value);
            script.fields[id] = tarvisk::testing::FromHex(hex);
        } else if (option == "--pad") {
            const auto [id, n] = Assignment(value);
            pads[id] = std::stoul(n);
        } else if (option == "--query") {
            const auto [id, n] = Assignment(value);
            script.queryAnswers[id] = std::stoi(n);
        } else if (option == "--fetch") {
            const auto [id, n] = Assignment(value);
            script.fetchAnswers[id] = std::stoi(n);
        } else if (option == "--fail-query") {
            failingQueries.insert(std::stoi(value));
        } else if (option == "--fail-fetch") {
            failingFetches.insert(std::stoi(value));
        } else if (option == "--memory-cap-mb") {
            memoryCap = std::stol(value);
        } else if (option == "--load" && i + 1 < argc) {
            loadThreads = static_cast<uint32_t>(std::stoul(value));
            loadMessages = static_cast<uint32_t>(std::stoul(argv[++i]));
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    for (const auto& [id, n] : pads) {
        script.fields[id].insert(0, n, 'x');
    }
    void* library = nullptr;
    const GetSpamScore getSpamScore = tarvisk::testing::LoadScoringExport(argv[1], library);
    if (getSpamScore == nullptr) {
        return 2;
    }
    if (loadThreads > 0) {
        Load(getSpamScore, loadThreads, loadMessages);
    } else {
        if (memoryCap > 0) {
            CapMemory(memoryCap);
        }
        std::printf("score %d\n", getSpamScore(kMessageHandle, nullCallback ? nullptr : ScriptedCallback));
    }
    std::fflush(stdout);
    dlclose(library);
    return 0;
}
