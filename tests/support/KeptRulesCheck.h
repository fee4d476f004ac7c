// Holds the plug-in's kept-file walk to the plain walk, for the differential test and the fuzz
// target: random rule files (rules that now and then match, rejected lines, lone CRs, LF line ends,
// 0x1A marks, lines longer than a read, wrong or missing headers), random messages, and random edits
// between calls, most of them keeping the file's size. The plain walk runs when an observer listens,
// the kept walk when none does; both must give the same score, dialogs, log bytes and errors.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "rules/RuleFormat.h"
#include "scoring/uCheck.h"
#include "tests/support/TempFolder.h"

namespace tarvisk::testing {

// Where the checks take their choices from: Pick(n) answers a number below n (n > 0).
using Chooser = std::function<uint32_t(uint32_t)>;

inline const std::vector<std::string> kCheckWords = {"win", "WIN", "Free", "free", "pills", "x",  "offer",
                                                     "a.b", "7",   "",     "spam", "Ab",    "!!", "ex.org"};

inline std::string CheckWord(const Chooser& pick) {
    return kCheckWords[pick(static_cast<uint32_t>(kCheckWords.size()))];
}

inline std::string CheckPoints(const Chooser& pick) {
    static const char* const kPoints[] = {"0", "1", "5", "30", "60", "100", "-10", "-60", "2147483647", "007", "x"};
    return kPoints[pick(11)];
}

// One random line of a rule file of the kind which.
inline std::string CheckLine(RuleFile which, const Chooser& pick) {
    switch (pick(12)) {
        case 0:
            return "";
        case 1: {
            std::string junk;
            for (uint32_t i = pick(20); i > 0; --i) {
                static const std::string kBytes = std::string("1\x84\xC5\x03\r a0", 8);
                junk.push_back(kBytes[pick(static_cast<uint32_t>(kBytes.size()))]);
            }
            return junk;
        }
        case 2:
            // Longer than a read of the file.
            return FormatSubjectLine(1, std::string(16 * 1024 + pick(9000), 'w'), false, "1");
        default:
            break;
    }
    const std::string word = CheckWord(pick);
    const bool caseMatters = pick(2) == 0;
    if (which == RuleFile::Subject) {
        return FormatSubjectLine(static_cast<int32_t>(pick(9)), word, caseMatters, CheckPoints(pick));
    }
    return FormatSenderLine(static_cast<int32_t>(pick(17)), CheckWord(pick), static_cast<int32_t>(pick(17)), word,
                            caseMatters, CheckPoints(pick));
}

// A random rule file of up to a few thousand lines, most of them short.
inline std::string CheckFile(RuleFile which, const Chooser& pick, uint32_t mostLines = 2000) {
    std::string file;
    switch (pick(8)) {
        case 0:
            return file;
        case 1:
            file = "# not the header";
            break;
        default:
            file = RulesFileHeader;
            break;
    }
    const uint32_t lines = pick(3) == 0 ? pick(mostLines) : pick(40);
    for (uint32_t i = 0; i <= lines; ++i) {
        const uint32_t end = pick(20);
        file += end == 0 ? "\n" : end == 1 ? "\r" : end == 2 ? "\x1A" : "\r\n";
        file += CheckLine(which, pick);
    }
    if (pick(2) == 0) {
        file += "\r\n";
    }
    return file;
}

// Changes bytes of file in place, keeping its size, or now and then cuts or lengthens it.
inline void EditFile(std::string& file, const Chooser& pick) {
    static const std::string kBytes = std::string("019\x84\xC5\x03\r\n\x1A wWinx-", 16);
    const uint32_t how = pick(10);
    if (how == 0) {
        file.resize(pick(static_cast<uint32_t>(file.size()) + 1));
        return;
    }
    if (how == 1) {
        file += "\r\n" + CheckLine(RuleFile::Subject, pick);
        return;
    }
    if (file.empty()) {
        return;
    }
    for (uint32_t n = 1 + pick(3); n > 0; --n) {
        file[pick(static_cast<uint32_t>(file.size()))] = kBytes[pick(static_cast<uint32_t>(kBytes.size()))];
    }
}

// Rewrites a file in place, keeping its time stamp, so that nothing but its bytes tells the edit.
inline void RewriteKeepingTime(const TempFolder& folder, const char* name, const std::string& bytes) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(folder.PathOf(name), error);
    folder.Write(name, bytes);
    if (!error) {
        std::filesystem::last_write_time(folder.PathOf(name), time, error);
    }
}

inline std::string CheckSubject(const Chooser& pick) {
    std::string subject;
    for (uint32_t n = pick(5); n > 0; --n) {
        subject += CheckWord(pick) + (pick(2) == 0 ? " " : "");
    }
    return subject;
}

inline std::string CheckSender(const Chooser& pick) {
    switch (pick(4)) {
        case 0:
            return CheckWord(pick);
        case 1:
            return CheckWord(pick) + "@" + CheckWord(pick);
        default:
            return "Name <" + CheckWord(pick) + "@" + CheckWord(pick) + ">";
    }
}

// What one scoring call gave: its score or its error, the dialogs and the log lines it wrote.
struct CallOutcome {
    MessageScore score;
    std::string error;
    std::string dialogs;
    std::string log;
    bool operator==(const CallOutcome& other) const {
        return score.subject == other.score.subject && score.senderScored == other.score.senderScored &&
               score.sender == other.score.sender && score.total == other.score.total && error == other.error &&
               dialogs == other.dialogs && log == other.log;
    }
};

inline void PrintTo(const CallOutcome& outcome, std::ostream* out) {
    *out << "score " << outcome.score.subject << "+" << outcome.score.sender << "=" << outcome.score.total
         << (outcome.score.senderScored ? "" : " (no sender)") << ", error '" << outcome.error << "', dialogs '"
         << outcome.dialogs << "', log '" << outcome.log << "'";
}

// Scores a message on the rule files of folder, through the plain walk or the kept one. Dialogs
// go to standard error, which captureDialogs(run) gathers.
inline CallOutcome ScoreInFolder(const TempFolder& folder,
                                 const std::string& subject,
                                 const std::string& sender,
                                 bool plain,
                                 const std::function<std::string(const std::function<void()>&)>& captureDialogs) {
    // An observer that hears nothing still takes the plain walk.
    ScoreObserver listener;
    CallOutcome outcome;
    const std::string logBefore = folder.Read("Tarvisk.log");
    const RuleSource rules = RuleSource::InFolder(folder.Folder());
    outcome.dialogs = captureDialogs([&] {
        try {
            outcome.score = ScoreMessage(subject, sender, rules, rules, plain ? &listener : nullptr);
        } catch (const std::system_error& error) {
            outcome.error = error.what();
        }
    });
    outcome.log = folder.Read("Tarvisk.log").substr(logBefore.size());
    return outcome;
}

}  // namespace tarvisk::testing
