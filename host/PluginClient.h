// The mail client's side of the plug-in: the library loaded by path, and the field callback that
// serves the message being scored.
#pragma once

#include <cstdint>
#include <string>

#include "host/PluginLibrary.h"
#include "mail/Mail.h"

namespace tarvisk::host {

// Tarvisk.TBP beside this program, where the client keeps it.
std::string DefaultPluginPath();

class PluginClient {
  public:
    // Loads the plug-in at path (DefaultPluginPath when empty); raises std::runtime_error as
    // PluginLibrary does.
    explicit PluginClient(const std::string& path);

    const std::string& Path() const { return path_; }

    // The plug-in's name, version and path, as the first line of a report.
    std::string Banner() const;

    // The plug-in's score for message, its fields served by the callback during the call.
    int32_t Score(const mail::MailMessage& message) const;

  private:
    std::string path_;
    PluginLibrary library_;
};

}  // namespace tarvisk::host
