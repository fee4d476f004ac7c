#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// after windows.h
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/Host.h"
#include "platform/Platform.h"
#include "platform/Wide_win32.h"

namespace tarvisk::platform {

namespace {

// The system's description of a Windows error code, without its closing line break.
std::string ErrorWords(DWORD error) {
    return std::system_category().message(static_cast<int>(error));
}

bool terminal[3] = {};

// Console output as wide text. The C runtime's standard output and error, when they are a
// console, write into a pipe; a thread reads the UTF-8 from it and writes it to the console with
// WriteConsoleW, so that every character shows whatever the console's code page is. One pipe
// serves both streams, which keeps what they write in the order it was written.
HANDLE console = INVALID_HANDLE_VALUE;
std::thread* consoleWriter = nullptr;

void WriteToConsole(int readEnd) {
    char buffer[4096];
    std::string pending;
    for (;;) {
        const int n = ::_read(readEnd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        pending.append(buffer, static_cast<size_t>(n));
        // Keep an incomplete UTF-8 sequence at the end for the next read.
        size_t complete = pending.size();
        for (size_t back = 1; back <= 3 && back <= pending.size(); ++back) {
            const auto c = static_cast<unsigned char>(pending[pending.size() - back]);
            if ((c & 0xC0) == 0x80) {
                continue;  // a continuation byte: look further back for its lead
            }
            const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (length > back) {
                complete = pending.size() - back;
            }
            break;
        }
        const std::wstring wide = WideText(std::string_view(pending).substr(0, complete));
        DWORD written = 0;
        ::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        pending.erase(0, complete);
    }
    ::_close(readEnd);
}

// At exit: what the program wrote reaches the console before the process ends.
void EndConsole() {
    if (consoleWriter == nullptr) {
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    if (terminal[1]) {
        ::_close(1);
    }
    if (terminal[2]) {
        ::_close(2);
    }
    consoleWriter->join();
    delete consoleWriter;
    consoleWriter = nullptr;
}

BOOL WINAPI OnControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    // Leave the console on a fresh line, past a progress line, and end at once as Windows ends a
    // program at Ctrl-C.
    if (console != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ::WriteConsoleW(console, L"\r\n", 2, &written, nullptr);
    }
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

// The catch that dialogs go to now; null when they are shown.
std::string* dialogsCaught = nullptr;

int WINAPI CatchMessageBox(HWND window, LPCSTR text, LPCSTR caption, UINT type) {
    if (dialogsCaught == nullptr) {
        return ::MessageBoxA(window, text, caption, type);
    }
    const bool error = (type & MB_ICONMASK) == MB_ICONERROR;
    dialogsCaught->append(error ? "error: " : "warning: ").append(text != nullptr ? text : "").append("\n");
    return IDOK;
}

// Points the library's import of MessageBoxA at CatchMessageBox: the library's dialogs then go to
// the catch while there is one.
void RouteMessageBoxes(HMODULE module) {
    const auto base = reinterpret_cast<const BYTE*>(module);
    const auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) {
        return;
    }
    for (auto entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name != 0;
         ++entry) {
        if (::lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), "user32.dll") != 0 ||
            entry->OriginalFirstThunk == 0) {
            continue;
        }
        auto names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto slots = reinterpret_cast<IMAGE_THUNK_DATA*>(const_cast<BYTE*>(base) + entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const auto byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::string_view(reinterpret_cast<const char*>(byName->Name)) != "MessageBoxA") {
                continue;
            }
            DWORD protection = 0;
            if (::VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection)) {
                slots->u1.Function = reinterpret_cast<DWORD_PTR>(&CatchMessageBox);
                ::VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            }
        }
    }
}

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(Utf8Text(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}

std::string ProgramFolder() {
    const std::string self = ExecutablePath();
    return self.substr(0, self.find_last_of("\\/") + 1);
}

void StartConsole() {
    // Bytes in and out as they are: no CR LF translation, no Ctrl-Z as the end of standard input.
    for (int fd = 0; fd < 3; ++fd) {
        ::_setmode(fd, _O_BINARY);
        DWORD mode = 0;
        const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
        terminal[fd] = handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
    }
    ::SetConsoleCtrlHandler(OnControl, TRUE);
    if (!terminal[1] && !terminal[2]) {
        return;
    }
    // A handle of its own: redirecting the streams below closes theirs.
    if (::DuplicateHandle(::GetCurrentProcess(), reinterpret_cast<HANDLE>(::_get_osfhandle(terminal[1] ? 1 : 2)),
                          ::GetCurrentProcess(), &console, 0, FALSE, DUPLICATE_SAME_ACCESS) == 0) {
        console = INVALID_HANDLE_VALUE;
        return;  // UTF-8 bytes to the console, then
    }
    // The progress line clears itself with an escape sequence, which consoles since Windows 10
    // understand when asked to.
    DWORD mode = 0;
    if (::GetConsoleMode(console, &mode) != 0) {
        ::SetConsoleMode(console, mode | ENABLE_PROCESSED_OUTPUT | 0x0004 /* virtual terminal */);
    }
    int ends[2];
    if (::_pipe(ends, 64 * 1024, _O_BINARY | _O_NOINHERIT) != 0) {
        return;  // UTF-8 bytes to the console, then
    }
    for (int fd = 1; fd <= 2; ++fd) {
        if (terminal[fd]) {
            ::_dup2(ends[1], fd);
        }
    }
    ::_close(ends[1]);
    // Unbuffered, as a terminal's output is written when the line is, so that nothing waits in a
    // buffer and the two streams keep their order.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    consoleWriter = new std::thread(WriteToConsole, ends[0]);
    std::atexit(EndConsole);
}

int OutputWriteError() {
    return 0;
}

bool IsTerminal(int fd) {
    return fd >= 0 && fd < 3 && terminal[fd];
}

FileKind KindOf(const std::string& path, std::string& why) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data) == 0) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
            error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME) {
            return FileKind::Missing;
        }
        why = ErrorWords(error);
        return FileKind::Unreadable;
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return FileKind::Folder;
    }
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0 ? FileKind::Other : FileKind::File;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries, std::string& why) {
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW(SystemPath(JoinPath(path, "*")).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        why = ErrorWords(::GetLastError());
        return false;
    }
    do {
        const std::wstring name = entry.cFileName;
        constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
        if (name != L"." && name != L"..") {
            entries.push_back({Utf8Text(name), (entry.dwFileAttributes & kNotPlain) == 0});
        }
    } while (::FindNextFileW(find, &entry) != 0);
    const DWORD error = ::GetLastError();
    ::FindClose(find);
    if (error != ERROR_NO_MORE_FILES) {
        why = ErrorWords(error);
        return false;
    }
    return true;
}

std::string JoinPath(const std::string& path, const std::string& name) {
    if (path.empty() || path.back() == '\\' || path.back() == '/' || (path.size() == 2 && path[1] == ':')) {
        return path + name;
    }
    return path + "\\" + name;
}

int OpenForReading(const std::string& path, std::string& why, bool) {
    // A file that another program holds open for writing, as a mail client holds its mailboxes,
    // can still be read; one that it has locked cannot, and says so.
    const HANDLE file =
        ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = ErrorWords(::GetLastError());
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
        why = std::generic_category().message(EMFILE);
    }
    return fd;
}

int OpenPluginFileForReading(const std::string& path) {
    const HANDLE file =
        ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
    }
    return fd;
}

PathStatus StatusOf(const std::string& path) {
    struct _stat64 status {};
    PathStatus file;
    if (::_wstat64(SystemPath(path).c_str(), &status) == 0) {
        file.found = true;
        file.regular = (status.st_mode & _S_IFMT) == _S_IFREG;
        file.folder = (status.st_mode & _S_IFMT) == _S_IFDIR;
        file.device = static_cast<unsigned long long>(status.st_dev);
        file.inode = static_cast<unsigned long long>(status.st_ino);
        file.mode = static_cast<unsigned>(status.st_mode);
        file.size = static_cast<long long>(status.st_size);
        file.modified = static_cast<long long>(status.st_mtime);
        file.changed = static_cast<long long>(status.st_ctime);
    }
    return file;
}

std::string WhyNotAppendable(const std::string& path) {
    const HANDLE file = ::CreateFileW(SystemPath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ErrorWords(::GetLastError());
    }
    ::CloseHandle(file);
    return {};
}

Library::Library(const std::string& path) {
    // The file named, never one found on the search path; the DLLs that it needs come from its own
    // folder first (the altered search path, which wants a full path).
    std::wstring file = SystemPath(path);
    const DWORD n = ::GetFullPathNameW(file.c_str(), 0, nullptr, nullptr);
    if (n != 0) {
        std::wstring full(n, L'\0');
        full.resize(::GetFullPathNameW(file.c_str(), n, full.data(), nullptr));
        file = full;
    }
    handle_ = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (handle_ == nullptr) {
        throw std::runtime_error(ErrorWords(::GetLastError()));
    }
    RouteMessageBoxes(static_cast<HMODULE>(handle_));
}

Library::~Library() {
    ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* Library::Symbol(const char* name) const {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

DialogCatch::~DialogCatch() {
    if (catching_) {
        dialogsCaught = nullptr;
    }
}

void DialogCatch::Begin() {
    text_.clear();
    dialogsCaught = &text_;
    catching_ = true;
}

std::string DialogCatch::End() {
    dialogsCaught = nullptr;
    catching_ = false;
    return std::move(text_);
}

}  // namespace tarvisk::platform
