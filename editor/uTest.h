// The Test window's logic (a window of the editor, not a test): scoring the tables as they stand.
//
// It scores a subject and a sender on the rules that the two tables hold now, before they are saved,
// with the plug-in's own rule functions, and tells the window which rows added points so that it
// can mark them. The tables are only read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/Controls.h"
#include "editor/Rows.h"
#include "editor/uMain.h"

namespace tarvisk::editor {

// What one table's rules gave.
struct TableScore {
    int32_t score = 0;
    std::vector<int32_t> rows;  // the data rows that added points, in order
    int32_t lastRow = 0;        // the last data row looked at
    bool reachedLimit = false;  // stopped at the score limit before the last row
};

struct TestScore {
    TableScore subject;
    bool senderScored = false;  // only while the subject is below the limit
    TableScore sender;
    int32_t total = 0;
};

// Scores the texts as the plug-in would once the tables are saved: each data row is turned into
// the line that Save writes and read back with the plug-in's reader (a row it rejects adds
// nothing), the rows are walked in order until the sum reaches the limit, and the sender counts
// only while the subject is below it.
TestScore ScoreTables(const StringGrid& gridAsunto,
                      const StringGrid& gridSender,
                      std::string_view subject,
                      std::string_view sender);

// The result as the dialog shows it, lines ended with CR LF.
std::string TestScoreText(const TestScore& score);

// Marks the rows that added points in the main window's tables, in place of any earlier marks;
// the current row of a table stays as it is.
class MatchMarks {
  public:
    virtual ~MatchMarks() = default;
    virtual void MarkRows(int32_t page, const std::vector<int32_t>& rows) = 0;
};

// The rules that the Test dialog's buttons make of the sender the user typed or pasted (a whole
// From line is fine), its address cut as the plug-in cuts it; none when the text holds no address.
std::optional<SenderRow> BlockSenderRule(std::string_view sender);  // user and domain Equals, 100
std::optional<SenderRow> BlockDomainRule(std::string_view sender);  // domain Equals, 100
std::optional<SenderRow> AllowSenderRule(std::string_view sender);  // user and domain Equals, -100

struct TfrmTestControls {
    Application& application;
    SenderRuleTarget& senderTab;
    EditBox& txtTestSubject;
    EditBox& txtTestSender;
    EditBox& txtTestResult;  // read only
    MatchMarks& marks;
};

// The dialog's handlers.
class TfrmTest {
  public:
    TfrmTest(const TfrmTestControls& controls, const StringGrid& gridAsunto, const StringGrid& gridSender);

    // Scores the two boxes' texts on the tables as they are now, shows the result and marks the
    // rows. Also run when the dialog opens.
    void btnTestScoreClick();
    // Fill the Sender tab's controls with the rule of their caption for the sender box's address.
    void btnBlockSenderClick();
    void btnBlockDomainClick();
    void btnAllowSenderClick();

  private:
    // Hands the rule that makeRule makes of the sender box's text to the Sender tab.
    void TakeSenderRule(std::optional<SenderRow> (*makeRule)(std::string_view));

    TfrmTestControls c_;
    const StringGrid& gridAsunto_;
    const StringGrid& gridSender_;
};

}  // namespace tarvisk::editor
