// The Learn window as logic: spam and ham inputs (files or folders, several of each) and the share
// of ham that the proposed rules may flag; the learner of tarvisk-host --learn runs off the
// window's thread on the tables as they stand (saved or not) and on that mail, and its report is
// shown as the command line gives it, beside the chart that --learn --plot draws. Add proposed
// rules appends the proposal to the tables as unsaved rows, as Import does. Nothing is written until
// Save.
#pragma once

#include <string>
#include <vector>

#include "editor/BackgroundWork.h"
#include "editor/Controls.h"
#include "mail/Mail.h"
#include "rules/RuleFormat.h"

namespace tarvisk::editor {

struct TfrmLearnControls {
    Application& application;
    EditBox& txtLearnSpam;      // the spam, one file or folder per line
    EditBox& txtLearnHam;       // the ham, likewise
    EditBox& txtLearnHamShare;  // the percentage of ham that may be flagged
    EditBox& txtLearnReport;    // read only
    ChartView& chtLearn;        // the trade in the folds and the held-out scores
    EditBox& txtLearnStatus;    // read only: the stage of the work
    ProgressBar& prgLearn;
    Button& btnLearnRun;
    Button& btnLearnCancel;
    Button& btnLearnAdd;
    StringGrid& gridAsunto;
    StringGrid& gridSender;
};

// What a learning run gives the window, in Windows-1252 as the window shows it.
struct LearnOutcome {
    std::string report;                        // lines ended with CR LF
    reports::Chart chart;                      // none when nothing was learned
    std::vector<TSubjectFormat> subjectRules;  // the proposed rules, in file order
    std::vector<TSenderFormat> senderRules;
};

class TfrmLearn {
  public:
    TfrmLearn(const TfrmLearnControls& controls, mail::MailSource& mail);

    // Takes the tables as they are now and starts learning; the window's timer then calls Tick
    // until it answers false.
    void btnLearnRunClick();
    void btnLearnCancelClick();
    // Appends the proposed rules of the last run to the tables, once.
    void btnLearnAddClick();
    // Shows the progress, and the report once the work has ended; false when no work is running.
    bool Tick();
    bool Running() const { return work_.State().running; }

  private:
    TfrmLearnControls c_;
    mail::MailSource& mail_;
    LearnOutcome pending_;  // written by the work, read once it has ended
    LearnOutcome shown_;
    // Declared last, so that it is the first to go: it ends the work, which writes into pending_.
    BackgroundWork work_;
};

}  // namespace tarvisk::editor
