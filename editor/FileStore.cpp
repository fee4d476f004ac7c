/*
 * Writes files so that a failure while the new content is being written leaves the target's
 * earlier content in place. WriteFileReplacing and CopyFileReplacing both pass their bytes through
 * ReplaceFileWith, which fills a temporary file, closes it and only then swaps it in through the
 * FileStore. LocalFileStore carries out those steps on the real disk.
 */
#include "editor/FileStore.h"

#include <cstdio>

#include "platform/Platform.h"

namespace tarvisk::editor {

namespace {

class LocalFileWriter final : public FileWriter {
  public:
    explicit LocalFileWriter(const std::string& path) : file_(path) {}
    void Write(std::string_view bytes) override { file_.Write(bytes); }
    void Close() override { file_.Close(); }

  private:
    OutputFile file_;
};

}  // namespace

bool LocalFileStore::Exists(const std::string& path) {
    return platform::FileExists(path);
}

std::unique_ptr<ByteSource> LocalFileStore::OpenForReading(const std::string& path) {
    return std::make_unique<InputFile>(path);
}

std::unique_ptr<FileWriter> LocalFileStore::Create(const std::string& path) {
    return std::make_unique<LocalFileWriter>(path);
}

void LocalFileStore::Replace(const std::string& from, const std::string& to) {
    platform::ReplaceFile(from, to);
}

void LocalFileStore::Remove(const std::string& path) noexcept {
    std::remove(path.c_str());
}

std::string TemporaryPathFor(const std::string& path) {
    return path + ".tmp";
}

std::string BackupPathFor(const std::string& path) {
    return path + ".bak";
}

namespace {

// Writes path's new content through write(writer) into a temporary file, which then replaces path.
template <typename Write>
void ReplaceFileWith(FileStore& store, const std::string& path, Write write) {
    const std::string temporary = TemporaryPathFor(path);
    try {
        {
            std::unique_ptr<FileWriter> out = store.Create(temporary);
            write(*out);
            out->Close();
        }
        store.Replace(temporary, path);
    } catch (...) {
        // Covers a failure at any step, Create included; Remove is noexcept, so the caller still
        // gets the original exception.
        store.Remove(temporary);
        throw;
    }
}

}  // namespace

void WriteFileReplacing(FileStore& store, const std::string& path, const std::vector<std::string>& lines) {
    ReplaceFileWith(store, path, [&lines](FileWriter& out) {
        // The last line gets a line end too; an empty vector makes an empty file.
        for (const std::string& line : lines) {
            out.Write(line);
            out.Write(kLineEnd);
        }
    });
}

void CopyFileReplacing(FileStore& store, const std::string& from, const std::string& to) {
    std::string bytes;
    {
        const std::unique_ptr<ByteSource> in = store.OpenForReading(from);
        bytes = ReadAllBytes(*in);
    }
    ReplaceFileWith(store, to, [&bytes](FileWriter& out) { out.Write(bytes); });
}

}  // namespace tarvisk::editor
