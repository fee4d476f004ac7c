#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "platform/LargeBlock.h"
#include "platform/Platform.h"

namespace tarvisk::platform {

namespace {

[[noreturn]] void ThrowErrno(std::string_view what, const std::string& path) {
    const int error = errno != 0 ? errno : EIO;
    std::string message(what);
    message.append(" ").append(path);
    throw std::system_error(error, std::generic_category(), message);
}

// Closes a descriptor on every way out of a function.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// The path of /proc/self/exe, read with one system call per try.
std::string ReadExecutableLink() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<size_t>(length) < path.size()) {
            path.resize(static_cast<size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

// Read once per process, as Windows' loader keeps the path it started the program from: the plug-in
// asks on every message, and the answer cannot change while the process runs.
std::string ExecutablePath() {
    static const std::string path = ReadExecutableLink();
    return path;
}

std::string PathForDialog(const std::string& path) {
    return path;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void ShowDialog(DialogKind kind, std::string_view text) {
    std::string line(kind == DialogKind::Warning ? "warning: " : "error: ");
    line.append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void AppendToFile(const std::string& path, std::string_view bytes) {
    errno = 0;
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (fd.Get() < 0) {
        ThrowErrno("cannot open", path);
    }
    // O_APPEND puts each write whole at the end of the file; callers pass a whole line at once.
    while (!bytes.empty()) {
        errno = 0;
        const ssize_t written = ::write(fd.Get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            ThrowErrno("cannot write", path);
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    errno = 0;
    if (::close(fd.Release()) != 0) {
        ThrowErrno("cannot close", path);
    }
}

void ReplaceFile(const std::string& from, const std::string& to) {
    errno = 0;
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        ThrowErrno("cannot replace " + to + " with", from);
    }
}

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kPage = 4096;
}  // namespace

LargeBlock::LargeBlock(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    if (bytes.size() < kHugePage / 2) {
        data_ = new char[bytes.size()];
    } else {
        // Map a huge page more than needed, then give back what lies before the first 2 MiB
        // boundary and past the last 4 KiB page of the bytes, so that the huge pages line up.
        const size_t length = (bytes.size() + kPage - 1) / kPage * kPage;
        void* mapping = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) {
            throw std::bad_alloc();
        }
        char* start = static_cast<char*>(mapping);
        char* aligned =
            reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
        if (aligned > start) {
            munmap(start, static_cast<size_t>(aligned - start));
        }
        char* end = aligned + length;
        char* mappedEnd = start + length + kHugePage;
        if (mappedEnd > end) {
            munmap(end, static_cast<size_t>(mappedEnd - end));
        }
        // Only a wish: without huge pages the block is ordinary memory.
        madvise(aligned, length, MADV_HUGEPAGE);
        data_ = aligned;
        mapped_ = length;
    }
    std::memcpy(data_, bytes.data(), bytes.size());
    size_ = bytes.size();
}

LargeBlock::~LargeBlock() {
    if (mapped_ != 0) {
        munmap(data_, mapped_);
    } else {
        delete[] data_;
    }
}

}  // namespace tarvisk::platform
