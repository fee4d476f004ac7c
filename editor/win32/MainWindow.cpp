/*
 * Runs the main window: it creates the controls, lays them out, and turns window messages into
 * calls on form_, which holds the editing logic. HandleMessage is the entry for messages and
 * passes commands to OnCommand and notifications to OnNotify, but only once form_ exists. Keyboard
 * messages go through PreTranslateMessage first, where the tool windows get their turn before this
 * window's own Tab handling. The tool windows are made at their first use and then kept, and they
 * share the two grids with this window.
 */
#include "editor/win32/MainWindow.h"

#include <algorithm>
#include <initializer_list>

#include "editor/win32/ControlIds.h"

namespace tarvisk::editor::win32 {

namespace {

// The window's first place and size, which is also its smallest size.
constexpr RECT kWindowBounds{192, 114, 192 + 622, 114 + 412};
// The client sizes for which the layout's positions are given: the window's and a tab sheet's.
constexpr int kDesignClientWidth = 614;
// The outer size of 622 x 412 and this client size belong together. Arrange moves controls by the
// difference from it, so a client 714 wide shifts or widens the right-hand ones by 100.
constexpr int kDesignClientHeight = 385;
constexpr int kDesignSheetWidth = 593;
constexpr int kDesignSheetHeight = 311;

// Compares without regard to case, as Windows does with class names. If the name can't be read,
// the zeroed buffer compares as an empty name.
bool IsClass(HWND hwnd, const char* className) {
    char name[32] = {};
    ::GetClassNameA(hwnd, name, sizeof name);
    return ::lstrcmpiA(name, className) == 0;
}

}  // namespace

MainWindow::MainWindow(FileStore& files, mail::MailSource& mail, HWND owner, HICON bigIcon, HICON smallIcon)
    : windowFont_(CreateUiFont(11, false)),
      tabFont_(CreateUiFont(13, false)),
      labelFont_(CreateUiFont(13, true)),
      windowLayout_(kDesignClientWidth, kDesignClientHeight),
      sheetLayouts_{{kDesignSheetWidth, kDesignSheetHeight}, {kDesignSheetWidth, kDesignSheetHeight}},
      files_(files),
      mail_(mail),
      application_(kApplicationTitle.data()) {
    RegisterWindowClass(kMainWindowClass, OwnedWindowProc<MainWindow>, ClassLook::kFace, bigIcon, smallIcon);
    const std::string caption(kMainWindowCaption);
    hwnd_ =
        ::CreateWindowExA(WS_EX_CONTROLPARENT, kMainWindowClass, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                          kWindowBounds.left, kWindowBounds.top, kWindowBounds.right - kWindowBounds.left,
                          kWindowBounds.bottom - kWindowBounds.top, owner, nullptr, ::GetModuleHandleA(nullptr), this);
    ::SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    ::SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    // Done before form_ is made, because form_ and the tool windows are given this same
    // application_.
    application_.SetMainWindow(hwnd_);
    CreateControls();
    // Needed here because HandleMessage ignores WM_SIZE until form_ exists.
    Arrange();
    form_ = std::make_unique<TfrmMain>(
        TfrmMainControls{application_, *pestanyas_, *gridAsunto_, *cmbAsunto_, *txtAsunto_, *chkAsuntoMay_, *speAsunto_,
                         *chkAsuntoKill_, *gridSender_, *cmbSenderUser_, *txtSenderUser_, *cmbSenderDomain_,
                         *txtSenderDomain_, *chkSenderMay_, *speSender_, *chkSenderKill_},
        files);
    gridAsunto_->BeginUpdate();
    gridSender_->BeginUpdate();
    // form_ is already assigned when this runs, so commands and notifications that the controls
    // send during it reach their handlers. The grids are held back on both sides of it and show
    // their rows at the end.
    form_->FormCreate();
    gridAsunto_->EndUpdate();
    gridSender_->EndUpdate();
}

MainWindow::~MainWindow() {
    // The window goes first, so that no control is left holding a font that has been deleted.
    DestroyOwnedWindow(hwnd_);
    ::DeleteObject(windowFont_);
    ::DeleteObject(tabFont_);
    ::DeleteObject(labelFont_);
}

void MainWindow::Arrange() {
    RECT client;
    ::GetClientRect(hwnd_, &client);
    windowLayout_.Arrange(client.right, client.bottom);
    // The sheets must get their new size before the loop reads it; otherwise their controls would
    // be arranged for the old one.
    pestanyas_->PlaceSheets();
    for (int page = 0; page < Pages::kPageCount; ++page) {
        RECT sheet;
        ::GetClientRect(pestanyas_->Sheet(page), &sheet);
        // A client rectangle starts at 0, 0, so right and bottom are the width and height.
        sheetLayouts_[page].Arrange(sheet.right, sheet.bottom);
    }
}

void MainWindow::Show(int showCommand) {
    ::ShowWindow(hwnd_, showCommand);
    ::SetFocus(pestanyas_->Handle());
    ::UpdateWindow(hwnd_);
}

// Gives the focus order for the moment: the window's first entry, then the controls of the active
// page, then the window's other entries. It is built anew for each Tab, because the active page
// may have changed. windowTabOrder_ must not be empty.
std::vector<HWND> MainWindow::TabOrder() const {
    std::vector<HWND> order;
    order.push_back(windowTabOrder_.front());
    // If no page is active and the index is -1, the clamp takes page 0.
    const std::vector<HWND>& page = sheetTabOrders_[std::clamp(pestanyas_->ActivePageIndex(), 0, 1)];
    order.insert(order.end(), page.begin(), page.end());
    order.insert(order.end(), windowTabOrder_.begin() + 1, windowTabOrder_.end());
    return order;
}

// Moves the focus to the next or previous control that is visible and enabled, going round at the
// ends. If there is none, the focus stays where it is.
void MainWindow::MoveFocus(bool forward) {
    const std::vector<HWND> order = TabOrder();
    const auto count = static_cast<int>(order.size());
    HWND focus = ::GetFocus();
    int current = -1;
    for (int i = 0; i < count; ++i) {
        // An entry also counts as focused when the focus is in a child of it, such as an edit
        // field inside a larger control.
        if (order[static_cast<size_t>(i)] == focus || ::IsChild(order[static_cast<size_t>(i)], focus)) {
            current = i;
        }
    }
    for (int step = 1; step <= count; ++step) {
        // Adding 2 * count keeps the sum from going negative before the remainder is taken. With
        // 10 entries, going back from entry 0 gives (0 - 1 + 20) % 10 = 9. With no entry focused,
        // forward starts at (-1 + 1 + 20) % 10 = 0 and backward at (10 - 1 + 20) % 10 = 9.
        const int i = ((current < 0 && !forward ? count : current) + (forward ? step : -step) + 2 * count) % count;
        HWND candidate = order[static_cast<size_t>(i)];
        if (::IsWindowVisible(candidate) && ::IsWindowEnabled(candidate)) {
            ::SetFocus(candidate);
            // Selects the whole text of an edit box, as dialogs do when Tab enters one.
            if (IsClass(candidate, WC_EDITA)) {
                ::SendMessageA(candidate, EM_SETSEL, 0, -1);
            }
            return;
        }
    }
}

// Returns true when the message has been dealt with, in which case the caller must not dispatch
// it.
bool MainWindow::PreTranslateMessage(MSG& msg) {
    // Each tool window's own keys: Tab, Enter, Escape.
    for (ToolWindow* tool :
         std::initializer_list<ToolWindow*>{test_.get(), check_.get(), import_.get(), learn_.get(), stats_.get()}) {
        if (tool != nullptr && tool->PreTranslateMessage(msg)) {
            return true;
        }
    }
    // Tab is taken before IsDialogMessageA sees it, which would follow the order of the windows
    // and not that of TabOrder. Tool windows are owned by this window but are not its children, so
    // their messages don't match.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && (msg.hwnd == hwnd_ || ::IsChild(hwnd_, msg.hwnd))) {
        const bool shift = ::GetKeyState(VK_SHIFT) < 0;
        if (::GetKeyState(VK_CONTROL) < 0) {
            // Adding kPageCount - 1 goes one page back without a negative index: from page 0 it
            // leads to the last page.
            pestanyas_->Select((pestanyas_->ActivePageIndex() + (shift ? Pages::kPageCount - 1 : 1)) %
                               Pages::kPageCount);
        } else {
            MoveFocus(!shift);
        }
        return true;
    }
    return ::IsDialogMessageA(hwnd_, &msg) != FALSE;
}

// Expects form_ to exist, which HandleMessage makes sure of.
void MainWindow::OnCommand(int id, int code) {
    // The commands that change a table show the change once they are done.
    const auto changingTables = [this](void (TfrmMain::*command)()) {
        gridAsunto_->BeginUpdate();
        gridSender_->BeginUpdate();
        (form_.get()->*command)();
        gridAsunto_->EndUpdate();
        gridSender_->EndUpdate();
    };
    if (code == BN_CLICKED) {
        switch (id) {
            case kIdBtnAdd:
                changingTables(&TfrmMain::btnAddClick);
                break;
            case kIdBtnDel:
                changingTables(&TfrmMain::btnDelClick);
                break;
            case kIdBtnModify:
                changingTables(&TfrmMain::btnModifyClick);
                break;
            case kIdBtnSave:
                form_->btnSaveClick();
                break;
            case kIdBtnTest:
                // The window is created at the first click and reused afterwards, so it keeps its
                // contents between openings. The other tool windows work the same way.
                if (test_ == nullptr) {
                    test_ = std::make_unique<TestDialog>(hwnd_, application_, *form_, *gridAsunto_, *gridSender_);
                }
                test_->Open();
                break;
            case kIdBtnCheck:
                if (check_ == nullptr) {
                    // What was dropped at loading is passed only when the window is created; later
                    // openings don't pass it again.
                    check_ = std::make_unique<CheckDialog>(hwnd_, application_, *form_, *gridAsunto_, *gridSender_,
                                                           form_->DroppedAtLoad(RuleFile::Subject),
                                                           form_->DroppedAtLoad(RuleFile::Sender));
                }
                check_->Open();
                break;
            case kIdBtnImport:
                if (import_ == nullptr) {
                    import_ = std::make_unique<ImportDialog>(hwnd_, application_, files_, *gridAsunto_, *gridSender_);
                }
                import_->Open();
                break;
            case kIdBtnLearn:
                if (learn_ == nullptr) {
                    learn_ = std::make_unique<LearnDialog>(hwnd_, application_, mail_, *gridAsunto_, *gridSender_);
                }
                learn_->Open();
                break;
            case kIdBtnStats:
                if (stats_ == nullptr) {
                    stats_ =
                        std::make_unique<StatsDialog>(hwnd_, application_, *form_, mail_, *gridAsunto_, *gridSender_);
                }
                stats_->Open();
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
        // Leaving a number field lets the Spin deal with the typed text; other edit boxes need
        // nothing here.
        if (id == kIdSpeAsunto) {
            speAsunto_->OnKillFocus();
        } else if (id == kIdSpeSender) {
            speSender_->OnKillFocus();
        }
    }
}

// Returns true if the notification was handled, and only then does result count. The grids are
// asked first, and whichever owns the sender gives the final answer.
bool MainWindow::OnNotify(const NMHDR& header, LRESULT& result) {
    for (Grid* grid : {gridAsunto_.get(), gridSender_.get()}) {
        if (grid->Owns(header.hwndFrom)) {
            return grid->HandleNotify(header, result);
        }
    }
    if (header.code == UDN_DELTAPOS) {
        const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
        // The arrows have identifiers of their own, separate from the number fields', and lead to
        // the Spin they belong to.
        Spin* spin = header.idFrom == kIdSpeAsuntoArrows   ? speAsunto_.get()
                     : header.idFrom == kIdSpeSenderArrows ? speSender_.get()
                                                           : nullptr;
        if (spin != nullptr) {
            spin->OnDelta(change.iDelta);
            result = TRUE;  // the text is the value; the arrows keep no position of their own
            return true;
        }
    }
    // The tab control only changes its selected tab; showing the matching sheet is left to its
    // parent.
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
    // OnCommand and OnNotify use form_ and the controls without null checks, so early reports get
    // the default handling.
    if (!ready && (message == WM_COMMAND || message == WM_NOTIFY)) {
        return ::DefWindowProcA(hwnd_, message, wParam, lParam);
    }
    switch (message) {
        case WM_COMMAND:
            // The low word is the control's identifier and the high word its notification code.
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
            // The buttons are owner-drawn, so the parent is asked to paint them; an item that is
            // not in the list gets the default handling.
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
            // Before that the tabs and sheets that Arrange needs may not exist yet.
            if (ready) {
                Arrange();
            }
            return 0;
        case WM_GETMINMAXINFO: {
            auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
            // The limit is for the outer size, frame and caption included, so it uses the window's
            // bounds and not the client size.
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
                // Returning here keeps DefWindowProcA from putting the focus on the window itself
                // and undoing the line above.
                return 0;
            }
            break;
        case WM_SYSCOMMAND: {
            // Minimising the program minimises the task bar window, which hides the windows it owns.
            HWND owner = ::GetWindow(hwnd_, GW_OWNER);
            // Windows uses the low four bits of wParam itself, so they are masked off: 0xF022
            // becomes 0xF020, which is SC_MINIMIZE.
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
        // Puts WM_QUIT in the queue, which ends the loop in WinMain with exit code 0.
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcA(hwnd_, message, wParam, lParam);
}

}  // namespace tarvisk::editor::win32
