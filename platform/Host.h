// What tarvisk-host needs of the system beyond Platform.h, one implementation per system
// (Host_linux.cpp, Host_win32.cpp): its arguments, its console, loading the plug-in, and the files
// and folders of the mail it reads. Paths are UTF-8 everywhere above this layer; on Windows they
// go to the system's wide calls, so that drive letters, UNC paths, paths longer than MAX_PATH and
// folder names in any script all work.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvisk::platform {

// The program's arguments in UTF-8, without the program's name. On Windows they come from the
// UTF-16 command line, whatever the code page; argv is used elsewhere.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The folder of the running program, in UTF-8, ending in the system's separator.
std::string ProgramFolder();

// Sets up the standard streams once, before anything is written: UTF-8 bytes to files and pipes,
// with the same line ends as on Linux; on a Windows console, text shown as wide characters. A
// reader that goes away ends the run (Linux: SIGPIPE); Ctrl-C ends it at once, leaving the console
// on a fresh line. Output written before the program ends reaches the console.
void StartConsole();

// Why the first write to standard output that failed did, as an errno; 0 when none failed or the
// system does not keep it (Windows: errno then).
int OutputWriteError();

// Whether the standard stream fd (0, 1 or 2) was a terminal or console when the program started.
bool IsTerminal(int fd);

enum class FileKind { Missing, File, Folder, Pipe, Other, Unreadable };

// What is at path; for Unreadable, why in words.
FileKind KindOf(const std::string& path, std::string& why);

// An entry of a folder: its name, and whether the listing itself says it is a regular file (not a
// link, a folder or anything else), which spares a look at each file.
struct FolderEntry {
    std::string name;
    bool regular;
};

// The entries of the folder at path (not "." and ".."), in no particular order; false, with why in
// words, when it cannot be listed (the entries listed before that are kept).
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries, std::string& why);

// path followed by name, with the system's separator between them unless path ends in one.
std::string JoinPath(const std::string& path, const std::string& name);

// Opens the file at path for reading as a file descriptor for read(), in binary. A FIFO is opened
// without waiting for a writer unless wait is true. -1, with why in the system's words, on failure
// (a file locked by another program among them).
int OpenForReading(const std::string& path, std::string& why, bool wait = false);

// Opens the file at path for reading as a file descriptor, in binary, sharing it for writing and
// deleting, so that holding it open keeps nobody else from changing it; a FIFO is not waited on.
// -1 on failure.
int OpenPluginFileForReading(const std::string& path);

// What stat tells of the file or folder at path; found is false when there is nothing there. A
// file that keeps all of these reads as it did.
struct PathStatus {
    bool found = false;
    bool regular = false;
    bool folder = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    unsigned mode = 0;
    long long size = 0;
    long long modified = 0;  // seconds
    long long changed = 0;
    bool operator==(const PathStatus&) const = default;
};
PathStatus StatusOf(const std::string& path);

// Why the existing file at path cannot be opened for appending, in the system's words; empty when
// it can. Never creates the file.
std::string WhyNotAppendable(const std::string& path);

// A shared library (a DLL on Windows) loaded by path, unloaded with the object.
class Library {
  public:
    // Raises std::runtime_error with the system's reason when it cannot be loaded.
    explicit Library(const std::string& path);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The address of the export name; null when there is none.
    void* Symbol(const char* name) const;

  private:
    void* handle_;
};

// Catches the dialogs that a loaded library shows (Platform.h's ShowDialog in the plug-in) between
// Begin and End, instead of showing them: on Linux its lines on the C library's stderr stream, on
// Windows its message boxes, which the Library routes here. One catch for a run, one call at a time.
class DialogCatch {
  public:
    DialogCatch() = default;
    ~DialogCatch();
    DialogCatch(const DialogCatch&) = delete;
    DialogCatch& operator=(const DialogCatch&) = delete;

    void Begin();
    // What was shown since Begin, as the Linux lines "warning: TEXT" or "error: TEXT", each ending
    // in a newline; empty when nothing was.
    std::string End();

  private:
    void* stream_ = nullptr;  // Linux: the stream in memory that stands in for stderr, made once
    void* saved_ = nullptr;   // Linux: the real stderr, during a call
    char* bytes_ = nullptr;
    size_t size_ = 0;  // what the call wrote: the stream is wound back after every call
    bool catching_ = false;
    std::string text_;  // Windows: the call's message boxes
};

}  // namespace tarvisk::platform
