// A stand-in mail client for the whole-road tests: loads the plug-in by path as the client does,
// answers field requests from a script given on the command line, and prints every callback call
// and the score. It must sit in the folder that holds the rule files, since the plug-in looks
// beside the running program.
//
//   road_host LIBRARY [--field ID=HEX] [--size ID=N] [--fetch-answer ID=N] [--fail] [--null-callback]
//
// --field gives a field's bytes in hex; --size overrides the answer to its size query; --fetch-answer
// overrides the count a fetch answers (the bytes written stay within the size passed); --fail makes
// every callback call throw. Output: "call ID null SIZE" or "call ID buffer#K SIZE" per call, K
// numbering the distinct buffers seen, then "score N".
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/StandInClient.h"

namespace {

using tarvisk::testing::Assignment;

tarvisk::testing::FieldScript script;
bool failing = false;
std::vector<const char*> buffersSeen;

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

int32_t TBP_CALL Callback(TBP_MessageHandle message, int32_t fieldId, char* buffer, int32_t size) {
    if (buffer == nullptr) {
        std::printf("call %d null %d\n", fieldId, size);
    } else {
        auto seen = std::find(buffersSeen.begin(), buffersSeen.end(), buffer);
        if (seen == buffersSeen.end()) {
            buffersSeen.push_back(buffer);
            seen = buffersSeen.end() - 1;
        }
        std::printf("call %d buffer#%d %d\n", fieldId, static_cast<int>(seen - buffersSeen.begin()) + 1, size);
    }
    if (message != 42) {
        std::printf("wrong message handle %u\n", message);
    }
    if (failing) {
        throw std::runtime_error("the client failed");
    }
    if (buffer == nullptr) {
        return script.Query(fieldId);
    }
    return script.FetchAnswer(fieldId, script.Copy(fieldId, buffer, size));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: road_host LIBRARY [options]\n");
        return 2;
    }
    bool nullCallback = false;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--field") {
            const auto [id, hex] = Assignment(value);
            script.fields[id] = FromHex(hex);
            ++i;
        } else if (option == "--size") {
            const auto [id, n] = Assignment(value);
            script.queryAnswers[id] = std::stoi(n);
            ++i;
        } else if (option == "--fetch-answer") {
            const auto [id, n] = Assignment(value);
            script.fetchAnswers[id] = std::stoi(n);
            ++i;
        } else if (option == "--fail") {
            failing = true;
        } else if (option == "--null-callback") {
            nullCallback = true;
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    void* library = nullptr;
    const auto getSpamScore = tarvisk::testing::LoadScoringExport(argv[1], library);
    if (getSpamScore == nullptr) {
        return 2;
    }
    const int32_t score = getSpamScore(42, nullCallback ? nullptr : Callback);
    std::printf("score %d\n", score);
    std::fflush(stdout);
    dlclose(library);
    return 0;
}
