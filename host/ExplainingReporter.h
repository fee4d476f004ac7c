// What --explain and --stats share: each message explained by the scorers in this process beside
// the plug-in's own score, and a word on standard error when the two disagree.
#pragma once

#include <cstdio>
#include <string>

#include "host/Explain.h"
#include "host/MailRun.h"

namespace tarvisk::host {

class ExplainingReporter : public MailReporter {
  public:
    // Explains with the rule files in folder (ending with a path separator).
    explicit ExplainingReporter(std::string folder) : folder_(std::move(folder)) {}

    void Scored(size_t number, const MailMessage& message, int32_t score) final {
        const Explanation explanation = ExplainMessage(folder_, message.subject, message.sender);
        if (score != explanation.total) {
            // Only a rule file that changed between the two scorings brings this about.
            agreed_ = false;
            std::fflush(stdout);
            std::fprintf(stderr,
                         "tarvisk-host: message %zu: the plug-in scored %d, the explanation %d; did a rule file "
                         "change?\n",
                         number, score, explanation.total);
        }
        Explained(number, message, score, explanation);
    }

  protected:
    // One message, the plug-in's score and the explanation.
    virtual void Explained(size_t number,
                           const MailMessage& message,
                           int32_t score,
                           const Explanation& explanation) = 0;

    // Whether every explanation so far came to the plug-in's score.
    bool Agreed() const { return agreed_; }

  private:
    std::string folder_;
    bool agreed_ = true;
};

}  // namespace tarvisk::host
