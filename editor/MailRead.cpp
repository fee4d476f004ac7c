/*
 * Reads the inputs one after another and turns what the mail source tells into calls of take,
 * progress reports and tallies. InputPaths cuts the box's text into paths, ReadInputs sends one
 * Reading through them all, and CountInWords puts the tallies into words. The tallies belong to
 * the caller, so what was counted before a cancel is still there when WorkCancelled is raised.
 */
#include "editor/MailRead.h"

#include "reports/ReportText.h"

namespace tarvisk::editor {

namespace {

// Progress is told every so many messages; Cancel is looked at on every one.
constexpr size_t kReportEvery = 64;

class Reading final : public mail::MailSink {
  public:
    Reading(std::string_view stage,
            MailDates dates,
            WorkProgress& progress,
            MailTallies& tallies,
            const std::function<void(const mail::MailMessage&)>& take)
        : stage_(stage), dates_(dates), progress_(progress), tallies_(tallies), take_(take) {}

    bool WantsDates() const override { return dates_ == MailDates::Wanted; }

    bool Message(const mail::MailMessage& message) override {
        // Looked at before take, so a message that comes after the cancel is neither handed on nor
        // counted. Nothing is raised here; ReadInputs does that once the source returns.
        if (progress_.Cancelled()) {
            return false;
        }
        take_(message);
        // Counted only after take has returned, and on across the inputs: with tallies that start
        // at 0, reports come at 64, 128 and so on.
        if (++tallies_.read % kReportEvery == 0) {
            progress_.Report(stage_, tallies_.read, 0);
        }
        return true;
    }

    void Skipped(const std::string& where, mail::SkipReason reason, const std::string& details) override {
        tallies_.skipped.push_back(where + ": " + details);
        ++tallies_.skippedFor[reason];
    }

  private:
    std::string_view stage_;
    MailDates dates_;
    WorkProgress& progress_;
    MailTallies& tallies_;
    const std::function<void(const mail::MailMessage&)>& take_;
};

}  // namespace

std::vector<std::string> InputPaths(std::string_view text) {
    std::vector<std::string> paths;
    size_t start = 0;
    // CR and LF each end a line, so a CR LF pair leaves an empty line between them, which is
    // dropped below. At the end of the text start becomes size + 1, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos) {
            line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
            paths.emplace_back(line);
        }
        start = end + 1;
    }
    return paths;
}

void ReadInputs(mail::MailSource& source,
                const std::vector<std::string>& paths,
                std::string_view stage,
                MailDates dates,
                WorkProgress& progress,
                MailTallies& tallies,
                const std::function<void(const mail::MailMessage&)>& take) {
    Reading reading(stage, dates, progress, tallies, take);
    for (const std::string& path : paths) {
        progress.ThrowIfCancelled();
        progress.Report(stage, tallies.read, 0);
        source.Read(path, reading);
    }
    // The loop looks at Cancel only before each input, so without this a cancel during the last
    // one would pass for a complete reading.
    progress.ThrowIfCancelled();
}

std::string CountInWords(const MailTallies& tallies, std::string_view done) {
    return reports::CountedInWords(tallies.read, done, "", mail::SkipCountsInWords(tallies.skippedFor));
}

}  // namespace tarvisk::editor
