/*
 * Creates an owner-drawn push button and paints it whenever the parent passes on a draw request.
 * Draw keeps no state between calls: pushed, disabled and focused come from the request, while
 * caption and font are read back from the window, so a change to either shows at the next
 * painting.
 */
#include "editor/win32/BitmapButton.h"

#include <string>

namespace tarvisk::editor::win32 {

BitmapButton::BitmapButton(HWND parent, int id, const char* caption, Picture picture, const RECT& bounds, HFONT font)
    : hwnd_(CreateChild(parent, WC_BUTTONA, caption, BS_PUSHBUTTON | BS_OWNERDRAW | WS_TABSTOP, 0, id, bounds, font)),
      picture_(picture) {}

void BitmapButton::Draw(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    RECT face = item.rcItem;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    const bool enabled = (item.itemState & ODS_DISABLED) == 0;
    ::DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));

    const std::string caption = WindowText(hwnd_);
    auto font = reinterpret_cast<HFONT>(::SendMessageA(hwnd_, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font != nullptr ? ::SelectObject(dc, font) : nullptr;
    const int shift = pushed ? 1 : 0;
    SIZE textSize{};
    if (!caption.empty()) {
        // DT_CALCRECT only measures and draws nothing; the size is needed before the picture can
        // be placed.
        RECT measure{};
        ::DrawTextA(dc, caption.c_str(), -1, &measure, DT_CALCRECT | DT_SINGLELINE);
        textSize = SIZE{measure.right - measure.left, measure.bottom - measure.top};
    }
    // Picture and caption side by side, centred together, as a bitmap button lays them out.
    const int pictureSize = picture_ == Picture::None ? 0 : kPictureSize;
    const int gap = caption.empty() || pictureSize == 0 ? 0 : 4;
    const int width = pictureSize + gap + static_cast<int>(textSize.cx);
    // With a face from 0 to 100 and a content width of 60, left is 20, or 21 while pushed, so the
    // content moves with the face.
    const int left = face.left + (face.right - face.left - width) / 2 + shift;
    const int middle = (face.top + face.bottom) / 2 + shift;
    DrawPicture(dc, picture_, left, middle - kPictureSize / 2, enabled);
    if (!caption.empty()) {
        // The extra 1 makes up for halving an odd height: 13 gives 6 above and 7 below the middle.
        RECT text{left + pictureSize + gap, middle - textSize.cy / 2, face.right, middle + textSize.cy / 2 + 1};
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        ::DrawTextA(dc, caption.c_str(), -1, &text, DT_SINGLELINE | DT_LEFT | DT_TOP);
    }
    if ((item.itemState & ODS_FOCUS) != 0) {
        RECT focus = face;
        ::InflateRect(&focus, -4, -4);
        ::DrawFocusRect(dc, &focus);
    }
    // The device context is not the button's own, so its font is put back.
    if (oldFont != nullptr) {
        ::SelectObject(dc, oldFont);
    }
}

}  // namespace tarvisk::editor::win32
