// What --explain and --stats share: each message explained by the scorers in this process beside
// the plug-in's own score, and a word on standard error when the two disagree.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "host/MailRun.h"
#include "host/RulesFolder.h"
#include "reports/Explain.h"

namespace tarvisk::host {

class ExplainingReporter : public MailReporter {
  public:
    // Explains with the rule files of options: those of --rules, or those beside this program, each
    // hit noted as detail says; the report begins with a banner unless told otherwise.
    ExplainingReporter(const Options& options, reports::HitDetail detail, bool banner = true)
        : folder_(RulesFolder(options)), detail_(detail), banner_(banner) {}

    // The banner: the plug-in's name and version, or the folder of --rules, whose files are then
    // read once: with no plug-in to agree with, a file changed during the run would only mix two
    // sets of rules.
    void Started(const PluginClient* plugin) final {
        if (banner_) {
            std::puts(plugin != nullptr ? plugin->Banner().c_str() : ("Rules in " + folder_).c_str());
        }
        if (plugin == nullptr) {
            held_.emplace(folder_);
        }
    }

    std::string Scored(size_t number, const mail::MailMessage& message, std::optional<PluginScore> pluginScore) final {
        const reports::Explanation explanation =
            held_ ? reports::ExplainMessage(held_->Subject(), held_->Sender(), message.subject, message.sender, detail_)
                  : reports::ExplainMessage(folder_, message.subject, message.sender, detail_);
        const int32_t score = pluginScore ? pluginScore->value : explanation.total;
        // A log that cannot be written is told once for the run; otherwise only a rule file that
        // changed between the two scorings makes them differ.
        if (score != explanation.total && !(pluginScore && pluginScore->logFailed)) {
            agreed_ = false;
            std::fflush(stdout);
            std::fprintf(stderr,
                         "tarvisk-host: message %zu: the plug-in scored %d, the explanation %d; did a rule file "
                         "change?\n",
                         number, score, explanation.total);
        }
        Explained(number, message, score, explanation);
        return pluginScore ? std::string() : explanation.error;
    }

  protected:
    const std::string& Folder() const { return folder_; }

    // One message, the plug-in's score and the explanation.
    virtual void Explained(size_t number,
                           const mail::MailMessage& message,
                           int32_t score,
                           const reports::Explanation& explanation) = 0;

    // Whether every explanation so far came to the plug-in's score.
    bool Agreed() const { return agreed_; }

  private:
    std::string folder_;
    reports::HitDetail detail_;
    bool banner_;
    std::optional<reports::HeldRules> held_;
    bool agreed_ = true;
};

}  // namespace tarvisk::host
