/*
 * Paints the button pictures and the program icon out of rectangles, polygons and lines. The three
 * helpers shift a figure's coordinates by the picture's corner and hold the pen and brush for that
 * one figure. DrawPicture chooses the colours by the enabled state and paints from back to front,
 * so the order of the calls within a case matters. CreateProgramIcon uses the same helpers on a
 * bitmap in memory, scaled by sixteenths of the icon's size.
 */
#include "editor/win32/Pictures.h"

#include <initializer_list>

#include "editor/win32/DrawingTools.h"

namespace tarvisk::editor::win32 {

namespace {

// Rectangle leaves out the right column and the bottom row: 6, 2, 10, 14 paints columns 6 to 9 and
// rows 2 to 13, border included.
void Box(HDC dc, int x, int y, int left, int top, int right, int bottom, COLORREF line, COLORREF fill) {
    // Needs its name: a temporary would be destroyed before the drawing call below.
    DrawingTools tools(dc, line, fill);
    ::Rectangle(dc, x + left, y + top, x + right, y + bottom);
}

void Shape(HDC dc, int x, int y, std::initializer_list<POINT> points, COLORREF line, COLORREF fill) {
    // Room for eight points, the most a caller may pass; the shapes below have three or four.
    // Polygon joins the last point to the first, so the first is not repeated.
    POINT moved[8];
    int count = 0;
    for (POINT p : points) {
        moved[count++] = POINT{x + p.x, y + p.y};
    }
    DrawingTools tools(dc, line, fill);
    ::Polygon(dc, moved, count);
}

// With a pen one pixel wide LineTo leaves out the end point: a line from (9, 3) to (13, 7) stops
// at (12, 6).
void Stroke(HDC dc, int x, int y, POINT from, POINT to, COLORREF colour, int width) {
    DrawingTools tools(dc, colour, colour, width);
    ::MoveToEx(dc, x + from.x, y + from.y, nullptr);
    ::LineTo(dc, x + to.x, y + to.y);
}

}  // namespace

void DrawPicture(HDC dc, Picture picture, int x, int y, bool enabled) {
    // One colour per role; the disabled state draws every role in greys.
    const auto colour = [enabled](COLORREF c, COLORREF grey) { return enabled ? c : grey; };
    const COLORREF dark = colour(RGB(0, 0, 0), RGB(128, 128, 128));
    const COLORREF light = RGB(255, 255, 255);
    switch (picture) {
        case Picture::Add:
            Box(dc, x, y, 6, 2, 10, 14, dark, colour(RGB(0, 160, 0), RGB(192, 192, 192)));
            Box(dc, x, y, 2, 6, 14, 10, dark, colour(RGB(0, 160, 0), RGB(192, 192, 192)));
            Box(dc, x, y, 7, 7, 9, 9, colour(RGB(0, 160, 0), RGB(192, 192, 192)),
                colour(RGB(0, 160, 0), RGB(192, 192, 192)));
            break;
        case Picture::Delete:
            // The ends keep 3 pixels from the border so that the pen, 3 wide, stays inside the
            // picture.
            Stroke(dc, x, y, {3, 3}, {13, 13}, colour(RGB(200, 0, 0), RGB(128, 128, 128)), 3);
            Stroke(dc, x, y, {13, 3}, {3, 13}, colour(RGB(200, 0, 0), RGB(128, 128, 128)), 3);
            break;
        case Picture::Modify:
            // A pencil writing down to the left.
            Shape(dc, x, y, {{11, 1}, {15, 5}, {6, 14}, {2, 10}}, dark, colour(RGB(255, 204, 0), RGB(192, 192, 192)));
            // The tip shares the edge from (2, 10) to (6, 14) with the body above.
            Shape(dc, x, y, {{2, 10}, {6, 14}, {1, 15}}, dark, colour(RGB(255, 220, 170), light));
            Stroke(dc, x, y, {9, 3}, {13, 7}, dark, 1);
            break;
        case Picture::Save:
            // A diskette: body, label and shutter.
            Box(dc, x, y, 1, 1, 15, 15, dark, colour(RGB(0, 64, 160), RGB(160, 160, 160)));
            Box(dc, x, y, 4, 2, 12, 8, dark, light);
            Box(dc, x, y, 5, 10, 11, 15, dark, colour(RGB(192, 192, 192), RGB(208, 208, 208)));
            Box(dc, x, y, 9, 11, 10, 14, dark, dark);
            break;
        case Picture::Close:
            // An open door in its frame.
            Box(dc, x, y, 3, 1, 13, 15, dark, colour(RGB(64, 64, 64), RGB(160, 160, 160)));
            // The door hangs on the frame's left side; its top slants from 1 down to 3, which
            // makes it look open.
            Shape(dc, x, y, {{3, 1}, {9, 3}, {9, 15}, {3, 15}}, dark, colour(RGB(160, 96, 32), RGB(192, 192, 192)));
            // Line and fill are the same colour, so the small handle has no outline.
            Box(dc, x, y, 7, 8, 9, 10, colour(RGB(255, 204, 0), light), colour(RGB(255, 204, 0), light));
            break;
        case Picture::None:
            break;
    }
}

HICON CreateProgramIcon(int size) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and
    // would give a bitmap without colours.
    HBITMAP colour = ::CreateCompatibleBitmap(screen, size, size);
    // An all-black mask: every pixel of the colour picture is shown.
    HBITMAP mask = ::CreateBitmap(size, size, 1, 1, nullptr);
    // Kept so that it can be selected back: a bitmap still selected into a context cannot be
    // deleted.
    HGDIOBJ old = ::SelectObject(dc, mask);
    ::PatBlt(dc, 0, 0, size, size, BLACKNESS);
    ::SelectObject(dc, colour);

    // Rounded down, and at least 1: size 32 gives 2, size 48 gives 3.
    const int u = size / 16 > 0 ? size / 16 : 1;  // one sixteenth of the icon
    Box(dc, 0, 0, 0, 0, size, size, RGB(0, 0, 128), RGB(0, 0, 160));
    Box(dc, 0, 0, 2 * u, 4 * u, 14 * u, 12 * u, RGB(0, 0, 0), RGB(255, 255, 255));
    Stroke(dc, 0, 0, {2 * u, 4 * u}, {8 * u, 9 * u}, RGB(0, 0, 0), 1);
    // Starts one pixel further left, since the envelope's box leaves out column 14 * u.
    Stroke(dc, 0, 0, {14 * u - 1, 4 * u}, {8 * u, 9 * u}, RGB(0, 0, 0), 1);
    Stroke(dc, 0, 0, {3 * u, 13 * u}, {13 * u, 3 * u}, RGB(220, 0, 0), 2 * u);

    ::SelectObject(dc, old);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    // Copies both bitmaps, so they can be deleted right after. The result is null when it fails,
    // and is passed on as such.
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(colour);
    ::DeleteObject(mask);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return icon;
}

}  // namespace tarvisk::editor::win32
