#include "MainWindow.h"

#include <algorithm>

#include "ControlIds.h"
#include "Label.h"
#include "RuleFormat.h"

namespace tarvisk::editor::win32 {

namespace {

// The window's first place and size, which is also its smallest size.
constexpr RECT kWindowBounds{192, 114, 192 + 622, 114 + 412};
// The client sizes for which the layout's positions are given: the window's and a tab sheet's.
constexpr int kDesignClientWidth = 614;
constexpr int kDesignClientHeight = 385;
constexpr int kDesignSheetWidth = 593;
constexpr int kDesignSheetHeight = 311;

std::vector<std::string_view> Names(const std::string_view* names, int count) {
    return {names, names + count};
}

// The bounds of a control in its parent's client area, as it stands now.
RECT PlaceOf(HWND control) {
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool IsClass(HWND hwnd, const char* className) {
    char name[32] = {};
    ::GetClassNameA(hwnd, name, sizeof name);
    return ::lstrcmpiA(name, className) == 0;
}

}  // namespace

MainWindow::MainWindow(FileStore& files, HWND owner, HICON bigIcon, HICON smallIcon)
    : windowFont_(CreateUiFont(11, false)),
      tabFont_(CreateUiFont(13, false)),
      labelFont_(CreateUiFont(13, true)),
      windowLayout_(kDesignClientWidth, kDesignClientHeight),
      sheetLayouts_{{kDesignSheetWidth, kDesignSheetHeight}, {kDesignSheetWidth, kDesignSheetHeight}},
      application_(kApplicationTitle.data()) {
    static const bool registered = [bigIcon, smallIcon] {
        WNDCLASSEXA window{};
        window.cbSize = sizeof window;
        window.lpfnWndProc = Proc;
        window.hInstance = ::GetModuleHandleA(nullptr);
        window.hIcon = bigIcon;
        window.hIconSm = smallIcon;
        window.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        window.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        window.lpszClassName = kMainWindowClass;
        return ::RegisterClassExA(&window) != 0;
    }();
    (void)registered;
    const std::string caption(kMainWindowCaption);
    hwnd_ =
        ::CreateWindowExA(WS_EX_CONTROLPARENT, kMainWindowClass, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                          kWindowBounds.left, kWindowBounds.top, kWindowBounds.right - kWindowBounds.left,
                          kWindowBounds.bottom - kWindowBounds.top, owner, nullptr, ::GetModuleHandleA(nullptr), this);
    ::SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    ::SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    application_.SetMainWindow(hwnd_);
    CreateControls();
    Arrange();
    form_ = std::make_unique<TfrmMain>(
        TfrmMainControls{application_, *pestanyas_, *gridAsunto_, *cmbAsunto_, *txtAsunto_, *chkAsuntoMay_, *speAsunto_,
                         *chkAsuntoKill_, *gridSender_, *cmbSenderUser_, *txtSenderUser_, *cmbSenderDomain_,
                         *txtSenderDomain_, *chkSenderMay_, *speSender_, *chkSenderKill_},
        files);
    form_->FormCreate();
}

MainWindow::~MainWindow() {
    if (hwnd_ != nullptr && ::IsWindow(hwnd_)) {
        ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
    ::DeleteObject(windowFont_);
    ::DeleteObject(tabFont_);
    ::DeleteObject(labelFont_);
}

void MainWindow::CreateControls() {
    pestanyas_ = std::make_unique<Pages>(hwnd_, kIdPestanyas, std::to_array({int{kIdTsAsuntos}, int{kIdTsRemitentes}}),
                                         std::to_array<const char*>({"  Subject  ", "  Sender  "}),
                                         Bounds(8, 8, 601, 339), tabFont_, windowFont_);
    windowLayout_.Add(pestanyas_->Handle(), Bounds(8, 8, 601, 339), Anchor::AllSides);

    // The Subject tab.
    HWND sheet = pestanyas_->Sheet(kSubjectPage);
    Layout& subject = sheetLayouts_[kSubjectPage];
    gridAsunto_ = std::make_unique<Grid>(sheet, kIdGridAsunto, Bounds(0, 0, 593, 232), windowFont_,
                                         std::vector<int>{90, 381, 43, 47}, true);
    subject.Add(gridAsunto_->Handle(), Bounds(0, 0, 593, 232), Anchor::AllSides);
    const auto label = [&](Layout& layout, HWND parent, const char* caption, const RECT& bounds) {
        layout.Add(CreateLabel(parent, caption, bounds, labelFont_), bounds, Anchor::LeftBottom);
    };
    const auto shape = [&](Layout& layout, HWND parent, const RECT& bounds) {
        layout.Add(CreateShape(parent, bounds), bounds, Anchor::LeftBottom);
    };
    const auto atBottom = [](Layout& layout, HWND control) {
        layout.Add(control, PlaceOf(control), Anchor::LeftBottom);
    };
    label(subject, sheet, "If Subject ....", Bounds(17, 250, 85, 16));
    shape(subject, sheet, Bounds(16, 267, 289, 3));
    label(subject, sheet, "Add .... points", Bounds(433, 250, 95, 16));
    shape(subject, sheet, Bounds(433, 267, 136, 3));
    cmbAsunto_ = std::make_unique<DropDown>(sheet, kIdCmbAsunto, Bounds(16, 274, 137, 21), windowFont_,
                                            Names(kSubjectConditionNames, kSubjectConditionCount), true);
    txtAsunto_ = std::make_unique<Edit>(sheet, kIdTxtAsunto, Bounds(168, 274, 137, 21), windowFont_);
    chkAsuntoMay_ =
        std::make_unique<Check>(sheet, kIdChkAsuntoMay, "&Case matters", Bounds(317, 276, 97, 17), windowFont_);
    speAsunto_ = std::make_unique<Spin>(sheet, kIdSpeAsunto, kIdSpeAsuntoArrows, Bounds(435, 278, 57, 22), windowFont_);
    chkAsuntoKill_ = std::make_unique<Check>(sheet, kIdChkAsuntoKill, "Kill", Bounds(498, 280, 97, 17), windowFont_);
    for (HWND control : {cmbAsunto_->Handle(), txtAsunto_->Handle(), chkAsuntoMay_->Handle(), speAsunto_->Handle(),
                         speAsunto_->UpDown(), chkAsuntoKill_->Handle()}) {
        atBottom(subject, control);
    }
    sheetTabOrders_[kSubjectPage] = {gridAsunto_->Handle(),   cmbAsunto_->Handle(), txtAsunto_->Handle(),
                                     chkAsuntoMay_->Handle(), speAsunto_->Handle(), chkAsuntoKill_->Handle()};

    // The Sender tab.
    sheet = pestanyas_->Sheet(kSenderPage);
    Layout& sender = sheetLayouts_[kSenderPage];
    gridSender_ = std::make_unique<Grid>(sheet, kIdGridSender, Bounds(0, 0, 593, 216), windowFont_,
                                         std::vector<int>{82, 172, 79, 155, 37, 40}, false);
    sender.Add(gridSender_->Handle(), Bounds(0, 0, 593, 216), Anchor::AllSides);
    label(sender, sheet, "If user name ...", Bounds(15, 225, 101, 16));
    shape(sender, sheet, Bounds(15, 242, 136, 3));
    label(sender, sheet, "If domain name ...", Bounds(168, 225, 122, 16));
    shape(sender, sheet, Bounds(168, 242, 136, 3));
    label(sender, sheet, "Add .... points", Bounds(449, 225, 95, 16));
    shape(sender, sheet, Bounds(449, 242, 136, 3));
    const auto senderNames = Names(kSenderConditionNames, kSenderConditionCount);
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
    sheetTabOrders_[kSenderPage] = {gridSender_->Handle(),      txtSenderUser_->Handle(), cmbSenderDomain_->Handle(),
                                    txtSenderDomain_->Handle(), chkSenderMay_->Handle(),  speSender_->Handle(),
                                    cmbSenderUser_->Handle(),   chkSenderKill_->Handle()};

    // The buttons under the pages.
    const struct {
        int id;
        const char* caption;
        Picture picture;
        RECT bounds;
        Anchor anchor;
    } buttons[] = {
        {kIdBtnAdd, "", Picture::Add, Bounds(8, 352, 57, 25), Anchor::TopLeft},
        {kIdBtnDel, "", Picture::Delete, Bounds(64, 352, 57, 25), Anchor::TopLeft},
        {kIdBtnModify, "", Picture::Modify, Bounds(120, 352, 57, 25), Anchor::TopLeft},
        {kIdBtnSave, "  &Save", Picture::Save, Bounds(400, 352, 99, 25), Anchor::RightBottom},
        {kIdBtnClose, "  &Close", Picture::Close, Bounds(512, 352, 97, 25), Anchor::RightBottom},
    };
    for (const auto& b : buttons) {
        buttons_.push_back(std::make_unique<BitmapButton>(hwnd_, b.id, b.caption, b.picture, b.bounds, windowFont_));
        windowLayout_.Add(buttons_.back()->Handle(), b.bounds, b.anchor);
        // Buttons stay above the page control when the window grows under them.
        ::SetWindowPos(buttons_.back()->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    const auto button = [this](int id) { return ::GetDlgItem(hwnd_, id); };
    windowTabOrder_ = {pestanyas_->Handle(), button(kIdBtnClose), button(kIdBtnSave),
                       button(kIdBtnAdd),    button(kIdBtnDel),   button(kIdBtnModify)};

    gridAsunto_->OnClick([this] { form_->gridAsuntoClick(); });
    gridSender_->OnClick([this] { form_->gridSenderClick(); });
}

void MainWindow::Arrange() {
    RECT client;
    ::GetClientRect(hwnd_, &client);
    windowLayout_.Arrange(client.right, client.bottom);
    pestanyas_->PlaceSheets();
    for (int page = 0; page < Pages::kPageCount; ++page) {
        RECT sheet;
        ::GetClientRect(pestanyas_->Sheet(page), &sheet);
        sheetLayouts_[page].Arrange(sheet.right, sheet.bottom);
    }
}

void MainWindow::Show(int showCommand) {
    ::ShowWindow(hwnd_, showCommand);
    ::SetFocus(pestanyas_->Handle());
    ::UpdateWindow(hwnd_);
}

std::vector<HWND> MainWindow::TabOrder() const {
    std::vector<HWND> order;
    order.push_back(windowTabOrder_.front());
    const std::vector<HWND>& page = sheetTabOrders_[std::clamp(pestanyas_->ActivePageIndex(), 0, 1)];
    order.insert(order.end(), page.begin(), page.end());
    order.insert(order.end(), windowTabOrder_.begin() + 1, windowTabOrder_.end());
    return order;
}

void MainWindow::MoveFocus(bool forward) {
    const std::vector<HWND> order = TabOrder();
    const auto count = static_cast<int>(order.size());
    HWND focus = ::GetFocus();
    int current = -1;
    for (int i = 0; i < count; ++i) {
        if (order[static_cast<size_t>(i)] == focus || ::IsChild(order[static_cast<size_t>(i)], focus)) {
            current = i;
        }
    }
    for (int step = 1; step <= count; ++step) {
        const int i = ((current < 0 && !forward ? count : current) + (forward ? step : -step) + 2 * count) % count;
        HWND candidate = order[static_cast<size_t>(i)];
        if (::IsWindowVisible(candidate) && ::IsWindowEnabled(candidate)) {
            ::SetFocus(candidate);
            if (IsClass(candidate, WC_EDITA)) {
                ::SendMessageA(candidate, EM_SETSEL, 0, -1);
            }
            return;
        }
    }
}

bool MainWindow::PreTranslateMessage(MSG& msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && (msg.hwnd == hwnd_ || ::IsChild(hwnd_, msg.hwnd))) {
        const bool shift = ::GetKeyState(VK_SHIFT) < 0;
        if (::GetKeyState(VK_CONTROL) < 0) {
            pestanyas_->Select((pestanyas_->ActivePageIndex() + (shift ? Pages::kPageCount - 1 : 1)) %
                               Pages::kPageCount);
        } else {
            MoveFocus(!shift);
        }
        return true;
    }
    return ::IsDialogMessageA(hwnd_, &msg) != FALSE;
}

void MainWindow::OnCommand(int id, int code) {
    if (code == BN_CLICKED) {
        switch (id) {
            case kIdBtnAdd:
                form_->btnAddClick();
                break;
            case kIdBtnDel:
                form_->btnDelClick();
                break;
            case kIdBtnModify:
                form_->btnModifyClick();
                break;
            case kIdBtnSave:
                form_->btnSaveClick();
                break;
            case kIdBtnClose:
                form_->btnCloseClick();
                break;
            case kIdChkAsuntoKill:
                form_->chkAsuntoKillClick();
                break;
            case kIdChkSenderKill:
                form_->chkSenderKillClick();
                break;
            default:
                break;
        }
    } else if (code == EN_KILLFOCUS) {
        if (id == kIdSpeAsunto) {
            speAsunto_->OnKillFocus();
        } else if (id == kIdSpeSender) {
            speSender_->OnKillFocus();
        }
    }
}

bool MainWindow::OnNotify(const NMHDR& header, LRESULT& result) {
    for (Grid* grid : {gridAsunto_.get(), gridSender_.get()}) {
        if (grid->Owns(header.hwndFrom)) {
            return grid->HandleNotify(header, result);
        }
    }
    if (header.code == UDN_DELTAPOS) {
        const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
        Spin* spin = header.idFrom == kIdSpeAsuntoArrows   ? speAsunto_.get()
                     : header.idFrom == kIdSpeSenderArrows ? speSender_.get()
                                                           : nullptr;
        if (spin != nullptr) {
            spin->OnDelta(change.iDelta);
            result = TRUE;  // the text is the value; the arrows keep no position of their own
            return true;
        }
    }
    if (header.hwndFrom == pestanyas_->Handle() && header.code == TCN_SELCHANGE) {
        pestanyas_->ShowActiveSheet();
        result = 0;
        return true;
    }
    return false;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Controls report while they are being created; the handlers exist only once all of them do.
    const bool ready = form_ != nullptr;
    if (!ready && (message == WM_COMMAND || message == WM_NOTIFY)) {
        return ::DefWindowProcA(hwnd_, message, wParam, lParam);
    }
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY: {
            LRESULT result = 0;
            if (OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result)) {
                return result;
            }
            break;
        }
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            for (const auto& button : buttons_) {
                if (button->Handle() == item.hwndItem) {
                    button->Draw(item);
                    return TRUE;
                }
            }
            break;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            // Labels and check boxes show the face colour behind them; edit boxes keep their own.
            if (!IsClass(reinterpret_cast<HWND>(lParam), WC_EDITA)) {
                ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
                return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
            }
            break;
        case WM_SIZE:
            if (ready) {
                Arrange();
            }
            return 0;
        case WM_GETMINMAXINFO: {
            auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
            limits.ptMinTrackSize =
                POINT{kWindowBounds.right - kWindowBounds.left, kWindowBounds.bottom - kWindowBounds.top};
            return 0;
        }
        case WM_ACTIVATE:
            // Focus returns to the control that had it when the window was left.
            if (LOWORD(wParam) == WA_INACTIVE) {
                lastFocus_ = ::GetFocus();
            } else if (lastFocus_ != nullptr && ::IsWindow(lastFocus_) && ::IsChild(hwnd_, lastFocus_)) {
                ::SetFocus(lastFocus_);
                return 0;
            }
            break;
        case WM_SYSCOMMAND: {
            // Minimising the program minimises the task bar window, which hides the windows it owns.
            HWND owner = ::GetWindow(hwnd_, GW_OWNER);
            if ((wParam & 0xFFF0) == SC_MINIMIZE && owner != nullptr) {
                ::ShowWindow(owner, SW_MINIMIZE);
                return 0;
            }
            break;
        }
        case WM_CLOSE:
            // Closing never asks and never saves.
            ::DestroyWindow(hwnd_);
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcA(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* self = static_cast<MainWindow*>(create->lpCreateParams);
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self == nullptr) {
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

}  // namespace tarvisk::editor::win32
