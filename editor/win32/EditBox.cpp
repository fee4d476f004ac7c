#include "editor/win32/EditBox.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "editor/SpinText.h"

namespace tarvisk::editor::win32 {

namespace {

constexpr DWORD kEditStyle = ES_AUTOHSCROLL | WS_TABSTOP;

// The user's decimal separator, the one byte that typing lets through besides signs and digits.
char UserDecimalSeparator() {
    char separator[8] = {};
    if (::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) > 0 &&
        separator[0] != '\0') {
        return separator[0];
    }
    return '.';
}

}  // namespace

Edit::Edit(HWND parent, int id, const RECT& bounds, HFONT font)
    : hwnd_(CreateChild(parent, WC_EDITA, "", kEditStyle, WS_EX_CLIENTEDGE, id, bounds, font)) {}

Spin::Spin(HWND parent, int id, int upDownId, const RECT& bounds, HFONT font)
    : decimalSeparator_(UserDecimalSeparator()) {
    edit_ = CreateChild(parent, WC_EDITA, "0", kEditStyle, WS_EX_CLIENTEDGE, id, bounds, font);
    // UDS_ALIGNRIGHT moves the arrows inside the design's width; without UDS_SETBUDDYINT the
    // arrows never rewrite the text on their own.
    upDown_ = CreateChild(parent, UPDOWN_CLASSA, "", UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, upDownId,
                          Bounds(0, 0, 0, 0), nullptr);
    ::SendMessageA(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit_), 0);
    ::SendMessageA(upDown_, UDM_SETRANGE32, static_cast<WPARAM>(kPointsMin), kPointsMax);
    Subclass(edit_, EditProc, this);
}

void Spin::OnKillFocus() {
    const std::string text = Text();
    const std::string corrected = CorrectedSpinText(text);
    if (corrected != text) {
        SetText(corrected);
    }
}

void Spin::OnDelta(int delta) {
    // Stepping starts from the number the text reads as, or from 0 when it is no number.
    const std::string value = CorrectedSpinText(Text());
    int number = 0;
    const char* end = value.data() + value.size();
    if (std::from_chars(value.data(), end, number).ptr != end) {
        number = 0;
    }
    number = std::clamp(number + delta, kPointsMin, kPointsMax);
    SetText(std::to_string(number));
}

void Spin::SetEnabled(bool enabled) {
    ::EnableWindow(edit_, enabled ? TRUE : FALSE);
    ::EnableWindow(upDown_, enabled ? TRUE : FALSE);
}

LRESULT CALLBACK Spin::EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<Spin*>(SubclassOwner(hwnd));
    if (message == WM_CHAR && self != nullptr) {
        const auto ch = static_cast<char>(wParam);
        // Control characters (backspace, Ctrl+C, Ctrl+V ...) pass, so pasting stays possible.
        if (wParam >= 0x20 && !IsSpinEditChar(ch, self->decimalSeparator_)) {
            ::MessageBeep(0);
            return 0;
        }
    }
    return CallOriginal(hwnd, message, wParam, lParam);
}

}  // namespace tarvisk::editor::win32
