// The controls of the main window: where each one sits, how it follows the window, and the tab order.
#include <string_view>
#include <vector>

#include "editor/win32/ControlIds.h"
#include "editor/win32/Label.h"
#include "editor/win32/MainWindow.h"
#include "rules/RuleFormat.h"

namespace tarvisk::editor::win32 {

// Needs hwnd_ and the three fonts in place, because the controls take them when they are created.
// The page control comes first, since its sheets are the parents of both tabs' controls. Each
// control is created at its place for the design size and then entered in a Layout, which moves it
// when the window changes size. The tab orders are written out separately, so neither the order of
// creation nor the place on the sheet decides where Tab goes.
void MainWindow::CreateControls() {
    // Ids and captions are in page order, Subject before Sender, and Sheet() is asked for by the
    // same index. The int{} makes to_array deduce an array of int, the type the constructor takes.
    pestanyas_ = std::make_unique<Pages>(hwnd_, kIdPestanyas, std::to_array({int{kIdTsAsuntos}, int{kIdTsRemitentes}}),
                                         std::to_array<const char*>({"  Subject  ", "  Sender  "}),
                                         Bounds(8, 8, 601, 339), tabFont_, windowFont_);
    // The sheets are siblings of the tab control and are not entered here; Pages::PlaceSheets lays
    // them over it after it has moved.
    windowLayout_.Add(pestanyas_->Handle(), Bounds(8, 8, 601, 339), Anchor::AllSides);

    // The Subject tab.
    HWND sheet = pestanyas_->Sheet(kSubjectPage);
    // Each sheet has a Layout of its own, because its controls' bounds count from the sheet's
    // corner and not from the window's.
    Layout& subject = sheetLayouts_[kSubjectPage];
    gridAsunto_ = std::make_unique<Grid>(sheet, kIdGridAsunto, Bounds(0, 0, 593, 232), windowFont_,
                                         std::vector<int>{90, 381, 43, 47}, true);
    subject.Add(gridAsunto_->Handle(), Bounds(0, 0, 593, 232), Anchor::AllSides);
    // The same rectangle goes to the control and to the layout, so the two cannot drift apart.
    // Captions keep to the lower edge, while the grid above them takes up the added height.
    const auto label = [&](Layout& layout, HWND parent, const char* caption, const RECT& bounds) {
        layout.Add(CreateLabel(parent, caption, bounds, labelFont_), bounds, Anchor::LeftBottom);
    };
    // The thin line under a caption. The first one starts at 267, just below its caption, which
    // ends at 250 + 16 = 266.
    const auto shape = [&](Layout& layout, HWND parent, const RECT& bounds) {
        layout.Add(CreateShape(parent, bounds), bounds, Anchor::LeftBottom);
    };
    // For controls that were given their bounds at creation, so the rectangle is not written a
    // second time.
    const auto atBottom = [](Layout& layout, HWND control) { layout.Add(control, Anchor::LeftBottom); };
    label(subject, sheet, "If Subject ....", Bounds(17, 250, 85, 16));
    // Runs from 16 to 16 + 289 = 305, the right edge of the text box at 168 + 137, so one line
    // spans both the condition and its text.
    shape(subject, sheet, Bounds(16, 267, 289, 3));
    label(subject, sheet, "Add .... points", Bounds(433, 250, 95, 16));
    shape(subject, sheet, Bounds(433, 267, 136, 3));
    cmbAsunto_ = std::make_unique<DropDown>(sheet, kIdCmbAsunto, Bounds(16, 274, 137, 21), windowFont_,
                                            ConditionNames(kSubjectConditions), true);
    txtAsunto_ = std::make_unique<Edit>(sheet, kIdTxtAsunto, Bounds(168, 274, 137, 21), windowFont_);
    chkAsuntoMay_ =
        std::make_unique<Check>(sheet, kIdChkAsuntoMay, "&Case matters", Bounds(317, 276, 97, 17), windowFont_);
    speAsunto_ = std::make_unique<Spin>(sheet, kIdSpeAsunto, kIdSpeAsuntoArrows, Bounds(435, 278, 57, 22), windowFont_);
    chkAsuntoKill_ = std::make_unique<Check>(sheet, kIdChkAsuntoKill, "Kill", Bounds(498, 280, 97, 17), windowFont_);
    // The arrows of the points box are a window of their own. Without an entry for UpDown() they
    // would stay behind when the box moves.
    for (HWND control : {cmbAsunto_->Handle(), txtAsunto_->Handle(), chkAsuntoMay_->Handle(), speAsunto_->Handle(),
                         speAsunto_->UpDown(), chkAsuntoKill_->Handle()}) {
        atBottom(subject, control);
    }
    // The arrows are left out here, so Tab stops once at the points box.
    sheetTabOrders_[kSubjectPage] = {gridAsunto_->Handle(),   cmbAsunto_->Handle(), txtAsunto_->Handle(),
                                     chkAsuntoMay_->Handle(), speAsunto_->Handle(), chkAsuntoKill_->Handle()};

    // The Sender tab.
    sheet = pestanyas_->Sheet(kSenderPage);
    Layout& sender = sheetLayouts_[kSenderPage];
    // Shorter than the Subject grid by 16 pixels; the fields below it stand in two rows, at 248
    // and 280.
    gridSender_ = std::make_unique<Grid>(sheet, kIdGridSender, Bounds(0, 0, 593, 216), windowFont_,
                                         std::vector<int>{82, 172, 79, 155, 37, 40}, false);
    sender.Add(gridSender_->Handle(), Bounds(0, 0, 593, 216), Anchor::AllSides);
    label(sender, sheet, "If user name ...", Bounds(15, 225, 101, 16));
    shape(sender, sheet, Bounds(15, 242, 136, 3));
    label(sender, sheet, "If domain name ...", Bounds(168, 225, 122, 16));
    shape(sender, sheet, Bounds(168, 242, 136, 3));
    label(sender, sheet, "Add .... points", Bounds(449, 225, 95, 16));
    shape(sender, sheet, Bounds(449, 242, 136, 3));
    // The user and the domain list offer the same conditions, so the names are fetched once for
    // both.
    const auto senderNames = ConditionNames(kSenderConditions);
    cmbSenderUser_ =
        std::make_unique<DropDown>(sheet, kIdCmbSenderUser, Bounds(16, 248, 137, 21), windowFont_, senderNames, true);
    txtSenderUser_ = std::make_unique<Edit>(sheet, kIdTxtSenderUser, Bounds(16, 280, 137, 21), windowFont_);
    cmbSenderDomain_ = std::make_unique<DropDown>(sheet, kIdCmbSenderDomain, Bounds(168, 248, 137, 21), windowFont_,
                                                  senderNames, false);
    txtSenderDomain_ = std::make_unique<Edit>(sheet, kIdTxtSenderDomain, Bounds(168, 280, 137, 21), windowFont_);
    chkSenderMay_ =
        std::make_unique<Check>(sheet, kIdChkSenderMay, "Case matters", Bounds(328, 264, 97, 17), windowFont_);
    speSender_ = std::make_unique<Spin>(sheet, kIdSpeSender, kIdSpeSenderArrows, Bounds(466, 259, 57, 22), windowFont_);
    chkSenderKill_ = std::make_unique<Check>(sheet, kIdChkSenderKill, "Kill", Bounds(466, 288, 97, 17), windowFont_);
    for (HWND control :
         {cmbSenderUser_->Handle(), txtSenderUser_->Handle(), cmbSenderDomain_->Handle(), txtSenderDomain_->Handle(),
          chkSenderMay_->Handle(), speSender_->Handle(), speSender_->UpDown(), chkSenderKill_->Handle()}) {
        atBottom(sender, control);
    }
    // Tab does not follow the places on the sheet: from the grid it goes to the user text, and the
    // user condition comes only after the points.
    sheetTabOrders_[kSenderPage] = {gridSender_->Handle(),      txtSenderUser_->Handle(), cmbSenderDomain_->Handle(),
                                    txtSenderDomain_->Handle(), chkSenderMay_->Handle(),  speSender_->Handle(),
                                    cmbSenderUser_->Handle(),   chkSenderKill_->Handle()};

    // The buttons under the pages.
    const struct {
        // Also the key by which the tab order below finds the button again.
        int id;
        const char* caption;
        Picture picture;
        RECT bounds;
        // Add, Delete and Modify hold to the left edge and the others to the right one. At the
        // design size Modify ends at 120 + 57 = 177 and Learn starts at 181, so a wider window
        // opens the gap between the groups.
        Anchor anchor;
    } buttons[] = {
        {kIdBtnAdd, "", Picture::Add, Bounds(8, 352, 57, 25), Anchor::LeftBottom},
        {kIdBtnDel, "", Picture::Delete, Bounds(64, 352, 57, 25), Anchor::LeftBottom},
        {kIdBtnModify, "", Picture::Modify, Bounds(120, 352, 57, 25), Anchor::LeftBottom},
        // The tools beside Save, captions only, so that five fit where the window leaves room.
        {kIdBtnLearn, "&Learn", Picture::None, Bounds(181, 352, 42, 25), Anchor::RightBottom},
        {kIdBtnStats, "St&ats", Picture::None, Bounds(225, 352, 42, 25), Anchor::RightBottom},
        {kIdBtnImport, "&Import", Picture::None, Bounds(269, 352, 48, 25), Anchor::RightBottom},
        {kIdBtnCheck, "Chec&k", Picture::None, Bounds(319, 352, 46, 25), Anchor::RightBottom},
        {kIdBtnTest, "&Test", Picture::None, Bounds(367, 352, 48, 25), Anchor::RightBottom},
        {kIdBtnSave, "  &Save", Picture::Save, Bounds(428, 352, 84, 25), Anchor::RightBottom},
        {kIdBtnClose, "  &Close", Picture::Close, Bounds(525, 352, 84, 25), Anchor::RightBottom},
    };
    for (const auto& b : buttons) {
        // Held by pointer, so a button object keeps its address while the vector grows.
        buttons_.push_back(std::make_unique<BitmapButton>(hwnd_, b.id, b.caption, b.picture, b.bounds, windowFont_));
        windowLayout_.Add(buttons_.back()->Handle(), b.bounds, b.anchor);
        // Buttons stay above the page control when the window grows under them.
        ::SetWindowPos(buttons_.back()->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    // GetDlgItem finds a child by its id and gives null when there is none, so this can be used
    // only after the loop has made the buttons.
    const auto button = [this](int id) { return ::GetDlgItem(hwnd_, id); };
    // After the page control the order runs from the rightmost button leftwards, Close to Learn,
    // and then from Add to Modify.
    windowTabOrder_ = {pestanyas_->Handle(), button(kIdBtnClose),  button(kIdBtnSave),  button(kIdBtnTest),
                       button(kIdBtnCheck),  button(kIdBtnImport), button(kIdBtnStats), button(kIdBtnLearn),
                       button(kIdBtnAdd),    button(kIdBtnDel),    button(kIdBtnModify)};

    // form_ is read when the click comes and not here, so the handlers can be set before the form
    // exists. No click may arrive until it does.
    gridAsunto_->OnClick([this] { form_->gridAsuntoClick(); });
    gridSender_->OnClick([this] { form_->gridSenderClick(); });
}

}  // namespace tarvisk::editor::win32
