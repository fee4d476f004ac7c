// The few operating-system services that the plug-in and the editor need, one implementation per
// system (Platform_linux.cpp, Platform_win32.cpp). Everything else goes through the C++ library.
//
// A path is a std::string: on Linux the bytes the system holds; on Windows UTF-8, which goes to
// the system's wide calls, so that a folder named in any script is found whatever the ANSI code
// page is. Only the dialogs, whose texts are in that code page, show a path as it can.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// <windows.h> maps ReplaceFile to ReplaceFileA; include it before this header so that the name
// below stays ours.
#ifdef ReplaceFile
#undef ReplaceFile
#endif

namespace tarvisk::platform {

// The separator between a folder and a file name in the paths this system builds.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The full path of the running process's main executable (not of a loaded library).
std::string ExecutablePath();

// A path as the C++ library holds it, and back. Its narrow form is the ANSI code page's on
// Windows, so a path never goes between the two as a plain std::string there.
inline std::filesystem::path FilePath(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}
inline std::string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    return path.string();
#endif
}

// path as a dialog's text shows it: on Windows in the ANSI code page, each character that it
// lacks as "?"; elsewhere path itself.
std::string PathForDialog(const std::string& path);

// Whether a regular file (not a folder) exists at path.
bool FileExists(const std::string& path);

enum class DialogKind { Warning, Error };

// A modal message with one OK button; returns once the user has closed it. On Windows: a message
// box with the warning or error icon, the text in the ANSI code page (a path in it as
// PathForDialog gives it). On Linux: one line on standard error, "warning: " or "error: ", the
// text byte for byte, and a newline.
void ShowDialog(DialogKind kind, std::string_view text);

// Appends bytes to path in one write, creating the file when it is missing and never truncating it,
// so that concurrent appends from several threads or processes do not lose or tear each other's
// lines. Raises std::system_error with the system's description on failure.
void AppendToFile(const std::string& path, std::string_view bytes);

// Replaces the file at to with the file at from, in one step where the system allows it.
// Raises std::system_error on failure.
void ReplaceFile(const std::string& from, const std::string& to);

}  // namespace tarvisk::platform
