/*
 * Builds the Test dialog and connects it to TfrmTest, which scores the typed subject and sender
 * against the two grids. The constructor makes the controls, then the marks, then the form that is
 * given references to them all. Each button ends in one call to the form. Marks are set in the
 * main window's grids through GridMarks, and hiding the dialog clears them on both pages.
 */
#include "editor/win32/TestDialog.h"

#include "editor/uMain.h"

namespace tarvisk::editor::win32 {

namespace {

// The dialog's client area, for which the controls' places are given. The result box holds seven
// lines of text over nearly the width of the main window's table, so the usual result (three
// lines, a table's line naming four or five rows and where it stopped at 100) shows whole.
constexpr int kClientWidth = 486;
// The lower buttons end at 196 + 25 = 221, which leaves a margin of 8; the result box leaves the
// same at the right, 486 - (8 + 470).
constexpr int kClientHeight = 229;

}  // namespace

// Rows count from 1 and list view items from 0, so row 5 is item 4. A page other than kSenderPage
// means the Subject grid.
void GridMarks::MarkRows(int32_t page, const std::vector<int32_t>& rows) {
    Grid& grid = *grids_[page == kSenderPage ? 1 : 0];
    // An empty list only clears the marks and does not scroll. Otherwise the first row given is
    // brought into view, also when it was partly visible.
    if (!rows.empty()) {
        ListView_EnsureVisible(grid.Handle(), rows.front() - 1, FALSE);
    }
    grid.SetMarkedRows(rows);
}

// Has no horizontal scrolling style, so long lines wrap at the box's width and the text scrolls
// only up and down.
ResultBox::ResultBox(HWND parent, int id, const RECT& bounds, HFONT font)
    : hwnd_(CreateChild(parent,
                        WC_EDITA,
                        "",
                        ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
                        WS_EX_CLIENTEDGE,
                        id,
                        bounds,
                        font)) {}

TestDialog::TestDialog(HWND owner,
                       Application& application,
                       SenderRuleTarget& senderTab,
                       Grid& gridAsunto,
                       Grid& gridSender)
    : ToolWindow(owner,
                 kTestWindowClass,
                 kTestWindowCaption,
                 kClientWidth,
                 kClientHeight,
                 kIdBtnTestScore,
                 kIdBtnTestClose) {
    // The caption must come directly before its text box, since its mnemonic moves the focus to
    // the control that follows.
    CreateChild(hwnd_, WC_STATICA, "&Subject:", SS_LEFT, 0, -1, Bounds(8, 11, 60, 16), font_);
    txtTestSubject_ = std::make_unique<Edit>(hwnd_, kIdTxtTestSubject, Bounds(72, 8, 406, 21), font_);
    CreateChild(hwnd_, WC_STATICA, "Se&nder:", SS_LEFT, 0, -1, Bounds(8, 37, 60, 16), font_);
    txtTestSender_ = std::make_unique<Edit>(hwnd_, kIdTxtTestSender, Bounds(72, 34, 406, 21), font_);
    // The handles of this button and the next two are not kept: their clicks arrive by id, and
    // without a layout entry they stay in place.
    CreateChild(hwnd_, WC_BUTTONA, "&Block sender", BS_PUSHBUTTON | WS_TABSTOP, 0, kIdBtnBlockSender,
                Bounds(72, 60, 106, 23), font_);
    CreateChild(hwnd_, WC_BUTTONA, "Block &domain", BS_PUSHBUTTON | WS_TABSTOP, 0, kIdBtnBlockDomain,
                Bounds(184, 60, 106, 23), font_);
    CreateChild(hwnd_, WC_BUTTONA, "&Allow sender", BS_PUSHBUTTON | WS_TABSTOP, 0, kIdBtnAllowSender,
                Bounds(296, 60, 106, 23), font_);
    txtTestResult_ = std::make_unique<ResultBox>(hwnd_, kIdTxtTestResult, Bounds(8, 92, 470, 98), font_);
    layout_.Add(txtTestSubject_->Handle(), Anchor::TopWide);
    layout_.Add(txtTestSender_->Handle(), Anchor::TopWide);
    layout_.Add(txtTestResult_->Handle(), Anchor::AllSides);
    layout_.Add(CreateChild(hwnd_, WC_BUTTONA, "S&core", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, kIdBtnTestScore,
                            Bounds(300, 196, 85, 25), font_),
                Anchor::RightBottom);
    layout_.Add(CreateChild(hwnd_, WC_BUTTONA, "Close", BS_PUSHBUTTON | WS_TABSTOP, 0, kIdBtnTestClose,
                            Bounds(393, 196, 85, 25), font_),
                Anchor::RightBottom);
    // Must exist before the form, which is given a reference to it.
    marks_ = std::make_unique<GridMarks>(gridAsunto, gridSender);
    form_ = std::make_unique<TfrmTest>(
        TfrmTestControls{application, senderTab, *txtTestSubject_, *txtTestSender_, *txtTestResult_, *marks_},
        gridAsunto, gridSender);
    // Last, because OnButton and OnHidden use form_ and marks_ without testing them.
    Ready();
}

void TestDialog::Open() {
    // Beside the main window, where it hides none of the rows it marks.
    ShowBesideOwner();
    ::SetFocus(txtTestSubject_->Handle());
    ::SendMessageA(txtTestSubject_->Handle(), EM_SETSEL, 0, -1);
    // Scores at once with the texts left from the last time: the tables may have changed since,
    // and hiding the dialog has cleared the marks.
    form_->btnTestScoreClick();
}

void TestDialog::OnButton(int id) {
    switch (id) {
        case kIdBtnTestScore:
            form_->btnTestScoreClick();
            break;
        case kIdBtnBlockSender:
            form_->btnBlockSenderClick();
            break;
        case kIdBtnBlockDomain:
            form_->btnBlockDomainClick();
            break;
        case kIdBtnAllowSender:
            form_->btnAllowSenderClick();
            break;
        default:
            break;
    }
}

// Nothing here reacts to notifications other than button clicks, so typing in the boxes does not
// score by itself.
void TestDialog::OnCommand(int, int) {}

// Both pages are cleared, because a result can have marked rows in either grid. The texts stay for
// the next Open.
void TestDialog::OnHidden() {
    marks_->MarkRows(kSubjectPage, {});
    marks_->MarkRows(kSenderPage, {});
}

}  // namespace tarvisk::editor::win32
