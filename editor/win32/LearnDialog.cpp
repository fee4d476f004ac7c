/*
 * Builds the Learn window and connects it to form_, which does the learning and fills the status,
 * chart and report. The constructor creates the controls, anchors them and only then makes form_
 * from them. Clicks come in through OnButton, and while work runs OnTimer lets form_ take its next
 * look at it. Adding the proposal changes the main window's grids, whose updates are held back
 * meanwhile.
 */
#include "editor/win32/LearnDialog.h"

namespace tarvisk::editor::win32 {

namespace {

// The window's client area, for which the controls' places are given.
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 700;
// The least size keeps the chart two columns wide and some 260 pixels high, and four lines of the
// report below it.
constexpr int kLeastClientWidth = 560;
// At 560 x 620 the height is 80 less than designed. The chart gives up 40 of it, from 300 to 260,
// and the report the other 40, from 110 to 70.
constexpr int kLeastClientHeight = 620;

}  // namespace

LearnDialog::LearnDialog(HWND owner,
                         Application& application,
                         mail::MailSource& mail,
                         Grid& gridAsunto,
                         Grid& gridSender)
    : ToolWindow(owner,
                 kLearnWindowClass,
                 kLearnWindowCaption,
                 kClientWidth,
                 kClientHeight,
                 kIdBtnLearnRun,
                 kIdBtnLearnClose),
      gridAsunto_(gridAsunto),
      gridSender_(gridSender),
      reportFont_(CreateReportFont()) {
    // The row gets the layout itself, so its controls are not anchored again below.
    txtLearnSpam_ =
        CreateInputsRow(hwnd_, layout_, "&Spam: mbox files, saved messages or folders of them, one per line:", 8,
                        kIdTxtLearnSpam, kIdBtnLearnSpamFile, kIdBtnLearnSpamFolder, font_);
    txtLearnHam_ = CreateInputsRow(hwnd_, layout_, "&Ham: the mail you keep, likewise:", 84, kIdTxtLearnHam,
                                   kIdBtnLearnHamFile, kIdBtnLearnHamFolder, font_);
    CreateChild(hwnd_, WC_STATICA, "Ham the rules may flag (%):", SS_LEFT, 0, -1, Bounds(8, 165, 200, 16), font_);
    txtLearnHamShare_ = std::make_unique<Edit>(hwnd_, kIdTxtLearnHamShare, Bounds(210, 162, 60, 21), font_);
    // The value is a percentage: 0.2 stands for 2 ham messages in 1000.
    txtLearnHamShare_->SetText("0.2");
    btnLearnRun_ = std::make_unique<PushButton>(hwnd_, kIdBtnLearnRun, "&Learn", true, Bounds(444, 160, 92, 25), font_);
    btnLearnCancel_ =
        std::make_unique<PushButton>(hwnd_, kIdBtnLearnCancel, "Ca&ncel", false, Bounds(540, 160, 92, 25), font_);
    prgLearn_ = std::make_unique<Progress>(hwnd_, kIdPrgLearn, Bounds(8, 194, 624, 14));
    txtLearnStatus_ = std::make_unique<StatusText>(hwnd_, kIdTxtLearnStatus, Bounds(8, 212, 624, 30), font_);
    chtLearn_ = std::make_unique<ChartPicture>(hwnd_, kIdChtLearn, Bounds(8, 246, 624, 300));
    // The report has a font of its own, made in the initializer list so that it exists by now;
    // this class has to delete it, unlike font_, which it does not create.
    txtLearnReport_ = std::make_unique<ReportBox>(hwnd_, kIdTxtLearnReport, Bounds(8, 550, 624, 110), reportFont_);
    btnLearnAdd_ = std::make_unique<PushButton>(hwnd_, kIdBtnLearnAdd, "&Add proposed rules", false,
                                                Bounds(8, 668, 140, 25), font_);
    HWND close = CreateChild(hwnd_, WC_BUTTONA, "Close", BS_PUSHBUTTON | WS_TABSTOP, 0, kIdBtnLearnClose,
                             Bounds(540, 668, 92, 25), font_);
    // The label and box for the ham share are left out on purpose of the anchoring: they keep
    // their place at the top left at any size.
    for (HWND control : {btnLearnRun_->Handle(), btnLearnCancel_->Handle()}) {
        layout_.Add(control, Anchor::RightTop);
    }
    layout_.Add(prgLearn_->Handle(), Anchor::TopWide);
    layout_.Add(txtLearnStatus_->Handle(), Anchor::TopWide);
    // The chart and the report share the change in height, so they need this matching pair of
    // anchors; giving either one AllSides would make them overlap when the window grows.
    layout_.Add(chtLearn_->Handle(), Anchor::UpperHalf);
    layout_.Add(txtLearnReport_->Handle(), Anchor::LowerHalf);
    layout_.Add(btnLearnAdd_->Handle(), Anchor::LeftBottom);
    layout_.Add(close, Anchor::RightBottom);
    SetLeastSize(kLeastClientWidth, kLeastClientHeight);
    // form_ is given the controls themselves, so every one of them must exist before this point
    // and outlive it.
    form_ = std::make_unique<TfrmLearn>(
        TfrmLearnControls{application, *txtLearnSpam_, *txtLearnHam_, *txtLearnHamShare_, *txtLearnReport_, *chtLearn_,
                          *txtLearnStatus_, *prgLearn_, *btnLearnRun_, *btnLearnCancel_, *btnLearnAdd_, gridAsunto,
                          gridSender},
        mail);
    // Only now can clicks and timer ticks be served, as their handlers use form_ unchecked.
    Ready();
}

LearnDialog::~LearnDialog() {
    // An explicit reset is needed because the font is deleted in this body, before the members
    // would be destroyed on their own.
    form_.reset();  // ends the work before the controls go
    ::DeleteObject(reportFont_);
}

void LearnDialog::Open() {
    ShowBesideOwner();
    ::SetFocus(txtLearnSpam_->Handle());
}

void LearnDialog::OnButton(int id) {
    switch (id) {
        case kIdBtnLearnRun:
            // The click goes through RunWork, not straight to form_ like the others, because
            // learning goes on after the click and is followed by OnTimer.
            RunWork(*form_, &TfrmLearn::btnLearnRunClick);
            break;
        case kIdBtnLearnCancel:
            form_->btnLearnCancelClick();
            break;
        case kIdBtnLearnAdd:
            // The tables show the new rows once they are all in.
            gridAsunto_.BeginUpdate();
            // Both grids are held back, since one proposal can bring rows for either of them.
            gridSender_.BeginUpdate();
            form_->btnLearnAddClick();
            gridAsunto_.EndUpdate();
            gridSender_.EndUpdate();
            break;
        case kIdBtnLearnSpamFile:
            txtLearnSpam_->AppendChosenFile(hwnd_);
            break;
        case kIdBtnLearnHamFile:
            txtLearnHam_->AppendChosenFile(hwnd_);
            break;
        case kIdBtnLearnSpamFolder:
            txtLearnSpam_->AppendChosenFolder(hwnd_, "A folder of spam messages");
            break;
        case kIdBtnLearnHamFolder:
            txtLearnHam_->AppendChosenFolder(hwnd_, "A folder of ham messages");
            break;
        default:
            break;
    }
}

void LearnDialog::OnCommand(int, int) {}

// Called by the timer; what form_ answers is handed on unchanged to ToolWindow.
bool LearnDialog::OnTimer() {
    return form_->Tick();
}

HWND LearnDialog::FocusHome() const {
    if (form_->Running()) {
        return btnLearnCancel_->Handle();
    }
    // Whether there is something to add is read from the button's enabled state, so no second flag
    // has to be kept in step with it.
    return ::IsWindowEnabled(btnLearnAdd_->Handle()) ? btnLearnAdd_->Handle() : txtLearnReport_->Handle();
}

}  // namespace tarvisk::editor::win32
