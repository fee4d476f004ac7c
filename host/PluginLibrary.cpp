/*
 * Loads a plug-in, makes sure that it has every listed export, and forwards calls to three of
 * them. The constructor either resolves all the function pointers or throws, so the other methods
 * use them unchecked. The pointers lead into the library that library_ holds and must not be used
 * after it is gone.
 */
#include "host/PluginLibrary.h"

#include <stdexcept>

namespace tarvisk::host {

namespace {

constexpr const char* kExports[] = {
    "TBP_GetSpamScore", "TBP_NeedCOM",    "TBP_Setup",     "TBP_Initialize", "TBP_Finalize",
    "TBP_GetName",      "TBP_GetVersion", "TBP_GetStatus", "TBP_NeedConfig",
};

}  // namespace

namespace {

std::unique_ptr<platform::Library> Load(const std::string& path) {
    try {
        return std::make_unique<platform::Library>(path);
    } catch (const std::exception& error) {
        // The path is put in front of the loader's own reason, and the caller meets one exception
        // type.
        throw std::runtime_error("cannot load the plug-in " + path + ": " + error.what());
    }
}

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path) : library_(Load(path)) {
    for (const char* name : kExports) {
        if (library_->Symbol(name) == nullptr) {
            throw std::runtime_error(path + " is not a Tarvisk plug-in: it has no export " + name);
        }
    }
    getSpamScore_ = reinterpret_cast<Score>(library_->Symbol("TBP_GetSpamScore"));
    getName_ = reinterpret_cast<CopyOut>(library_->Symbol("TBP_GetName"));
    getVersion_ = reinterpret_cast<CopyOut>(library_->Symbol("TBP_GetVersion"));
}

PluginLibrary::~PluginLibrary() = default;

std::string PluginLibrary::CopiedText(CopyOut copyOut) {
    // A null buffer of size 0 asks for the length alone; zero or less gives an empty text.
    const int32_t length = copyOut(nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(length), '\0');
    const int32_t copied = copyOut(text.data(), length);
    // The second answer is checked too: with a length of 12, a result of 9 keeps 9 bytes, while 20
    // or -1 gives an empty text.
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
