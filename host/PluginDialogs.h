// The plug-in's dialogs, which it writes to standard error while it scores: caught around each
// scoring call and shown at the end of the run, each distinct text once, in UTF-8, with how many
// messages it was shown for.
//
// The catching swaps the C library's stderr stream (which glibc lets a program set) for one in
// memory during the call; the descriptor stays as it is, so a sanitizer's or the system's words
// still reach the user.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvisk::host {

class PluginDialogs {
  public:
    PluginDialogs() = default;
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

    std::FILE* saved_ = nullptr;   // the real stderr, during a call
    std::FILE* caught_ = nullptr;  // the stream in memory that stands in for it, made once for the run
    bool catching_ = false;
    char* bytes_ = nullptr;
    size_t size_ = 0;  // what the call wrote: the stream is wound back after every call
    std::vector<std::pair<std::string, size_t>> shown_;  // the dialog's line and its messages
    std::unordered_map<std::string, size_t> index_;      // where a line stands in shown_
    std::vector<size_t> thisCall_;
};

}  // namespace tarvisk::host
