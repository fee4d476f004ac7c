// The editor's road to its rule files. The editor reads and writes only through a FileStore, so a
// test can make a write fail part-way (a full disk, an I/O error) without a real device.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rules/TextFile.h"

namespace tarvisk::editor {

// One file being written. Raises std::system_error on failure.
class FileWriter {
  public:
    virtual ~FileWriter() = default;
    virtual void Write(std::string_view bytes) = 0;
    // Makes every byte written so far reach the file and closes it.
    virtual void Close() = 0;
};

class FileStore {
  public:
    virtual ~FileStore() = default;
    // Whether a regular file (not a folder) is at path.
    virtual bool Exists(const std::string& path) = 0;
    // Opens path for reading; raises std::system_error when it cannot.
    virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& path) = 0;
    // Creates path, emptying an existing file; raises std::system_error when it cannot.
    virtual std::unique_ptr<FileWriter> Create(const std::string& path) = 0;
    // Puts the file at from in the place of the file at to; raises std::system_error on failure.
    virtual void Replace(const std::string& from, const std::string& to) = 0;
    // Removes path if it is there; never raises, since it only tidies up after a failure.
    virtual void Remove(const std::string& path) noexcept = 0;
};

// The files of the machine, through the rules library and the platform layer.
class LocalFileStore final : public FileStore {
  public:
    bool Exists(const std::string& path) override;
    std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override;
    std::unique_ptr<FileWriter> Create(const std::string& path) override;
    void Replace(const std::string& from, const std::string& to) override;
    void Remove(const std::string& path) noexcept override;
};

// The temporary file that a save writes beside path before it takes path's place.
std::string TemporaryPathFor(const std::string& path);

// Where a save keeps the previous file at path when the editor could not show all of it.
std::string BackupPathFor(const std::string& path);

// Writes lines, each ended with CR LF, as the whole new content of path: first into a temporary
// file in the same folder, which then replaces path, so a failure at any step leaves path as it
// was. On failure the temporary file is removed and the step's std::system_error passed on.
void WriteFileReplacing(FileStore& store, const std::string& path, const std::vector<std::string>& lines);

// Makes to hold exactly the bytes of from, in the same steps as WriteFileReplacing, so that a
// failure leaves to as it was.
void CopyFileReplacing(FileStore& store, const std::string& from, const std::string& to);

}  // namespace tarvisk::editor
