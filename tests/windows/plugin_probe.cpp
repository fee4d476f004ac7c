// A stand-in for the mail client in the Windows tests: loads Tarvisk.TBP from the path it is given,
// scores one message through TBP_GetSpamScore with a __stdcall callback, and answers every dialog
// that the plug-in shows. It reports on standard output, one fact a line, texts as hex bytes:
//
//   call <field> <null|buffer> <size>                   every callback call, in order ("wrong-handle"
//                                                       follows when the message handle came back changed)
//   dialog <warning|error|other> <buttons> <caption> <text>   every dialog, after pressing OK on it
//   score <n> <stack>                                   the result of TBP_GetSpamScore, and how far
//                                                       the call moved the stack pointer (0 for __stdcall)
//
// Usage: plugin_probe DLL SUBJECT-HEX SENDER-HEX   or   plugin_probe DLL --load-only
// The probe's own folder is the host folder that the plug-in sees, so tests copy it next to the
// rule files; the DLL itself may lie anywhere.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "plugin/TarviskExports.h"
#include "tests/support/ClientFields.h"
#include "tests/support/WinTestSupport.h"

namespace {

using tarvisk::testing::FromHex;
using tarvisk::testing::ToHex;

constexpr TBP_MessageHandle kMessageHandle = 0x5EED1234u;
constexpr auto kDialogTimeout = std::chrono::seconds(60);

tarvisk::testing::FieldScript script;
std::atomic<bool> done{false};

int32_t TBP_CALL ServeField(TBP_MessageHandle message, int32_t fieldId, char* buffer, int32_t size) {
    std::printf("call %ld %s %ld%s\n", static_cast<long>(fieldId), buffer == nullptr ? "null" : "buffer",
                static_cast<long>(size), message == kMessageHandle ? "" : " wrong-handle");
    return buffer == nullptr ? script.Query(fieldId) : script.Copy(fieldId, buffer, size);
}

std::string WindowText(HWND window) {
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    const int length = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(length > 0 ? length : 0));
    return text;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// What one message box holds: its text, its icon and its buttons.
struct DialogContents {
    std::string text;
    std::string kind = "other";
    int buttons = 0;
    HWND ok = nullptr;
};

BOOL CALLBACK InspectChild(HWND child, LPARAM param) {
    auto& contents = *reinterpret_cast<DialogContents*>(param);
    const std::string windowClass = ClassOf(child);
    if (windowClass == "Button" && IsWindowVisible(child)) {
        ++contents.buttons;
        if (GetDlgCtrlID(child) == IDOK) {
            contents.ok = child;
        }
    } else if (windowClass == "Static") {
        const auto icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        if (icon != nullptr && icon == LoadIconA(nullptr, MAKEINTRESOURCEA(32515))) {  // IDI_WARNING
            contents.kind = "warning";
        } else if (icon != nullptr && icon == LoadIconA(nullptr, MAKEINTRESOURCEA(32513))) {  // IDI_ERROR
            contents.kind = "error";
        } else if (const std::string text = WindowText(child); !text.empty()) {
            contents.text = text;
        }
    }
    return TRUE;
}

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK FindOwnDialog(HWND window, LPARAM param) {
    auto& search = *reinterpret_cast<Search*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && IsWindowVisible(window) && ClassOf(window) == "#32770") {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// Answers the dialogs of this process as a user would: reads each one, reports it, presses OK. A
// dialog that outlives the timeout ends the probe, so that a test never hangs on it.
void WatchDialogs() {
    auto deadline = std::chrono::steady_clock::now() + kDialogTimeout;
    HWND answered = nullptr;
    while (!done) {
        Search search{GetCurrentProcessId(), nullptr};
        EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr && search.found != answered) {
            DialogContents contents;
            EnumChildWindows(search.found, InspectChild, reinterpret_cast<LPARAM>(&contents));
            std::printf("dialog %s %d %s %s\n", contents.kind.c_str(), contents.buttons,
                        ToHex(WindowText(search.found)).c_str(), ToHex(contents.text).c_str());
            std::fflush(stdout);
            PostMessageA(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(contents.ok));
            answered = search.found;
            deadline = std::chrono::steady_clock::now() + kDialogTimeout;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::printf("timeout\n");
            std::fflush(stdout);
            ExitProcess(3);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: plugin_probe DLL SUBJECT-HEX SENDER-HEX | DLL --load-only\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::thread watcher(WatchDialogs);
    int status = 0;
    HMODULE plugin = LoadLibraryA(argv[1]);
    if (plugin == nullptr) {
        std::printf("load-failed %lu\n", GetLastError());
        status = 1;
    } else if (argc == 4) {
        script.fields[SubjectFieldId] = FromHex(argv[2]);
        script.fields[SenderFieldId] = FromHex(argv[3]);
        const auto getSpamScore = reinterpret_cast<decltype(&TBP_GetSpamScore)>(
            reinterpret_cast<void*>(GetProcAddress(plugin, "TBP_GetSpamScore")));
        if (getSpamScore == nullptr) {
            std::printf("no-export TBP_GetSpamScore\n");
            status = 1;
        } else {
            int32_t stackDelta = -1;
            const int32_t score =
                tarvisk::wintest::CallWithTwoArguments(reinterpret_cast<const void*>(getSpamScore), kMessageHandle,
                                                       reinterpret_cast<uintptr_t>(&ServeField), stackDelta);
            std::printf("score %ld %ld\n", static_cast<long>(score), static_cast<long>(stackDelta));
        }
    }
    if (plugin != nullptr) {
        FreeLibrary(plugin);
    }
    done = true;
    watcher.join();
    return status;
}
