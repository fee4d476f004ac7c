// --explain: for every message, each rule that added points, the sums, where each scorer stopped,
// and the total.
#include <cstdio>
#include <string>

#include "host/ExplainingReporter.h"
#include "host/Modes.h"

namespace tarvisk::host {

namespace {

class ExplanationReport final : public ExplainingReporter {
  public:
    explicit ExplanationReport(const Options& options) : ExplainingReporter(options), threshold_(options.threshold) {}

    int Finished(const MailTally& tally) override {
        std::string summary = "\n" + ScoredInWords(tally);
        if (threshold_) {
            summary += "; " + std::to_string(marked_) + " at or above " + std::to_string(*threshold_);
        }
        std::puts(summary.c_str());
        return Agreed() ? kExitOk : kExitFailure;
    }

  private:
    void Explained(size_t number, const MailMessage& message, int32_t score, const Explanation& explanation) override {
        marked_ += threshold_ && score >= *threshold_ ? 1u : 0u;
        std::printf("\n%s",
                    FormatExplanation(number, message.origin, message.subject, message.sender, explanation, threshold_)
                        .c_str());
    }

    std::optional<int32_t> threshold_;
    size_t marked_ = 0;
};

int Run(const Options& options) {
    ExplanationReport report(options);
    return ScoreMail(options, report);
}

}  // namespace

extern const ModeInfo kExplainMode{
    "--explain",
    "--explain [OPTIONS] INPUT...",
    "show every rule that added points to each message, and where scoring stopped",
    NeedsMail,
    Run,
};

}  // namespace tarvisk::host
