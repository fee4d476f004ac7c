/*
 * Fills a tool window with a finding list and two buttons, then hands the list to a TfrmCheck form
 * that does the checking. Opening the window and pressing Check again both end in the form's
 * Refresh, and a choice in the list goes to its lstFindingsClick.
 */
#include "editor/win32/CheckDialog.h"

namespace tarvisk::editor::win32 {

namespace {

// The window's client area, for which the controls' places are given.
constexpr int kClientWidth = 560;
constexpr int kClientHeight = 240;
// The least size keeps four lines of the list and both buttons.
constexpr int kLeastClientWidth = 300;
constexpr int kLeastClientHeight = 120;

}  // namespace

CheckDialog::CheckDialog(HWND owner,
                         Application& application,
                         RowSelector& rows,
                         const Grid& gridAsunto,
                         const Grid& gridSender,
                         const LoadLoss& subjectLoss,
                         const LoadLoss& senderLoss)
    : ToolWindow(owner,
                 kCheckWindowClass,
                 kCheckWindowCaption,
                 kClientWidth,
                 kClientHeight,
                 kIdBtnCheckAgain,
                 kIdBtnCheckClose) {
    lstFindings_ = std::make_unique<FindingList>(hwnd_, kIdLstFindings, Bounds(8, 8, 544, 192), font_);
    layout_.Add(lstFindings_->Handle(), Anchor::AllSides);
    layout_.Add(CreateChild(hwnd_, WC_BUTTONA, "Check &again", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, kIdBtnCheckAgain,
                            Bounds(374, 208, 85, 25), font_),
                Anchor::RightBottom);
    layout_.Add(CreateChild(hwnd_, WC_BUTTONA, "Close", BS_PUSHBUTTON | WS_TABSTOP, 0, kIdBtnCheckClose,
                            Bounds(467, 208, 85, 25), font_),
                Anchor::RightBottom);
    // From 560 by 240 down to 300 by 120, the anchored list shrinks from 544 by 192 to 284 by 72
    // and the left button moves from 374 to 114.
    SetLeastSize(kLeastClientWidth, kLeastClientHeight);
    // The form is given *lstFindings_, so the list must exist first; declared after it, form_ is
    // also destroyed before it.
    form_ = std::make_unique<TfrmCheck>(TfrmCheckControls{application, *lstFindings_, rows}, gridAsunto, gridSender,
                                        subjectLoss, senderLoss);
    Ready();
}

void CheckDialog::Open() {
    ShowBesideOwner();
    form_->Refresh();
    ::SetFocus(lstFindings_->Handle());
}

void CheckDialog::OnButton(int id) {
    if (id == kIdBtnCheckAgain) {
        form_->Refresh();
    }
}

// A list box sends LBN_SELCHANGE for the user's choices, not for changes made by message, so
// refilling the list from code does not end up here.
void CheckDialog::OnCommand(int id, int code) {
    if (id == kIdLstFindings && code == LBN_SELCHANGE) {
        form_->lstFindingsClick();
    }
}

}  // namespace tarvisk::editor::win32
