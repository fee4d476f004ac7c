#include "host/MailRun.h"

#include <cstdio>

#include "host/Inputs.h"

namespace tarvisk::host {

namespace {

class ScoringSink final : public MailSink {
  public:
    ScoringSink(const PluginClient& plugin, MailReporter& reporter) : plugin_(plugin), reporter_(reporter) {}

    bool Message(const MailMessage& message) override {
        std::fflush(stdout);  // the plug-in's dialogs go to standard error between the rows
        const int32_t score = plugin_.Score(message);
        reporter_.Scored(++tally_.scored, message, score);
        return true;
    }

    void Skipped(const std::string& where, SkipReason reason, const std::string& details) override {
        ++tally_.skipped;
        ++tally_.skippedFor[reason];
        std::fflush(stdout);
        std::fprintf(stderr, "tarvisk-host: skipped %s: %s\n", where.c_str(), details.c_str());
    }

    const MailTally& Tally() const { return tally_; }

  private:
    const PluginClient& plugin_;
    MailReporter& reporter_;
    MailTally tally_;
};

}  // namespace

int ScoreMail(const Options& options, MailReporter& reporter) {
    const PluginClient plugin(options.plugin);
    reporter.Started(plugin);
    ScoringSink sink(plugin, reporter);
    ReadInputs(options, sink);
    return reporter.Finished(sink.Tally());
}

std::string ScoredInWords(const MailTally& tally) {
    std::string words = std::to_string(tally.scored) + (tally.scored == 1 ? " message" : " messages") + " scored";
    if (tally.skipped != 0) {
        words += ", " + std::to_string(tally.skipped) + " skipped (";
        bool first = true;
        for (const auto& [reason, count] : tally.skippedFor) {
            words += (first ? "" : ", ") + std::to_string(count) + " " + std::string(SkipReasonWords(reason));
            first = false;
        }
        words += ")";
    }
    return words;
}

}  // namespace tarvisk::host
