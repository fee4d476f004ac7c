// The plug-in's dialogs, which it writes to standard error while it scores: caught around each
// scoring call and shown at the end of the run, each distinct text once, in UTF-8, with how many
// messages it was shown for.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvisk::host {

class PluginDialogs {
  public:
    PluginDialogs();
    ~PluginDialogs();
    PluginDialogs(const PluginDialogs&) = delete;
    PluginDialogs& operator=(const PluginDialogs&) = delete;

    // Runs call with standard error caught, and notes the dialogs it showed.
    template <class Call>
    auto Catch(Call&& call) {
        Begin();
        auto result = call();
        End();
        return result;
    }

    // Each distinct dialog in the order first shown, "warning (3 messages): text", its CR pairs as
    // indented line breaks; empty when there was none.
    std::string Report() const;

  private:
    void Begin();
    void End();
    void Note(const std::string& line);

    int capture_ = -1;  // where standard error points during a call; -1 when nothing is caught
    int saved_ = -1;    // the real standard error
    std::vector<std::pair<std::string, size_t>> shown_;  // the dialog's line and its messages
    std::unordered_map<std::string, size_t> index_;      // where a line stands in shown_
    std::vector<size_t> thisCall_;
};

}  // namespace tarvisk::host
