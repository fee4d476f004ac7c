// The main window's logic: the two rule tables, loading and saving the rule files, the commands.
//
// It reaches the window only through the control interfaces of Controls.h.
//
// The editor's names come from its first, Spanish-speaking author and are kept:
//   asunto      subject: gridAsunto, cmbAsunto, txtAsunto are the Subject tab's controls
//   remitentes  senders: tsRemitentes is the Sender tab
//   pestanyas   tabs: the page control that holds the two tabs
//   May         case matters: chkAsuntoMay and chkSenderMay are the "Case matters" boxes
//   u...        a unit of the program: uMain (this window), uTest (the Test window), uFunciones (helpers)
//   T...        a type: TfrmMain is the main window's type, TSubjectFormat a subject rule
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/Controls.h"
#include "editor/FileStore.h"
#include "editor/LoadLoss.h"
#include "editor/Rows.h"
#include "generated/TarviskVersion.h"
#include "rules/RuleFormat.h"

namespace tarvisk::editor {

inline constexpr std::string_view kApplicationTitle = "Anti-Spam Tarvisk for The Bat!";
inline constexpr std::string_view kMainWindowCaption = TARVISK_EDITOR_CAPTION;

inline constexpr int32_t kSubjectPage = 0;
inline constexpr int32_t kSenderPage = 1;

// The controls the logic drives, owned by the window.
struct TfrmMainControls {
    Application& application;
    PageControl& pestanyas;

    StringGrid& gridAsunto;
    DropDownList& cmbAsunto;
    EditBox& txtAsunto;
    CheckBox& chkAsuntoMay;
    SpinEdit& speAsunto;
    CheckBox& chkAsuntoKill;

    StringGrid& gridSender;
    DropDownList& cmbSenderUser;
    EditBox& txtSenderUser;
    DropDownList& cmbSenderDomain;
    EditBox& txtSenderDomain;
    CheckBox& chkSenderMay;
    SpinEdit& speSender;
    CheckBox& chkSenderKill;
};

// Takes a sender rule into the main window's Sender tab, ready for Add.
class SenderRuleTarget {
  public:
    virtual ~SenderRuleTarget() = default;
    virtual void ShowSenderRule(const SenderRow& row) = 0;
};

// Makes a row of a table current in the main window, on its tab, as a click on it does.
class RowSelector {
  public:
    virtual ~RowSelector() = default;
    virtual void SelectRow(RuleFile file, int32_t row) = 0;
};

// The handlers of the main window. Each one catches every error that would leave it and shows it
// in the application's error box, so the program goes on.
class TfrmMain final : public SenderRuleTarget, public RowSelector {
  public:
    TfrmMain(const TfrmMainControls& controls, FileStore& files);

    // Loads both rule files from the current folder into the tables, and warns once when lines of
    // them could not be shown. An error ends the loading where it arose; the warning still names
    // what either file lost, and the first Save still keeps each such file in its .bak.
    void FormCreate();
    // Writes both tables to the rule files. The first Save after a load that left lines of a file
    // out first keeps that file as it was in its .bak.
    void btnSaveClick();
    // Copies the current row of a table into the edit controls of its tab.
    void gridAsuntoClick();
    void gridSenderClick();
    // Appends the edit controls' rule to the active tab's table.
    void btnAddClick();
    // Writes the edit controls' rule over the current row of the active tab's table.
    void btnModifyClick();
    // Removes the current row of the active tab's table.
    void btnDelClick();
    // A kill rule gets the most points there are; the points box is locked while the box is checked.
    void chkAsuntoKillClick();
    void chkSenderKillClick();
    // Closes the window without saving and without asking.
    void btnCloseClick();

    // Brings the Sender tab to the front with its edit controls showing row, ready for Add.
    void ShowSenderRule(const SenderRow& row) override;
    // Brings the file's tab to the front with row current and shown in the edit controls.
    void SelectRow(RuleFile file, int32_t row) override;

    // What the last load left out of a file's table.
    const LoadLoss& DroppedAtLoad(RuleFile file) const;

  private:
    // Loads one file of the current folder, each line not empty going to fillRow(line, row), which
    // returns false for a line its reader rejects. Raises on an input or output failure.
    template <typename FillRow>
    void LoadRuleFile(RuleFile file, FillRow fillRow);
    // Writes the header and the lines of the table's data rows as the file of the current folder.
    void SaveRuleFile(RuleFile file, const std::vector<std::string>& rowLines);
    // The row that the tab's edit controls make; none when a condition is not chosen.
    std::optional<SubjectRow> EditedSubjectRow() const;
    std::optional<SenderRow> EditedSenderRow() const;
    // Writes the active tab's edited row to its grid at the row that pickRow(grid) chooses, -1 for
    // none; pickRow is not asked when the edit controls make no row.
    template <typename PickRow>
    void StoreEditedRow(PickRow pickRow);
    // Shows row in the Sender tab's edit controls.
    void ShowSenderRow(const SenderRow& row);
    // Runs a handler's body, showing any error it raises in the error box.
    template <typename Body>
    void Guarded(Body body);

    TfrmMainControls c_;
    FileStore& files_;
    LoadLoss loss_[2];                    // what the last load left out, subject then sender
    bool backupDue_[2] = {false, false};  // the next Save keeps the file in its .bak first
};

}  // namespace tarvisk::editor
