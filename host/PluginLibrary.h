// A plug-in library loaded by path at run time, as the mail client loads it, used through its
// exports only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Host.h"
#include "plugin/TarviskExports.h"

namespace tarvisk::host {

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
    int32_t GetSpamScore(TBP_MessageHandle message, MessageFieldCallback callback) const;

  private:
    using CopyOut = decltype(&TBP_GetName);
    using Score = decltype(&TBP_GetSpamScore);

    // Asks a copy-out export for its length, then for the text.
    static std::string CopiedText(CopyOut copyOut);

    std::unique_ptr<platform::Library> library_;
    Score getSpamScore_ = nullptr;
    CopyOut getName_ = nullptr;
    CopyOut getVersion_ = nullptr;
};

}  // namespace tarvisk::host
