// TarviskGui: the rules editor. It works on subject.rls and sender.rls in its current folder, takes
// no arguments and keeps no settings.
#include "editor/FileStore.h"
#include "editor/uMain.h"
#include "editor/win32/AppServices.h"
#include "editor/win32/MainWindow.h"
#include "editor/win32/Pictures.h"
#include "editor/win32/Win32.h"
#include "mail/MailFiles.h"

// Sets up the common controls and icons, opens the main window and runs the message loop until the
// window is destroyed. The inner block ends the windows before the icons they use are destroyed.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    using namespace tarvisk::editor;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                                       ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    HICON bigIcon = win32::CreateProgramIcon(::GetSystemMetrics(SM_CXICON));
    HICON smallIcon = win32::CreateProgramIcon(::GetSystemMetrics(SM_CXSMICON));
    int exitCode = 0;
    {
        const std::string title(kApplicationTitle);
        win32::ApplicationWindow application(title.c_str(), bigIcon, smallIcon);
        LocalFileStore files;
        tarvisk::mail::MailFiles mail;
        // Declared after the store, the mail source and the owner window it refers to, so it is
        // destroyed before them.
        win32::MainWindow window(files, mail, application.Handle(), bigIcon, smallIcon);
        application.SetMainWindow(window.Handle());
        window.Show(showCommand);

        MSG msg;
        // GetMessageA gives 0 for WM_QUIT and -1 for an error; both end the loop.
        while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
            // A message reported as handled must not be dispatched a second time.
            if (!window.PreTranslateMessage(msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
        exitCode = static_cast<int>(msg.wParam);
    }
    ::DestroyIcon(bigIcon);
    ::DestroyIcon(smallIcon);
    return exitCode;
}
