/*
 * Builds the Statistics window and connects its controls to TfrmStats, which does the scoring. The
 * constructor creates the controls, enters them in the layout and hands references to them to the
 * form. Afterwards the window only passes events on: buttons, a chosen line of the list and the
 * timer each end in a call to the form or to the inputs box. The form uses the controls, so it is
 * made after them and must go before them.
 */
#include "editor/win32/StatsDialog.h"

namespace tarvisk::editor::win32 {

namespace {

// The window's client area, for which the controls' places are given.
constexpr int kClientWidth = 640;
// The list ends at 502 + 138 = 640, and the Close button at 648 + 25 = 673, which leaves 7 pixels
// below it.
constexpr int kClientHeight = 680;
// The least size keeps the chart two columns wide and some 260 pixels high, and four lines of the
// list below it.
constexpr int kLeastClientWidth = 560;
constexpr int kLeastClientHeight = 560;

}  // namespace

StatsDialog::StatsDialog(HWND owner,
                         Application& application,
                         RowSelector& rows,
                         mail::MailSource& mail,
                         const Grid& gridAsunto,
                         const Grid& gridSender)
    : ToolWindow(owner,
                 kStatsWindowClass,
                 kStatsWindowCaption,
                 kClientWidth,
                 kClientHeight,
                 kIdBtnStatsRun,
                 kIdBtnStatsClose),
      reportFont_(CreateReportFont()) {
    txtStatsInputs_ =
        CreateInputsRow(hwnd_, layout_, "&Mail to score: mbox files, saved messages or folders, one per line:", 8,
                        kIdTxtStatsInputs, kIdBtnStatsFile, kIdBtnStatsFolder, font_);
    // Created directly before its text box, because the mnemonic of a static text moves the focus
    // to the control that follows it.
    CreateChild(hwnd_, WC_STATICA, "&Threshold:", SS_LEFT, 0, -1, Bounds(8, 89, 70, 16), font_);
    txtStatsThreshold_ = std::make_unique<Edit>(hwnd_, kIdTxtStatsThreshold, Bounds(80, 86, 60, 21), font_);
    txtStatsThreshold_->SetText("100");
    btnStatsRun_ = std::make_unique<PushButton>(hwnd_, kIdBtnStatsRun, "&Score", true, Bounds(444, 84, 92, 25), font_);
    // Ends at 540 + 92 = 632, flush with the wide controls below, which run from 8 to 8 + 624.
    btnStatsCancel_ =
        std::make_unique<PushButton>(hwnd_, kIdBtnStatsCancel, "Ca&ncel", false, Bounds(540, 84, 92, 25), font_);
    prgStats_ = std::make_unique<Progress>(hwnd_, kIdPrgStats, Bounds(8, 116, 624, 14));
    txtStatsStatus_ = std::make_unique<StatusText>(hwnd_, kIdTxtStatsStatus, Bounds(8, 134, 624, 30), font_);
    chtStats_ = std::make_unique<ChartPicture>(hwnd_, kIdChtStats, Bounds(8, 168, 624, 330));
    lstStats_ = std::make_unique<FindingList>(hwnd_, kIdLstStats, Bounds(8, 502, 624, 138), reportFont_);
    // No member keeps this handle. OnButton has no case for the button either; its id went to the
    // base class in the constructor.
    HWND close = CreateChild(hwnd_, WC_BUTTONA, "Close", BS_PUSHBUTTON | WS_TABSTOP, 0, kIdBtnStatsClose,
                             Bounds(540, 648, 92, 25), font_);
    // The threshold and its caption get no entry and so stay at the top left.
    for (HWND control : {btnStatsRun_->Handle(), btnStatsCancel_->Handle()}) {
        layout_.Add(control, Anchor::RightTop);
    }
    layout_.Add(prgStats_->Handle(), Anchor::TopWide);
    layout_.Add(txtStatsStatus_->Handle(), Anchor::TopWide);
    layout_.Add(chtStats_->Handle(), Anchor::UpperHalf);
    layout_.Add(lstStats_->Handle(), Anchor::LowerHalf);
    layout_.Add(close, Anchor::RightBottom);
    SetLeastSize(kLeastClientWidth, kLeastClientHeight);
    // Dereferences the control pointers, so all of them must be set by now.
    form_ = std::make_unique<TfrmStats>(
        TfrmStatsControls{application, rows, *txtStatsInputs_, *txtStatsThreshold_, *lstStats_, *chtStats_,
                          *txtStatsStatus_, *prgStats_, *btnStatsRun_, *btnStatsCancel_},
        gridAsunto, gridSender, mail);
    // Comes last, because the handlers below use form_ without testing it.
    Ready();
}

// The font is a bare handle that no member releases, so it is deleted here.
StatsDialog::~StatsDialog() {
    form_.reset();  // ends the work before the controls go
    ::DeleteObject(reportFont_);
}

void StatsDialog::Open() {
    ShowBesideOwner();
    ::SetFocus(txtStatsInputs_->Handle());
}

void StatsDialog::OnButton(int id) {
    switch (id) {
        case kIdBtnStatsRun:
            // Given as a member function for RunWork to call, whereas Cancel below goes straight
            // to the form.
            RunWork(*form_, &TfrmStats::btnStatsRunClick);
            break;
        case kIdBtnStatsCancel:
            form_->btnStatsCancelClick();
            break;
        case kIdBtnStatsFile:
            txtStatsInputs_->AppendChosenFile(hwnd_);
            break;
        case kIdBtnStatsFolder:
            txtStatsInputs_->AppendChosenFolder(hwnd_, "A folder of messages");
            break;
        default:
            break;
    }
}

void StatsDialog::OnCommand(int id, int code) {
    // A list box sends this for a choice by mouse or by keyboard, but not when the program sets
    // the selection itself.
    if (id == kIdLstStats && code == LBN_SELCHANGE) {
        form_->lstStatsClick();
    }
}

bool StatsDialog::OnTimer() {
    return form_->Tick();
}

// Asked anew at each call, so the answer changes as soon as the work starts or ends.
HWND StatsDialog::FocusHome() const {
    return form_->Running() ? btnStatsCancel_->Handle() : lstStats_->Handle();
}

}  // namespace tarvisk::editor::win32
