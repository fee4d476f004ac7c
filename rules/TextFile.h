// Files opened in binary mode through the C library, closed on every path. Every failure to open,
// read, write or close raises std::system_error carrying the operating system's description.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tarvisk {

// Raises std::system_error for errno, as "<what> <path>: <description>".
[[noreturn]] void ThrowFileError(int error, std::string_view what, const std::string& path);

// Where the line reader takes its bytes from.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads up to size bytes into buffer; 0 only at the end of the data. Raises on failure.
    virtual size_t Read(char* buffer, size_t size) = 0;
    // True once the source knows that no byte is left, so that a reader need not ask again and
    // get 0; a source that cannot tell answers false.
    virtual bool AtEnd() const { return false; }
};

// Bytes held in memory, read from the start; the text must outlive the source.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string_view text) : text_(text) {}
    size_t Read(char* buffer, size_t size) override;
    bool AtEnd() const override { return text_.empty(); }

  private:
    std::string_view text_;
};

// Every byte that source has left.
std::string ReadAllBytes(ByteSource& source);

// A file opened for reading. The caller reads through a LineReader, which buffers, so the C
// library's own buffer is switched off.
class InputFile final : public ByteSource {
  public:
    // Opens path for reading; raises when it cannot be opened.
    explicit InputFile(std::string path);
    // Opens *path for reading without a copy of it, for callers that open one path again and again;
    // *path must outlive the file.
    explicit InputFile(const std::string* path);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    size_t Read(char* buffer, size_t size) override;
    bool AtEnd() const override;

    // Whether the opened path is a regular file (not a folder or a device).
    bool IsRegularFile() const;

    // Closes the file; raises when closing fails. Later calls do nothing.
    void Close();

    const std::string& Path() const { return *path_; }

  private:
    void Open();

    std::string ownPath_;
    const std::string* path_ = &ownPath_;
    std::FILE* file_ = nullptr;
};

// A file created (or emptied) for writing, buffered, every line ended with CR LF.
class OutputFile final {
  public:
    // Creates path, emptying an existing file; raises when it cannot be created.
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::string_view bytes);
    // Writes the line's bytes followed by CR LF.
    void WriteLine(std::string_view line);
    // Flushes and closes; raises when either fails. Without Close the destructor closes quietly.
    void Close();

    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

inline constexpr std::string_view kLineEnd{"\r\n"};

// Writes a rule file at path: the header line, then lines, each ended with CR LF. Raises as
// OutputFile does.
void WriteRuleFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace tarvisk
