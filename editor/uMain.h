// The editor's main window as logic: the two rule tables, loading and saving the rule files, and the
// editing commands, reaching the window only through the control interfaces of Controls.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/Controls.h"
#include "editor/FileStore.h"
#include "generated/TarviskVersion.h"

namespace tarvisk::editor {

inline constexpr std::string_view kApplicationTitle = "Anti-Spam Tarvisk for The Bat!";
inline constexpr std::string_view kMainWindowCaption = TARVISK_EDITOR_CAPTION;
inline constexpr std::string_view kSubjectFilePath = "./subject.rls";
inline constexpr std::string_view kSenderFilePath = "./sender.rls";

inline constexpr int32_t kSubjectPage = 0;
inline constexpr int32_t kSenderPage = 1;
inline constexpr int32_t kSubjectColumns = 4;
inline constexpr int32_t kSenderColumns = 6;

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

// The handlers of the main window. Each one catches every error that would leave it and shows it
// in the application's error box, so the program goes on.
class TfrmMain {
  public:
    TfrmMain(const TfrmMainControls& controls, FileStore& files);

    // Loads both rule files from the current folder into the tables.
    void FormCreate();
    // Writes both tables to the rule files.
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

  private:
    // Loads one file, each line not empty going to fillRow(line, row), which returns
    // false for a line its reader rejects. Raises on an input or output failure.
    template <typename FillRow>
    void LoadRuleFile(std::string_view path, FillRow fillRow);
    // Writes the header and one line per data row, made by formatRow(row).
    template <typename FormatRow>
    void SaveRuleFile(std::string_view path, const StringGrid& grid, FormatRow formatRow);
    // The cells that the active tab's edit controls make; false when a condition is not chosen.
    bool EditedSubjectRow(std::string (&cells)[kSubjectColumns]) const;
    bool EditedSenderRow(std::string (&cells)[kSenderColumns]) const;
    // Writes the active tab's edited cells to its grid at the row that pickRow(grid) chooses, -1 for
    // none; pickRow is not asked when the edit controls make no row.
    template <typename PickRow>
    void StoreEditedRow(PickRow pickRow);
    // Runs a handler's body, showing any error it raises in the error box.
    template <typename Body>
    void Guarded(Body body);

    TfrmMainControls c_;
    FileStore& files_;
};

}  // namespace tarvisk::editor
