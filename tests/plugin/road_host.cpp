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
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "TarviskExports.h"

namespace {

struct Script {
    std::map<int32_t, std::string> fields;
    std::map<int32_t, int32_t> sizeAnswers;
    std::map<int32_t, int32_t> fetchAnswers;
    bool fail = false;
};

Script script;
std::vector<const char*> buffersSeen;

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// "ID=VALUE" split in two.
std::pair<int32_t, std::string> Assignment(const std::string& text) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos) {
        throw std::invalid_argument("expected ID=VALUE: " + text);
    }
    return {std::stoi(text.substr(0, eq)), text.substr(eq + 1)};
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
    if (script.fail) {
        throw std::runtime_error("the client failed");
    }
    const std::string& field = script.fields[fieldId];
    const auto length = static_cast<int32_t>(field.size());
    if (buffer == nullptr) {
        const auto answer = script.sizeAnswers.find(fieldId);
        return answer != script.sizeAnswers.end() ? answer->second : length;
    }
    const int32_t written = std::min(size, length);
    std::memcpy(buffer, field.data(), static_cast<size_t>(std::max(written, 0)));
    const auto answer = script.fetchAnswers.find(fieldId);
    return answer != script.fetchAnswers.end() ? answer->second : written;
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
            script.sizeAnswers[id] = std::stoi(n);
            ++i;
        } else if (option == "--fetch-answer") {
            const auto [id, n] = Assignment(value);
            script.fetchAnswers[id] = std::stoi(n);
            ++i;
        } else if (option == "--fail") {
            script.fail = true;
        } else if (option == "--null-callback") {
            nullCallback = true;
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 2;
    }
    using GetSpamScore = int32_t(TBP_CALL*)(TBP_MessageHandle, MessageFieldCallback);
    auto getSpamScore = reinterpret_cast<GetSpamScore>(dlsym(library, "TBP_GetSpamScore"));
    if (getSpamScore == nullptr) {
        std::fprintf(stderr, "no TBP_GetSpamScore in %s\n", argv[1]);
        return 2;
    }
    const int32_t score = getSpamScore(42, nullCallback ? nullptr : Callback);
    std::printf("score %d\n", score);
    std::fflush(stdout);
    dlclose(library);
    return 0;
}
