// Two small types of the scorers that the rule-file reading and the kept files need too, below all
// of them: what a scoring call does besides scoring, and the parts of a sender that its rules see.
#pragma once

#include <string_view>

namespace tarvisk {

// What scoring does besides scoring, for rule files in a folder. The plug-in always logs the sender
// and always speaks to the user; a tool that scores beside the plug-in or on rules of its own turns
// both off, so that the user's log is not doubled and every warning is shown once, by the plug-in.
struct ScoreEffects {
    bool appendLog = true;
    bool showDialogs = true;
};
inline constexpr ScoreEffects kQuiet{false, false};

// The parts of a sender address that sender rules look at.
struct SenderParts {
    std::string_view user;
    std::string_view domain;
    std::string_view upperUser;
    std::string_view upperDomain;
};

}  // namespace tarvisk
