// The plain scoring mode: one row per message, score, sender and subject, and a count line.
#include <cstdio>
#include <string>

#include "host/MailRun.h"
#include "host/Modes.h"
#include "reports/ReportText.h"
#include "reports/RuleWords.h"

namespace tarvisk::host {

using reports::Shown;

namespace {

constexpr size_t kSenderColumn = 44;

void PrintRow(const std::string& mark,
              const std::string& score,
              const std::string& sender,
              const std::string& subject) {
    std::string line = mark;
    // Right-aligns the score in six places: "95" gets four spaces before it, and a longer score is
    // printed whole. The size is compared first because the unsigned subtraction would wrap around
    // for such a score.
    line.append(score.size() < 6 ? 6 - score.size() : 0, ' ').append(score).append("  ").append(sender);
    line.append(reports::ColumnGap(reports::Utf8Width(sender), kSenderColumn)).append(subject);
    std::puts(line.c_str());
}

class ScoreTable final : public MailReporter {
  public:
    explicit ScoreTable(const Options& options) : threshold_(options.threshold) {}

    void Started(const PluginClient* plugin) override {
        std::puts(plugin->Banner().c_str());
        // The heading takes the same two-place mark as the rows when a threshold is given, so the
        // columns stay in line.
        PrintRow(threshold_.Given() ? "  " : "", "score", "sender", "subject");
    }

    std::string Scored(size_t, const mail::MailMessage& message, std::optional<PluginScore> pluginScore) override {
        // A message without a plug-in score is printed and held against the threshold as 0.
        const int32_t score = pluginScore ? pluginScore->value : 0;
        const bool marked = threshold_.Count(score);
        PrintRow(threshold_.Given() ? (marked ? "* " : "  ") : "", std::to_string(score), Shown(message.sender),
                 Shown(message.subject));
        return {};
    }

    int Finished(const MailTally& tally) override {
        std::puts(threshold_.CountLine(tally).c_str());
        // The status does not depend on how many messages reached the threshold; only the count
        // line tells that.
        return kExitOk;
    }

  private:
    ThresholdCount threshold_;
};

}  // namespace

// A const at namespace scope is private to its source file by default; extern lets others refer to
// it. The empty first text stands where kStatsMode has its option word.
extern const ModeInfo kScoreMode{
    "",
    "[OPTIONS] INPUT...\n"
    "[OPTIONS] --subject TEXT --sender TEXT",
    "score each message through the plug-in",
    NeedsMail,
    ScoreMailInto<ScoreTable>,
};

}  // namespace tarvisk::host
