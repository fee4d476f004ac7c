#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>
#include <string>
#include <system_error>

#include "platform/LargeBlock.h"
#include "platform/Platform.h"
#include "platform/Wide_win32.h"

namespace tarvisk::platform {

std::wstring WideText(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string Utf8Text(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::wstring SystemPath(const std::string& path) {
    std::wstring wide = WideText(path);
    constexpr size_t kShortEnough = 240;  // room for a file name in a folder below MAX_PATH
    if (wide.starts_with(L"\\\\?\\")) {
        return wide;
    }
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0 || n < kShortEnough) {
        return wide;
    }
    std::wstring full(n, L'\0');
    full.resize(::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
    if (full.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

namespace {

// The caption of every dialog: it tells the user which program speaks inside the mail client.
constexpr const char* kDialogCaption = "Tarvisk";

[[noreturn]] void ThrowLastError(std::string_view what, const std::string& path) {
    const DWORD error = ::GetLastError();
    std::string message(what);
    message.append(" ").append(path);
    throw std::system_error(static_cast<int>(error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE),
                            std::system_category(), message);
}

// Closes a file handle on every way out of a function.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return handle_; }
    HANDLE Release() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

  private:
    HANDLE handle_;
};

}  // namespace

std::string ExecutablePath() {
    // The wide name, since the ANSI one turns the letters of a folder that the code page lacks
    // into "?". MAX_PATH suffices for nearly every install; a longer path only costs another round.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return Utf8Text(path);
        }
        path.resize(path.size() * 2);
    }
}

std::string PathForDialog(const std::string& path) {
    const std::wstring wide = WideText(path);
    if (wide.empty()) {
        return {};
    }
    // No best fit: a letter that the code page lacks shows as "?", never as a look-alike.
    const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string shown(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), shown.data(), n,
                          nullptr, nullptr);
    return shown;
}

bool FileExists(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void ShowDialog(DialogKind kind, std::string_view text) {
    const std::string terminated(text);
    const UINT icon = kind == DialogKind::Warning ? MB_ICONWARNING : MB_ICONERROR;
    // Task-modal: with no owner window this still keeps the caller's other windows from
    // taking input, and so from re-entering the caller, until the user presses OK.
    ::MessageBoxA(nullptr, terminated.c_str(), kDialogCaption, MB_OK | icon | MB_TASKMODAL | MB_SETFOREGROUND);
}

void AppendToFile(const std::string& path, std::string_view bytes) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA makes every write land at the current end of the
    // file, and OPEN_ALWAYS creates the file in the same step, so racing writers keep every line.
    Handle file(::CreateFileW(SystemPath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        ThrowLastError("cannot open", path);
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        if (!::WriteFile(file.Get(), bytes.data(), chunk, &written, nullptr) || written == 0) {
            ThrowLastError("cannot write", path);
        }
        bytes.remove_prefix(written);
    }
    if (!::CloseHandle(file.Release())) {
        ThrowLastError("cannot close", path);
    }
}

void ReplaceFile(const std::string& from, const std::string& to) {
    // The plug-in holds a rule file open for the moment it scores a message, and a file that is open
    // cannot be replaced; such a clash clears within milliseconds, so it is tried again for a while
    // before the failure is reported.
    constexpr int kAttempts = 20;
    constexpr DWORD kPauseMs = 25;
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return;
        }
        const DWORD error = ::GetLastError();
        if (attempt == kAttempts ||
            (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION)) {
            ::SetLastError(error);
            ThrowLastError("cannot replace " + to + " with", from);
        }
        ::Sleep(kPauseMs);
    }
}

// Large pages need a privilege that users' accounts do not hold, so the copy is ordinary memory.
LargeBlock::LargeBlock(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    data_ = new char[bytes.size()];
    std::memcpy(data_, bytes.data(), bytes.size());
    size_ = bytes.size();
}

LargeBlock::~LargeBlock() {
    delete[] data_;
}

}  // namespace tarvisk::platform
