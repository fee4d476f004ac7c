// The control identifiers of the main window, shared with the window tests that drive it.
#pragma once

namespace tarvisk::editor::win32 {

enum ControlId : int {
    kIdPestanyas = 100,
    kIdTsAsuntos,
    kIdTsRemitentes,
    kIdGridAsunto,
    kIdCmbAsunto,
    kIdTxtAsunto,
    kIdChkAsuntoMay,
    kIdSpeAsunto,
    kIdSpeAsuntoArrows,
    kIdChkAsuntoKill,
    kIdGridSender,
    kIdCmbSenderUser,
    kIdTxtSenderUser,
    kIdCmbSenderDomain,
    kIdTxtSenderDomain,
    kIdChkSenderMay,
    kIdSpeSender,
    kIdSpeSenderArrows,
    kIdChkSenderKill,
    kIdBtnAdd,
    kIdBtnDel,
    kIdBtnModify,
    kIdBtnSave,
    kIdBtnClose,
};

// The window class of the main window, and of the window that stands for the program on the task bar.
inline constexpr const char* kMainWindowClass = "TfrmMain";
inline constexpr const char* kApplicationWindowClass = "TarviskApplication";

}  // namespace tarvisk::editor::win32
