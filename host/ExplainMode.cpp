// --explain: for every message, each rule that added points, the sums, where each scorer stopped,
// and the total.
#include <cstdio>
#include <string>

#include "host/ExplainingReporter.h"
#include "host/Modes.h"

namespace tarvisk::host {

namespace {

// The base class explains each message and hands it to Explained; this class prints it and keeps
// the count. The threshold is needed twice: threshold_ marks single messages, count_ makes the
// closing line.
class ExplanationReport final : public ExplainingReporter {
  public:
    explicit ExplanationReport(const Options& options)
        : ExplainingReporter(options, reports::HitDetail::InWords),
          threshold_(options.threshold),
          count_(options.threshold) {}

    int Finished(const MailTally& tally) override {
        std::puts(("\n" + count_.CountLine(tally)).c_str());
        // A single disagreement between the plug-in and the explanation is enough for
        // kExitFailure.
        return Agreed() ? kExitOk : kExitFailure;
    }

  private:
    void Explained(size_t number,
                   const mail::MailMessage& message,
                   int32_t score,
                   const reports::Explanation& explanation) override {
        // Counts the plug-in's score where there is one, whereas the text shows the explanation's
        // total.
        count_.Count(score);
        const std::string text = reports::FormatExplanation(number, message.origin, message.subject, message.sender,
                                                            explanation, threshold_);
        std::fputc('\n', stdout);
        // Writes by length, as the text already ends with a line feed and puts would add another.
        std::fwrite(text.data(), 1, text.size(), stdout);
    }

    std::optional<int32_t> threshold_;
    ThresholdCount count_;
};

}  // namespace

extern const ModeInfo kExplainMode{
    "--explain",
    "--explain [OPTIONS] INPUT...",
    "show every rule that added points to each message, and where scoring stopped",
    NeedsMail,
    ScoreMailInto<ExplanationReport>,
};

}  // namespace tarvisk::host
