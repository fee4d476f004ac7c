// The Statistics window as logic: chosen mail scored with the tables as they stand (saved or not),
// and per row the messages it added points to and how many of those reached the threshold, as
// tarvisk-host --stats --rules reports them for the saved files. Rows that never added points come
// first, then those that most often pushed a message the way its total did not go. The mail is read
// and scored off the window's thread; choosing a line selects its row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/BackgroundWork.h"
#include "editor/Controls.h"
#include "editor/uMain.h"
#include "mail/Mail.h"

namespace tarvisk::editor {

struct TfrmStatsControls {
    Application& application;
    RowSelector& rows;
    EditBox& txtStatsInputs;     // the mail to score, one file or folder per line
    EditBox& txtStatsThreshold;  // the total that counts as reached
    ListBox& lstStats;           // the column titles, one line per rule, the count line
    ChartView& chtStats;         // the scores of each input and the rules that hit most
    EditBox& txtStatsStatus;     // read only: progress, then what could not be read
    ProgressBar& prgStats;
    Button& btnStatsRun;
    Button& btnStatsCancel;
};

// The result of one run, in Windows-1252 as the window shows it.
struct StatsReport {
    std::vector<std::string> lines;                       // the table: titles, the rules, the count line
    std::vector<std::pair<RuleFile, int32_t>> rowOfLine;  // per line, the row it is about (0 for none)
    std::string status;                                   // what could not be read, or why nothing was scored
    reports::Chart chart;                                 // as --stats --plot draws it
};

class TfrmStats {
  public:
    TfrmStats(const TfrmStatsControls& controls,
              const StringGrid& gridAsunto,
              const StringGrid& gridSender,
              mail::MailSource& mail);

    // Takes the tables as they are now and starts scoring the inputs; the window's timer then
    // calls Tick until it answers false.
    void btnStatsRunClick();
    void btnStatsCancelClick();
    // Shows the progress, and the report once the work has ended; false when no work is running.
    bool Tick();
    // Selects the row of the chosen line, if it is about one.
    void lstStatsClick();
    bool Running() const { return work_.State().running; }

  private:
    void Show(const StatsReport& report);

    TfrmStatsControls c_;
    const StringGrid& gridAsunto_;
    const StringGrid& gridSender_;
    mail::MailSource& mail_;
    StatsReport pending_;  // written by the work, read once it has ended
    StatsReport shown_;
    // Declared last, so that it is the first to go: it ends the work, which writes into pending_.
    BackgroundWork work_;
};

}  // namespace tarvisk::editor
