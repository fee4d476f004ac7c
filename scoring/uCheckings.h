// Where the plug-in keeps its files, and its activity log.
//
// The files live beside the mail client's executable, not beside the plug-in's own library, so the
// folder is taken from the running process's main executable.
#pragma once

#include <string>
#include <string_view>

namespace tarvisk {

inline constexpr std::string_view LogFileName{"Tarvisk.log"};

// The folder of the running process's executable, ending with one path separator; worked out
// afresh on every call. Empty when the system gives no usable path, so that files are then looked
// for in the current directory.
std::string HostFolder();

// The path of the file name in folder (HostFolder's, ending with a path separator).
std::string PathInFolder(const std::string& folder, std::string_view name);

// Appends text and CR LF to the log at logPath (LogFileName's path) as one write, creating the file when it
// is missing. Every CR and LF of text is written as a blank, so that a text cannot end its line
// early or add lines of its own. Raises std::system_error when the log cannot be written.
void AppendLog(const std::string& logPath, std::string_view text);

}  // namespace tarvisk
