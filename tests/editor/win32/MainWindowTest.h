// A test of the editor's real window under Wine, over a fresh temporary folder with its rule files
// and mail read by a source of the type Mail: the fake one, or the editor's mail reader on real files.
#pragma once

#include <memory>

#include "editor/win32/MainWindow.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/FakeMail.h"
#include "tests/editor/win32/WindowDriver.h"

namespace tarvisk::editor::win32::testing {

template <typename Mail>
class MainWindowOver : public editor::testing::EditorTest {
  protected:
    // Opens the window on the current folder's files, as the program's start does.
    void Open() {
        window_ = std::make_unique<MainWindow>(files_, mail_, nullptr, nullptr, nullptr);
        window_->Show(SW_SHOW);
        Pump();
    }
    void TearDown() override {
        window_.reset();
        Pump();
        EditorTest::TearDown();
    }
    HWND W() const { return window_->Handle(); }

    Mail mail_;
    std::unique_ptr<MainWindow> window_;
};

using MainWindowTest = MainWindowOver<editor::testing::FakeMail>;

}  // namespace tarvisk::editor::win32::testing
