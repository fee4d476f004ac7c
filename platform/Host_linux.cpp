#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/Host.h"
#include "platform/Platform.h"

namespace tarvisk::platform {

namespace fs = std::filesystem;

namespace {

bool terminal[3] = {};
int outputError = 0;

// Writes standard output's bytes to its file descriptor, keeping the reason of the first write that
// fails: the C library's stream keeps only that it failed, and errno is long overwritten by the
// time the program asks.
ssize_t WriteStandardOutput(void*, const char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (outputError == 0) {
                outputError = n < 0 ? errno : EIO;
            }
            break;  // fewer bytes than asked marks the stream as failed
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

std::string ProgramFolder() {
    const std::string self = ExecutablePath();
    return self.substr(0, self.rfind('/') + 1);
}

void StartConsole() {
    for (int fd = 0; fd < 3; ++fd) {
        terminal[fd] = ::isatty(fd) != 0;
    }
    // A reader that goes away (tarvisk-host big.mbox | head) ends the run at once, even when the
    // caller left SIGPIPE ignored.
    std::signal(SIGPIPE, SIG_DFL);
    cookie_io_functions_t functions{};
    functions.write = WriteStandardOutput;
    if (std::FILE* out = ::fopencookie(nullptr, "w", functions); out != nullptr) {
        std::setvbuf(out, nullptr, terminal[1] ? _IOLBF : _IOFBF, BUFSIZ);
        stdout = out;
    }
}

int OutputWriteError() {
    return outputError;
}

bool IsTerminal(int fd) {
    return fd >= 0 && fd < 3 && terminal[fd];
}

FileKind KindOf(const std::string& path, std::string& why) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
        return FileKind::Missing;
    }
    if (error) {
        why = error.message();
        return FileKind::Unreadable;
    }
    if (fs::is_directory(status)) {
        return FileKind::Folder;
    }
    if (fs::is_fifo(status)) {
        return FileKind::Pipe;
    }
    return fs::is_regular_file(status) ? FileKind::File : FileKind::Other;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries, std::string& why) {
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) {
        why = std::generic_category().message(errno);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr) {
            break;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            // The listing tells most files' kind; a link or an unknown kind counts as not known.
            entries.push_back({std::string(name), entry->d_type == DT_REG});
        }
    }
    const int error = errno;
    ::closedir(folder);
    if (error != 0) {
        why = std::generic_category().message(error);
        return false;
    }
    return true;
}

std::string JoinPath(const std::string& path, const std::string& name) {
    return path.empty() || path.back() == '/' ? path + name : path + "/" + name;
}

int OpenForReading(const std::string& path, std::string& why, bool wait) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (wait ? 0 : O_NONBLOCK));
    if (fd < 0) {
        why = std::generic_category().message(errno);
    }
    return fd;
}

int OpenPluginFileForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

PathStatus StatusOf(const std::string& path) {
    struct stat status {};
    PathStatus file;
    if (::stat(path.c_str(), &status) == 0) {
        file.found = true;
        file.regular = S_ISREG(status.st_mode);
        file.folder = S_ISDIR(status.st_mode);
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        return std::generic_category().message(errno);
    }
    ::close(fd);
    return {};
}

Library::Library(const std::string& path) {
    // A bare file name would send the loader through the library search path; load the file named.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = ::dlerror();
        throw std::runtime_error(why != nullptr ? why : "unknown error");
    }
}

Library::~Library() {
    ::dlclose(handle_);
}

void* Library::Symbol(const char* name) const {
    return ::dlsym(handle_, name);
}

// glibc lets a program set its stderr stream; the descriptor stays as it is, so a sanitizer's or
// the system's words still reach the user.
DialogCatch::~DialogCatch() {
    if (stream_ != nullptr) {
        std::fclose(static_cast<FILE*>(stream_));
    }
    std::free(bytes_);
}

void DialogCatch::Begin() {
    if (stream_ == nullptr) {
        stream_ = ::open_memstream(&bytes_, &size_);
    }
    catching_ = stream_ != nullptr;
    if (catching_) {
        std::fflush(stderr);
        saved_ = stderr;
        stderr = static_cast<FILE*>(stream_);
    }
}

std::string DialogCatch::End() {
    if (!catching_) {
        return {};  // no memory for the stream: the dialogs went straight to standard error
    }
    stderr = static_cast<FILE*>(saved_);
    catching_ = false;
    std::fflush(static_cast<FILE*>(stream_));
    if (size_ == 0) {
        return {};
    }
    std::string caught(bytes_, size_);
    std::fseek(static_cast<FILE*>(stream_), 0, SEEK_SET);
    return caught;
}

}  // namespace tarvisk::platform
