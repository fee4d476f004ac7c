// What the program offers its main window beyond the controls: the task bar's window, which carries
// the application title, and the message boxes.
#pragma once

#include "editor/Controls.h"
#include "editor/win32/Win32.h"

namespace tarvisk::editor::win32 {

// A window without area that stands for the program on the task bar under the application title;
// the main window is owned by it, so minimising the program hides both at once.
class ApplicationWindow final {
  public:
    ApplicationWindow(const char* title, HICON bigIcon, HICON smallIcon);
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    HWND Handle() const { return hwnd_; }
    // The window that gets the focus whenever the program is activated from the task bar.
    void SetMainWindow(HWND main) { main_ = main; }

  private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    HWND main_ = nullptr;
};

// Message boxes over the main window or the window beside it that is active, and closing the main
// window.
class Win32Application final : public Application {
  public:
    explicit Win32Application(const char* title) : title_(title) {}
    void SetMainWindow(HWND main) { main_ = main; }

    void ShowWarning(std::string_view text) override;
    void ShowError(std::string_view text) override;
    void Close() override;

  private:
    // The window a box is shown over: the active window when the main window owns it, else the main
    // window.
    HWND BoxOwner() const;

    const char* title_;
    HWND main_ = nullptr;
};

}  // namespace tarvisk::editor::win32
