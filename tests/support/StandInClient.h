// The native stand-in mail client (stand_in_client.cpp) and what its tests share with it beyond the
// fields (ClientFields.h): loading the plug-in as the client does, and the option that gives a field.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "plugin/TarviskExports.h"
#include "tests/support/ClientFields.h"

namespace tarvisk::testing {

using GetSpamScoreFunction = decltype(&TBP_GetSpamScore);

// Loads the library at path and finds its scoring export; on failure says why on standard error and
// answers null. library receives the handle to close once scoring is done.
inline GetSpamScoreFunction LoadScoringExport(const char* path, void*& library) {
    library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return nullptr;
    }
    auto getSpamScore = reinterpret_cast<GetSpamScoreFunction>(dlsym(library, "TBP_GetSpamScore"));
    if (getSpamScore == nullptr) {
        std::fprintf(stderr, "no TBP_GetSpamScore in %s\n", path);
    }
    return getSpamScore;
}

// The stand-in client's option that gives field fieldId the bytes, followed by a blank.
inline std::string FieldOption(int32_t fieldId, std::string_view bytes) {
    return "--field " + std::to_string(fieldId) + "=" + ToHex(bytes) + " ";
}

}  // namespace tarvisk::testing
