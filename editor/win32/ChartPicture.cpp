/*
 * Paints a chart with GDI inside a child window. SetChart stores the chart and asks for a repaint;
 * each painting lays the chart out anew for the current client size, draws the resulting scene
 * into a memory bitmap and copies that to the screen. PaintScene walks the scene's marks in order,
 * so later marks cover earlier ones, and std::visit picks the ScenePainter overload for each kind
 * of mark.
 */
#include "editor/win32/ChartPicture.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "editor/win32/DrawingTools.h"

namespace tarvisk::editor::win32 {

namespace {

using reports::Anchor;
using reports::Look;
using reports::Marker;
using reports::Pattern;
using reports::Stroke;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The scene's colours are 0xRRGGBB while a COLORREF holds red in its lowest byte: 0xFF8000 becomes
// 0x000080FF.
COLORREF ColourOf(uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
int Px(double value) {
    return static_cast<int>(std::lround(value));
}

std::wstring Wide(const std::string& utf8) {
    // MultiByteToWideChar fails on a length of 0, so empty text is answered here. With an explicit
    // length, the count it returns includes no terminating null.
    if (utf8.empty()) {
        return {};
    }
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// A pen of the scene's strokes: the dashes are those of the SVG writer, in pixels.
HPEN CreateStrokePen(uint32_t rgb, Stroke stroke, double width) {
    LOGBRUSH brush{BS_SOLID, ColourOf(rgb), 0};
    static const DWORD dashed[] = {6, 4};
    static const DWORD dotted[] = {2, 3};
    // At least one pixel: a width of 0.3 would round to 0.
    const DWORD pixels = static_cast<DWORD>(std::max(1L, std::lround(width)));
    switch (stroke) {
        case Stroke::Dashed:
            // A geometric pen takes its dash lengths in logical units, here 6 drawn and 4 left
            // open. Flat ends keep wide dashes from growing into the gaps.
            return ::ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, pixels, &brush, 2, dashed);
        case Stroke::Dotted:
            return ::ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, pixels, &brush, 2, dotted);
        case Stroke::Solid:
            break;
    }
    return ::ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, pixels, &brush, 0, nullptr);
}

// The brush of a look's pattern: GDI's hatches are the SVG writer's 8-pixel tiles.
HBRUSH CreateLookBrush(const Look& look) {
    switch (look.pattern) {
        case Pattern::Solid:
            return ::CreateSolidBrush(ColourOf(look.rgb));
        // Filled with white rather than left open, so whatever was painted beneath is covered and
        // only the outline shows the look's colour.
        case Pattern::Hollow:
            return ::CreateSolidBrush(kWhite);
        // GDI's HS_BDIAGONAL rises from left to right and HS_FDIAGONAL falls.
        case Pattern::Diagonal:
            return ::CreateHatchBrush(HS_BDIAGONAL, ColourOf(look.rgb));
        case Pattern::BackDiagonal:
            return ::CreateHatchBrush(HS_FDIAGONAL, ColourOf(look.rgb));
        case Pattern::Cross:
            return ::CreateHatchBrush(HS_CROSS, ColourOf(look.rgb));
        case Pattern::DiagonalCross:
            return ::CreateHatchBrush(HS_DIAGCROSS, ColourOf(look.rgb));
    }
    return ::CreateSolidBrush(kWhite);
}

// The visitor for the scene's marks. It owns the fonts it makes and deletes them when it goes, so
// it cannot be copied, and none of its fonts may still be selected in the DC by then.
class ScenePainter {
  public:
    explicit ScenePainter(HDC dc) : dc_(dc) {}
    ~ScenePainter() {
        for (const auto& [key, font] : fonts_) {
            ::DeleteObject(font);
        }
    }
    ScenePainter(const ScenePainter&) = delete;
    ScenePainter& operator=(const ScenePainter&) = delete;

    void operator()(const reports::SceneBox& box) {
        // The far edges are rounded from their own positions, not from a rounded width, so boxes
        // that touch in the scene also touch in pixels: one ending at 10.4 and the next starting
        // there both use 10.
        const RECT r{Px(box.x), Px(box.y), Px(box.x + box.width), Px(box.y + box.height)};
        // Only a box without width and without height is left out. One that has rounded to nothing
        // in a single direction is widened to one pixel below, so a very small value still shows.
        if (r.right <= r.left && r.bottom <= r.top) {
            return;
        }
        ::SetBkMode(dc_, OPAQUE);
        ::SetBkColor(dc_, kWhite);  // behind the hatches
        DrawingTools tools(dc_, CreateStrokePen(box.look.rgb, Stroke::Solid, 1), CreateLookBrush(box.look));
        ::Rectangle(dc_, r.left, r.top, std::max(r.right, r.left + 1), std::max(r.bottom, r.top + 1));
    }

    void operator()(const reports::SceneLine& line) {
        std::vector<POINT> points;
        for (const auto& [x, y] : line.points) {
            points.push_back({Px(x), Px(y)});
        }
        ::SetBkMode(dc_, TRANSPARENT);  // the gaps of a dashed line
        DrawingTools tools(dc_, CreateStrokePen(line.rgb, line.stroke, line.width),
                           static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
        ::Polyline(dc_, points.data(), static_cast<int>(points.size()));
    }

    void operator()(const reports::SceneDot& dot) {
        const int x = Px(dot.x), y = Px(dot.y);
        const double r = dot.radius;
        {
            // The inner block ends these tools before the ring's pen and brush are made.
            DrawingTools tools(dc_, CreateStrokePen(0x000000, Stroke::Solid, 1),
                               ::CreateSolidBrush(ColourOf(dot.look.rgb)));
            const auto polygon = [&](std::initializer_list<std::pair<double, double>> corners) {
                std::vector<POINT> points;
                for (const auto& [dx, dy] : corners) {
                    points.push_back({Px(dot.x + dx * r), Px(dot.y + dy * r)});
                }
                ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
            };
            switch (dot.look.marker) {
                // Ellipse and Rectangle leave out the right and bottom edge, hence the + 1: a dot
                // at x 20 with radius 3 covers 17 to 23, evenly around its centre.
                case Marker::Circle:
                    ::Ellipse(dc_, Px(dot.x - r), Px(dot.y - r), Px(dot.x + r) + 1, Px(dot.y + r) + 1);
                    break;
                case Marker::Square:
                    ::Rectangle(dc_, Px(dot.x - r), Px(dot.y - r), Px(dot.x + r) + 1, Px(dot.y + r) + 1);
                    break;
                case Marker::Triangle:
                    // Corners are multiples of the radius from the centre, with y growing
                    // downwards. For a radius of 5 the tip lies 6 above the centre and the base 4
                    // below it.
                    polygon({{0, -1.2}, {1.1, 0.8}, {-1.1, 0.8}});
                    break;
                case Marker::Diamond:
                    polygon({{0, -1.3}, {1.3, 0}, {0, 1.3}, {-1.3, 0}});
                    break;
            }
        }
        if (dot.ringed) {
            DrawingTools ring(dc_, CreateStrokePen(0x000000, Stroke::Solid, 1.5),
                              static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
            // The ring has twice the dot's radius and no fill, so the dot stays visible inside it.
            const int d = Px(2 * r);
            ::Ellipse(dc_, x - d, y - d, x + d + 1, y + d + 1);
        }
    }

    void operator()(const reports::SceneText& text) {
        const std::wstring wide = Wide(text.text);
        ::SelectObject(dc_, Font(text.size, text.bold, text.upright));
        ::SetBkMode(dc_, TRANSPARENT);
        ::SetTextColor(dc_, ColourOf(text.rgb));
        // The scene gives the baseline of the text as y, and x is its start, middle or end
        // according to the anchor.
        const UINT along = text.anchor == Anchor::Start    ? TA_LEFT
                           : text.anchor == Anchor::Middle ? TA_CENTER
                                                           : TA_RIGHT;
        ::SetTextAlign(dc_, TA_BASELINE | along | TA_NOUPDATECP);
        ::TextOutW(dc_, Px(text.x), Px(text.y), wide.c_str(), static_cast<int>(wide.size()));
    }

  private:
    // Tahoma: a TrueType face that every Windows and Wine has, and that turns a quarter for the
    // y axis' title.
    HFONT Font(double size, bool bold, bool upright) {
        // The key holds the rounded size, so 10.6 and 11.4 share one font of 11 pixels.
        const auto key = std::tuple(Px(size), bold, upright);
        auto found = fonts_.find(key);
        if (found == fonts_.end()) {
            // In tenths of a degree, counterclockwise: 900 makes the text read from bottom to top.
            // The negative height passed below asks for the height of the characters rather than
            // of the whole cell.
            const int tenths = upright ? 900 : 0;
            HFONT font = ::CreateFontW(-Px(size), 0, tenths, tenths, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                       DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                       DEFAULT_PITCH | FF_SWISS, L"Tahoma");
            found = fonts_.emplace(key, font).first;
        }
        return found->second;
    }

    HDC dc_;
    std::map<std::tuple<int, bool, bool>, HFONT> fonts_;
};

}  // namespace

void PaintScene(HDC dc, const reports::Scene& scene) {
    const RECT all{0, 0, scene.width, scene.height};
    HBRUSH white = ::CreateSolidBrush(kWhite);
    ::FillRect(dc, &all, white);
    ::DeleteObject(white);
    // Text marks leave their font selected, so the DC's own font is remembered here and put back
    // while the painter still lives.
    const HGDIOBJ oldFont = ::GetCurrentObject(dc, OBJ_FONT);
    {
        ScenePainter painter(dc);
        for (const reports::SceneMark& mark : scene.marks) {
            std::visit(painter, mark);
        }
        ::SelectObject(dc, oldFont);  // before the painter frees its fonts
    }
}

ChartPicture::ChartPicture(HWND parent, int id, const RECT& bounds) {
    // The class must be registered before the window is created. The new window receives this as
    // its creation parameter, and for a child window the menu argument carries the control's id.
    RegisterWindowClass(kChartPictureClass, OwnedWindowProc<ChartPicture>, ClassLook::kBare);
    ::CreateWindowExA(WS_EX_CLIENTEDGE, kChartPictureClass, "", WS_CHILD | WS_VISIBLE, bounds.left, bounds.top,
                      bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleA(nullptr), this);
}

ChartPicture::~ChartPicture() {
    DestroyOwnedWindow(hwnd_);
}

void ChartPicture::SetChart(const reports::Chart& chart) {
    // A copy is kept because painting comes later and may come often.
    chart_ = chart;
    ::InvalidateRect(hwnd_, nullptr, FALSE);
}

reports::Scene ChartPicture::Scene() const {
    RECT client;
    ::GetClientRect(hwnd_, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    return reports::LayOut(chart_, client.right, client.bottom);
}

void ChartPicture::Paint(HDC dc) const {
    const reports::Scene scene = Scene();
    // Nothing to draw, for instance when the window has been shrunk to no client area.
    if (scene.width <= 0 || scene.height <= 0) {
        return;
    }
    // Into a bitmap, then onto the screen at once.
    HDC memory = ::CreateCompatibleDC(dc);
    // Made to match dc, not memory: a new memory DC holds a monochrome bitmap, and one compatible
    // with it would lose the colours.
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, scene.width, scene.height);
    // The old bitmap is selected back below, since a bitmap cannot be deleted while a DC holds it.
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    PaintScene(memory, scene);
    ::BitBlt(dc, 0, 0, scene.width, scene.height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
}

LRESULT ChartPicture::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // BeginPaint also marks the window as painted; without it Windows would go on sending
            // WM_PAINT.
            HDC dc = ::BeginPaint(hwnd_, &paint);
            Paint(dc);
            ::EndPaint(hwnd_, &paint);
            return 0;
        }
        // The caller supplies the DC in wParam, so BeginPaint has no part here.
        case WM_PRINTCLIENT:
            Paint(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the painting covers every pixel
        // The layout depends on the whole size, so everything is repainted, not just the strip
        // that came into view.
        case WM_SIZE:
            ::InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcA(hwnd_, message, wParam, lParam);
}

}  // namespace tarvisk::editor::win32
