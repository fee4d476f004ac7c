/*
 * Wraps C stdio streams so that failures surface as std::system_error naming the path. Files and
 * in-memory text feed readers through the same Read/AtEnd pair, while OutputFile buffers what it
 * is given until Close flushes it. Call Close explicitly on output: the destructors also close the
 * stream, but discard any error.
 */
#include "rules/TextFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/Platform.h"
#include "rules/RuleFormat.h"

namespace tarvisk {

namespace {

constexpr size_t kWriteBufferSize = 64 * 1024;

// errno after a failed call, with EIO for the rare C library that leaves it unset.
int LastError() {
    // Callers set errno to 0 before the C call, so a value left by an earlier failure is never
    // reported here.
    return errno != 0 ? errno : EIO;
}

// Opens path with the C library; on Windows through its wide call, as paths are UTF-8 there.
std::FILE* OpenFile(const std::string& path, const char* mode) {
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(platform::FilePath(path).c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

}  // namespace

void ThrowFileError(int error, std::string_view what, const std::string& path) {
    std::string message(what);
    message.append(" ").append(path);
    throw std::system_error(error, std::generic_category(), message);
}

InputFile::InputFile(std::string path) : ownPath_(std::move(path)) {
    Open();
}

InputFile::InputFile(const std::string* path) : path_(path) {
    Open();
}

void InputFile::Open() {
    errno = 0;
    file_ = OpenFile(*path_, "rb");
    if (file_ == nullptr) {
        ThrowFileError(LastError(), "cannot open", *path_);
    }
    // setvbuf has to come before any other operation on the stream.
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

InputFile::~InputFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

size_t InputFile::Read(char* buffer, size_t size) {
    if (file_ == nullptr || size == 0) {
        return 0;
    }
    errno = 0;
    const size_t got = std::fread(buffer, 1, size, file_);
    // A short count alone may just mean the end of the file; only ferror makes it a failure.
    if (got < size && std::ferror(file_)) {
        ThrowFileError(LastError(), "cannot read", *path_);
    }
    return got;
}

bool InputFile::AtEnd() const {
    // feof turns true only after a read has come up short, so a file whose size is an exact
    // multiple of the buffer needs one more Read, which returns 0.
    return file_ != nullptr && std::feof(file_) != 0;
}

bool InputFile::IsRegularFile() const {
    struct stat info {};
    return file_ != nullptr && fstat(fileno(file_), &info) == 0 && S_ISREG(info.st_mode);
}

void InputFile::Close() {
    if (file_ == nullptr) {
        return;
    }
    // Clearing file_ first keeps the destructor from closing the stream again if the throw below
    // happens.
    std::FILE* file = std::exchange(file_, nullptr);
    errno = 0;
    if (std::fclose(file) != 0) {
        ThrowFileError(LastError(), "cannot close", *path_);
    }
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    errno = 0;
    file_ = OpenFile(path_, "wb");
    if (file_ == nullptr) {
        ThrowFileError(LastError(), "cannot create", path_);
    }
    std::setvbuf(file_, nullptr, _IOFBF, kWriteBufferSize);
}

OutputFile::~OutputFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void OutputFile::Write(std::string_view bytes) {
    if (file_ == nullptr) {
        ThrowFileError(EBADF, "cannot write", path_);
    }
    errno = 0;
    // An empty view may hold a null pointer, so fwrite is skipped for it.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        ThrowFileError(LastError(), "cannot write", path_);
    }
}

void OutputFile::WriteLine(std::string_view line) {
    Write(line);
    Write(kLineEnd);
}

void OutputFile::Close() {
    if (file_ == nullptr) {
        return;
    }
    std::FILE* file = std::exchange(file_, nullptr);
    errno = 0;
    const bool flushed = std::fflush(file) == 0;
    // Saved now because fclose may overwrite errno; the stream is closed even when the flush
    // failed, and the flush error is the one raised.
    const int flushError = LastError();
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (!flushed) {
        ThrowFileError(flushError, "cannot write", path_);
    }
    if (!closed) {
        ThrowFileError(LastError(), "cannot close", path_);
    }
}

size_t MemorySource::Read(char* buffer, size_t size) {
    const size_t n = std::min(size, text_.size());
    std::copy_n(text_.data(), n, buffer);
    text_.remove_prefix(n);
    return n;
}

std::string ReadAllBytes(ByteSource& source) {
    std::string bytes;
    char buffer[16 * 1024];
    for (size_t n; (n = source.Read(buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, n);
        // For a 20000-byte file the reads give 16384 and 3616 bytes; the second is short, so AtEnd
        // spares a third.
        if (source.AtEnd()) {
            break;
        }
    }
    return bytes;
}

void WriteRuleFile(const std::string& path, const std::vector<std::string>& lines) {
    OutputFile file(path);
    file.WriteLine(RulesFileHeader);
    for (const std::string& line : lines) {
        file.WriteLine(line);
    }
    // Buffered lines may reach the disk only here, so a full disk can first show up in this call.
    file.Close();
}

}  // namespace tarvisk
