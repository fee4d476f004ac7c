// The Check window as logic: the findings of the rule check that tarvisk-host --check runs, for the
// two tables as they stand now (saved or not), and the lines that the last load left out. Choosing
// a finding selects its row in the main window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/Controls.h"
#include "editor/LoadLoss.h"
#include "editor/uMain.h"
#include "rules/RuleFormat.h"

namespace tarvisk::editor {

// One line of the Check window.
struct CheckItem {
    RuleFile file;
    int32_t row;       // the data row it is about; 0 for none (a line not loaded, the table as a whole)
    std::string text;  // Windows-1252, as the window shows it
};

// The findings for the tables' rows, as the lines that Save would write, then the lines of each file
// that the last load left out.
std::vector<CheckItem> CheckTables(const StringGrid& gridAsunto,
                                   const StringGrid& gridSender,
                                   const LoadLoss& subjectLoss,
                                   const LoadLoss& senderLoss);

struct TfrmCheckControls {
    Application& application;
    ListBox& lstFindings;
    RowSelector& rows;
};

class TfrmCheck {
  public:
    TfrmCheck(const TfrmCheckControls& controls,
              const StringGrid& gridAsunto,
              const StringGrid& gridSender,
              const LoadLoss& subjectLoss,
              const LoadLoss& senderLoss);

    // Checks the tables as they are now and lists the findings. Run when the window opens.
    void Refresh();
    // Selects the row of the chosen finding, if it has one.
    void lstFindingsClick();

  private:
    TfrmCheckControls c_;
    const StringGrid& gridAsunto_;
    const StringGrid& gridSender_;
    const LoadLoss& subjectLoss_;
    const LoadLoss& senderLoss_;
    std::vector<CheckItem> items_;
};

}  // namespace tarvisk::editor
