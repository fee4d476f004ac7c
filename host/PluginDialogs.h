// The plug-in's dialogs, which it writes to standard error while it scores: caught around each
// scoring call and shown at the end of the run, each distinct text once, in UTF-8, with how many
// messages it was shown for.
// The catching is the system's (platform::DialogCatch).
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Host.h"

namespace tarvisk::host {

class PluginDialogs {
  public:
    // Runs call with standard error caught, and notes the dialogs it showed.
    template <class Call>
    auto Catch(Call&& call) {
        catch_.Begin();
        auto result = call();
        End();
        return result;
    }

    // Each distinct dialog in the order first shown, "warning (3 messages): text", its CR pairs as
    // indented line breaks; empty when there was none.
    std::string Report() const;

  private:
    void End();
    void Note(const std::string& line);

    platform::DialogCatch catch_;                        // one for the run, around every call
    std::vector<std::pair<std::string, size_t>> shown_;  // the dialog's line and its messages
    std::unordered_map<std::string, size_t> index_;      // where a line stands in shown_
    std::vector<size_t> thisCall_;
};

}  // namespace tarvisk::host
