/*
 * Builds the Import window and passes its clicks on to form_, which does the conversion. The
 * constructor makes the controls, gives those that follow the window's size to the layout, and
 * then hands the boxes, both grids and the file store to form_. A click arrives in OnButton, which
 * either fills the file box from the Open dialog or runs form_ while both grids hold back their
 * updates.
 */
#include "editor/win32/ImportDialog.h"

#include "editor/win32/WorkControls.h"

namespace tarvisk::editor::win32 {

namespace {

// The window's client area, for which the controls' places are given.
constexpr int kClientWidth = 596;
constexpr int kClientHeight = 260;
// The least size keeps four lines of the summary, and the line above the file box whole.
constexpr int kLeastClientWidth = 460;
// At 460 x 160 the client is 136 narrower and 100 lower than designed, so the summary box shrinks
// from 160 to 60 pixels high and the file box from 354 to 218 wide.
constexpr int kLeastClientHeight = 160;

}  // namespace

ImportDialog::ImportDialog(HWND owner, Application& application, FileStore& files, Grid& gridAsunto, Grid& gridSender)
    : ToolWindow(owner,
                 kImportWindowClass,
                 kImportWindowCaption,
                 kClientWidth,
                 kClientHeight,
                 kIdBtnImportRun,
                 kIdBtnImportClose),
      gridAsunto_(gridAsunto),
      gridSender_(gridSender) {
    layout_.Add(CreateChild(hwnd_, WC_STATICA,
                            "Thunderbird's msgFilterRules.dat, SpamAssassin's user_prefs or a Sieve script:", SS_LEFT,
                            0, -1, Bounds(8, 8, 580, 16), font_),
                Anchor::TopWide);
    // The letter after & in a static control leads to the control that follows it, so the label is
    // created directly before the file box. It stays at the top left and needs no anchor.
    CreateChild(hwnd_, WC_STATICA, "&File:", SS_LEFT, 0, -1, Bounds(8, 33, 40, 16), font_);
    txtImportFile_ = std::make_unique<PathBox>(hwnd_, kIdTxtImportFile, Bounds(48, 30, 354, 21), font_);
    layout_.Add(txtImportFile_->Handle(), Anchor::TopWide);
    layout_.Add(CreateChild(hwnd_, WC_BUTTONA, "&Browse...", BS_PUSHBUTTON | WS_TABSTOP, 0, kIdBtnImportBrowse,
                            Bounds(410, 28, 85, 25), font_),
                Anchor::RightTop);
    layout_.Add(CreateChild(hwnd_, WC_BUTTONA, "&Import", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, kIdBtnImportRun,
                            Bounds(503, 28, 85, 25), font_),
                Anchor::RightTop);
    auto result = std::make_unique<ReportBox>(hwnd_, kIdTxtImportResult, Bounds(8, 60, 580, 160), font_);
    layout_.Add(result->Handle(), Anchor::AllSides);
    txtImportResult_ = std::move(result);
    layout_.Add(CreateChild(hwnd_, WC_BUTTONA, "Close", BS_PUSHBUTTON | WS_TABSTOP, 0, kIdBtnImportClose,
                            Bounds(503, 228, 85, 25), font_),
                Anchor::RightBottom);
    SetLeastSize(kLeastClientWidth, kLeastClientHeight);
    // form_ works on the boxes created above, so it is made after them; as the last member it is
    // also destroyed before them.
    form_ = std::make_unique<TfrmImport>(
        TfrmImportControls{application, *txtImportFile_, *txtImportResult_, gridAsunto, gridSender}, files);
    // Comes last because the button handlers use form_ without testing it for null.
    Ready();
}

void ImportDialog::Open() {
    ShowBesideOwner();
    ::SetFocus(txtImportFile_->Handle());
}

void ImportDialog::Browse() {
    // The filter is pairs of a description and its patterns, each ended by \0. The written \0 at
    // the end and the literal's own terminator together close the list.
    const std::string path = BrowseFile(
        hwnd_, L"Rule files of mail tools\0msgFilterRules.dat;user_prefs;*.sieve;*.siv;*.cf\0All files\0*.*\0");
    // With an empty path the box keeps what it had.
    if (!path.empty()) {
        txtImportFile_->SetText(path);
    }
}

void ImportDialog::Import() {
    // The tables show the new rows once they are all in.
    gridAsunto_.BeginUpdate();
    gridSender_.BeginUpdate();
    form_->btnImportClick();
    gridAsunto_.EndUpdate();
    gridSender_.EndUpdate();
}

void ImportDialog::OnButton(int id) {
    if (id == kIdBtnImportRun) {
        Import();
    } else if (id == kIdBtnImportBrowse) {
        Browse();
    }
}

void ImportDialog::OnCommand(int, int) {}

}  // namespace tarvisk::editor::win32
