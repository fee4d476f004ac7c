// The chart of the Learn and Statistics windows: a child window that lays the chart out at its size
// (reports/ChartScene.h) and draws the scene with GDI, the same marks that the SVG writer writes. It
// draws into a bitmap first, so that growing the window does not flicker, and answers WM_PRINTCLIENT,
// so that a test can look at its pixels.
#pragma once

#include "editor/Controls.h"
#include "editor/win32/Win32.h"
#include "reports/Chart.h"
#include "reports/ChartScene.h"

namespace tarvisk::editor::win32 {

inline constexpr const char* kChartPictureClass = "TarviskChart";

class ChartPicture final : public ChartView {
  public:
    ChartPicture(HWND parent, int id, const RECT& bounds);
    ~ChartPicture() override;
    ChartPicture(const ChartPicture&) = delete;
    ChartPicture& operator=(const ChartPicture&) = delete;

    HWND Handle() const { return hwnd_; }
    void SetChart(const reports::Chart& chart) override;
    const reports::Chart& Chart() const { return chart_; }
    // The chart as it is drawn at the control's present size.
    reports::Scene Scene() const;

  private:
    friend LRESULT CALLBACK OwnedWindowProc<ChartPicture>(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc) const;

    HWND hwnd_ = nullptr;
    reports::Chart chart_;
};

// Draws scene on dc, whose origin is the scene's top left corner.
void PaintScene(HDC dc, const reports::Scene& scene);

}  // namespace tarvisk::editor::win32
