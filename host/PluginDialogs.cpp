/*
 * Tallies the lines caught during plug-in calls and words them for a report. End splits the text
 * of one call into lines, Note counts each distinct line once for that call, and Report prints
 * them in the order first seen, with the number of messages.
 */
#include "host/PluginDialogs.h"

#include <algorithm>

#include "rules/Cp1252.h"

namespace tarvisk::host {

void PluginDialogs::End() {
    const std::string caught = catch_.End();
    if (caught.empty()) {
        return;
    }
    thisCall_.clear();
    for (size_t start = 0; start < caught.size();) {
        // The min covers a last line without a newline, where find answers npos.
        const size_t end = std::min(caught.find('\n', start), caught.size());
        Note(caught.substr(start, end - start));
        start = end + 1;
    }
}

// Counts a dialog once for the message being scored, however often the call showed it.
void PluginDialogs::Note(const std::string& line) {
    // The index offered is where a new line lands in shown_; for a known line, emplace keeps the
    // old one.
    auto [at, added] = index_.emplace(line, shown_.size());
    if (added) {
        shown_.emplace_back(line, 0);
    }
    if (std::find(thisCall_.begin(), thisCall_.end(), at->second) == thisCall_.end()) {
        thisCall_.push_back(at->second);
        ++shown_[at->second].second;
    }
}

std::string PluginDialogs::Report() const {
    std::string report;
    for (const auto& [line, messages] : shown_) {
        const size_t colon = line.find(": ");
        const bool dialog = line.starts_with("warning: ") || line.starts_with("error: ");
        const std::string kind = dialog ? line.substr(0, colon) : "plug-in";
        std::string text = FromWindows1252(dialog ? line.substr(colon + 2) : line);
        // The dialog's CR pairs are its paragraph breaks.
        for (size_t at = 0; (at = text.find('\r', at)) != std::string::npos;) {
            const size_t length = text.compare(at, 2, "\r\r") == 0 ? 2 : 1;
            text.replace(at, length, "\n    ");
            // Steps over the newline and four spaces just inserted.
            at += 5;
        }
        report +=
            kind + " (" + std::to_string(messages) + (messages == 1 ? " message): " : " messages): ") + text + "\n";
    }
    return report;
}

}  // namespace tarvisk::host
