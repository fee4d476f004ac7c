// Reading the inputs that the user listed in a window, for work that runs off the window's thread:
// every message handed on, every skip kept for the report, and a look at Cancel between messages.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/BackgroundWork.h"
#include "mail/Mail.h"

namespace tarvisk::editor {

// The inputs in a box that holds one path per line; blanks around a path and empty lines are left
// out.
std::vector<std::string> InputPaths(std::string_view text);

// What reading the inputs came to.
struct MailTallies {
    size_t read = 0;                   // messages handed on
    std::vector<std::string> skipped;  // "where: details", in the order met
    mail::SkipCounts skippedFor;       // a count by reason
};

// Whether the work has a use for the messages' dates (mail::MailSink::WantsDates).
enum class MailDates { Wanted, LeftOut };

// Reads every input through source, handing each message to take, and reports progress as
// stage with the count of messages read so far. Raises WorkCancelled once the user cancels.
void ReadInputs(mail::MailSource& source,
                const std::vector<std::string>& paths,
                std::string_view stage,
                MailDates dates,
                WorkProgress& progress,
                MailTallies& tallies,
                const std::function<void(const mail::MailMessage&)>& take);

// "3 messages scored, 1 skipped (1 not a mail message)", with the verb of the work.
std::string CountInWords(const MailTallies& tallies, std::string_view done);

}  // namespace tarvisk::editor
