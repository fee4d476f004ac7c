// The machine's files with failures on demand: a write to one file that stops part-way, a replace
// that is refused, or a file that cannot be read, as a full disk or an I/O error would.
#pragma once

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "editor/FileStore.h"

namespace tarvisk::editor::testing {

class FaultyFileStore final : public FileStore {
  public:
    // Writes to path succeed for the first byteLimit bytes; the write that passes it stores what
    // still fits and then raises error.
    void FailWritesTo(std::string path, size_t byteLimit, int error = ENOSPC) {
        failWritePath_ = std::move(path);
        byteLimit_ = byteLimit;
        writeError_ = error;
    }
    // Replacing path raises error.
    void FailReplaceOf(std::string path, int error = EIO) {
        failReplacePath_ = std::move(path);
        replaceError_ = error;
    }

    // Opening path for reading raises error.
    void FailReadsOf(std::string path, int error = EIO) {
        failReadPath_ = std::move(path);
        readError_ = error;
    }

    bool Exists(const std::string& path) override { return real_.Exists(path); }
    std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override {
        if (path == failReadPath_) {
            throw std::system_error(readError_, std::generic_category(), "cannot read " + path);
        }
        return real_.OpenForReading(path);
    }
    std::unique_ptr<FileWriter> Create(const std::string& path) override {
        std::unique_ptr<FileWriter> writer = real_.Create(path);
        if (path != failWritePath_) {
            return writer;
        }
        return std::make_unique<LimitedWriter>(std::move(writer), path, byteLimit_, writeError_);
    }
    void Replace(const std::string& from, const std::string& to) override {
        if (to == failReplacePath_) {
            throw std::system_error(replaceError_, std::generic_category(), "cannot replace " + to + " with " + from);
        }
        real_.Replace(from, to);
    }
    void Remove(const std::string& path) noexcept override { real_.Remove(path); }

  private:
    class LimitedWriter final : public FileWriter {
      public:
        LimitedWriter(std::unique_ptr<FileWriter> inner, std::string path, size_t limit, int error)
            : inner_(std::move(inner)), path_(std::move(path)), left_(limit), error_(error) {}
        void Write(std::string_view bytes) override {
            if (bytes.size() > left_) {
                inner_->Write(bytes.substr(0, left_));
                inner_->Close();
                left_ = 0;
                throw std::system_error(error_, std::generic_category(), "cannot write " + path_);
            }
            left_ -= bytes.size();
            inner_->Write(bytes);
        }
        void Close() override { inner_->Close(); }

      private:
        std::unique_ptr<FileWriter> inner_;
        std::string path_;
        size_t left_;
        int error_;
    };

    LocalFileStore real_;
    std::string failWritePath_;
    size_t byteLimit_ = 0;
    int writeError_ = 0;
    std::string failReplacePath_;
    int replaceError_ = 0;
    std::string failReadPath_;
    int readError_ = 0;
};

}  // namespace tarvisk::editor::testing
