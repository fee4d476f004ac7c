// A plug-in library loaded by path at run time, as the mail client loads it, used through its
// exports only.
#pragma once

#include <cstdint>
#include <string>

namespace tarvisk::host {

// The client's field callback: the message handle, the field, a buffer (null for a size query)
// and its size; answers a byte count.
#ifdef _WIN32
#define TARVISK_HOST_CALL __stdcall
#else
#define TARVISK_HOST_CALL
#endif
using FieldCallback = int32_t(TARVISK_HOST_CALL*)(uint32_t message, int32_t fieldId, char* buffer, int32_t size);

inline constexpr int32_t kSubjectFieldId = 100004;
inline constexpr int32_t kSenderFieldId = 100003;

class PluginLibrary {
  public:
    // Loads the library and looks up all nine exports; raises std::runtime_error naming what is
    // missing.
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    std::string Name() const;
    std::string Version() const;
    int32_t GetSpamScore(uint32_t message, FieldCallback callback) const;

  private:
    using CopyOut = int32_t(TARVISK_HOST_CALL*)(char*, int32_t);
    using Score = int32_t(TARVISK_HOST_CALL*)(uint32_t, FieldCallback);

    // Asks a copy-out export for its length, then for the text.
    static std::string CopiedText(CopyOut copyOut);

    void* handle_ = nullptr;
    Score getSpamScore_ = nullptr;
    CopyOut getName_ = nullptr;
    CopyOut getVersion_ = nullptr;
};

}  // namespace tarvisk::host
