#include "host/PluginLibrary.h"

#include <dlfcn.h>

#include <stdexcept>

namespace tarvisk::host {

namespace {

constexpr const char* kExports[] = {
    "TBP_GetSpamScore", "TBP_NeedCOM",    "TBP_Setup",     "TBP_Initialize", "TBP_Finalize",
    "TBP_GetName",      "TBP_GetVersion", "TBP_GetStatus", "TBP_NeedConfig",
};

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path) {
    // A bare file name would send the loader through the library search path; the client loads
    // the file it names.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        throw std::runtime_error("cannot load the plug-in " + path + ": " + (why != nullptr ? why : "unknown error"));
    }
    for (const char* name : kExports) {
        if (dlsym(handle_, name) == nullptr) {
            dlclose(handle_);
            throw std::runtime_error(path + " is not a Tarvisk plug-in: it has no export " + name);
        }
    }
    getSpamScore_ = reinterpret_cast<Score>(dlsym(handle_, "TBP_GetSpamScore"));
    getName_ = reinterpret_cast<CopyOut>(dlsym(handle_, "TBP_GetName"));
    getVersion_ = reinterpret_cast<CopyOut>(dlsym(handle_, "TBP_GetVersion"));
}

PluginLibrary::~PluginLibrary() {
    dlclose(handle_);
}

std::string PluginLibrary::CopiedText(CopyOut copyOut) {
    const int32_t length = copyOut(nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(length), '\0');
    const int32_t copied = copyOut(text.data(), length);
    text.resize(static_cast<size_t>(copied > 0 && copied <= length ? copied : 0));
    return text;
}

std::string PluginLibrary::Name() const {
    return CopiedText(getName_);
}

std::string PluginLibrary::Version() const {
    return CopiedText(getVersion_);
}

int32_t PluginLibrary::GetSpamScore(TBP_MessageHandle message, MessageFieldCallback callback) const {
    return getSpamScore_(message, callback);
}

}  // namespace tarvisk::host
