#include "scoring/RuleFileLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/Platform.h"
#include "rules/ByteSearch.h"
#include "rules/RuleFileReader.h"

namespace tarvisk {

namespace {

// Files larger than this are read the plain way on every call instead of being kept, so that
// memory stays a small multiple of ordinary rule files.
constexpr size_t kMostKeptBytes = 32 * 1024 * 1024;

void WarnMissing(const RuleFileTexts& texts, const std::string& folder) {
    std::string text(texts.missingWarning);
    text.append(platform::PathForDialog(folder));
    platform::ShowDialog(platform::DialogKind::Warning, text);
}

// Opens path, the scorer's file in folder, for reading. A missing file is warned about before the
// error goes on; a file that exists but cannot be opened raises without a word.
void OpenRuleFile(const std::string& path,
                  const std::string& folder,
                  const RuleFileTexts& texts,
                  const ScoreEffects& effects,
                  std::optional<InputFile>& file) {
    try {
        file.emplace(&path);
    } catch (const std::system_error&) {
        if (effects.showDialogs && !platform::FileExists(path)) {
            WarnMissing(texts, folder);
        }
        throw;
    }
}

// A failed read before the first line is done: a folder of the file's name opens like a file and
// fails at its first read, so only such a failure asks what the handle is. A folder is warned
// about as a missing file; a file that fails to read raises without a word.
[[noreturn]] void FailFirstRead(const InputFile& file,
                                const std::string& folder,
                                const RuleFileTexts& texts,
                                const ScoreEffects& effects) {
    if (!file.IsRegularFile()) {
        if (effects.showDialogs) {
            WarnMissing(texts, folder);
        }
        ThrowFileError(EISDIR, "cannot read", file.Path());
    }
    throw;
}

// The version error for a first line that is not RulesFileHeader.
void ReportWrongVersion(const RuleFileTexts& texts, const ScoreEffects& effects) {
    if (effects.showDialogs) {
        platform::ShowDialog(platform::DialogKind::Error, texts.versionError);
    }
}

}  // namespace

FileLines::FileLines(const std::string& path,
                     const std::string& folder,
                     const RuleFileTexts& texts,
                     const ScoreEffects& effects) {
    OpenRuleFile(path, folder, texts, effects, file_);
    reader_.emplace(*file_, kRuleFileBufferSize);
    std::string_view line;
    if (ReadFirstLine(folder, texts, effects, line)) {
        lineNumber_ = 1;
        if (!IsRulesFileHeader(line)) {
            ReportWrongVersion(texts, effects);
        }
    }
}

bool FileLines::Next(std::string_view& line) {
    if (!reader_->Next(line)) {
        return false;
    }
    ++lineNumber_;
    return true;
}

bool FileLines::ReadFirstLine(const std::string& folder,
                              const RuleFileTexts& texts,
                              const ScoreEffects& effects,
                              std::string_view& line) {
    try {
        return reader_->Next(line);
    } catch (const std::system_error&) {
        FailFirstRead(*file_, folder, texts, effects);
    }
}

KeptFileLines::KeptFileLines(RuleFile which,
                             const std::string& path,
                             const std::string& folder,
                             const RuleFileTexts& texts,
                             const ScoreEffects& effects,
                             const FindCandidates& findCandidates)
    : which_(which), folder_(folder), texts_(texts), effects_(effects) {
    OpenRuleFile(path, folder_, texts_, effects_, file_);
    kept_ = kept_rule_files::Find(file_->Path());
    if (kept_ == nullptr) {
        GoPlain(0);
        return;
    }
    try {
        findCandidates(*kept_, candidates_);
    } catch (const std::bad_alloc&) {
        // The kept walk is only for speed; without memory for it the plain one still scores.
        GoPlain(0);
        return;
    }
    if (kept_->HasFirstLine()) {
        if (!Verified(kept_->FirstLineEnd())) {
            GoPlain(0);
            return;
        }
        firstLineDone_ = true;
        lastEnd_ = kept_->FirstLineEnd();
        if (!kept_->FirstLineIsHeader()) {
            ReportWrongVersion(texts_, effects_);
        }
    }
}

bool KeptFileLines::Next(std::string_view& line) {
    if (plain_) {
        return reader_->Next(line);
    }
    if (done_) {
        return false;
    }
    if (nextCandidate_ < candidates_.size()) {
        const KeptRuleFile::Line& kept = kept_->LineAt(candidates_[nextCandidate_]);
        if (!Verified(kept.end)) {
            GoPlain(lastEnd_);
            return reader_->Next(line);
        }
        ++nextCandidate_;
        lastEnd_ = kept.end;
        line = kept.text;
        return true;
    }
    if (!VerifiedToEnd()) {
        GoPlain(lastEnd_);
        return reader_->Next(line);
    }
    if (kept_->HowItEnds() == KeptRuleFile::End::Unknown) {
        // The kept bytes end before the file does: the lines after them are read the plain way.
        GoPlain(kept_->LinesEnd());
        return reader_->Next(line);
    }
    done_ = true;
    return false;
}

void KeptFileLines::Close() {
    const bool wholeFile = file_->AtEnd();
    file_->Close();
    // The reader may hold a long line as gathered; the kept file is built without it.
    reader_.reset();
    source_.reset();
    if (claim_.Held()) {
        // Keeping is only for speed: a call that cannot keep what it read still has its result.
        std::shared_ptr<const KeptRuleFile> built;
        try {
            built = KeptRuleFile::Build(which_, std::move(seen_), wholeFile);
        } catch (const std::bad_alloc&) {
        }
        claim_.Finish(std::move(built));
    }
}

size_t KeptFileLines::ReadFile(char* buffer, size_t size) {
    if (firstLineDone_) {
        return file_->Read(buffer, size);
    }
    try {
        return file_->Read(buffer, size);
    } catch (const std::system_error&) {
        FailFirstRead(*file_, folder_, texts_, effects_);
    }
}

bool KeptFileLines::Verified(size_t through) {
    const std::string_view kept = kept_->Bytes();
    while (verified_ < through) {
        const size_t got = ReadFile(block_.data(), kRuleFileBufferSize);
        // A read is whole unless it reaches the end of the file, where the kept bytes must end too.
        const bool same = verified_ + got <= kept.size() &&
                          (got == kRuleFileBufferSize || verified_ + got == kept.size()) &&
                          SameBytes(block_.data(), kept.data() + verified_, got);
        if (!same) {
            pending_ = got;
            return false;
        }
        verified_ += got;
    }
    return true;
}

bool KeptFileLines::VerifiedToEnd() {
    switch (kept_->HowItEnds()) {
        case KeptRuleFile::End::Mark:
            return Verified(kept_->MarkOffset() + 1);
        case KeptRuleFile::End::Unknown:
            return Verified(kept_->LinesEnd());
        case KeptRuleFile::End::File:
            if (!Verified(kept_->Bytes().size())) {
                return false;
            }
            // The reader reads once more after a whole last block, and so does this.
            while (!file_->AtEnd()) {
                const size_t got = ReadFile(block_.data(), kRuleFileBufferSize);
                if (got != 0) {
                    pending_ = got;
                    return false;
                }
            }
            return true;
    }
    return false;
}

void KeptFileLines::GoPlain(size_t from) {
    plain_ = true;
    if (claim_.Take(file_->Path())) {
        // The bytes are recorded into one block of the file's size, not a chain of ever larger ones.
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(file_->Path(), error);
        if (!error && size <= kMostKeptBytes) {
            try {
                seen_.reserve(static_cast<size_t>(size));
            } catch (const std::bad_alloc&) {
            }
        }
    }
    std::string_view replay;
    if (kept_ != nullptr) {
        replay = kept_->Bytes().substr(from, verified_ - from);
        Record(kept_->Bytes().data(), verified_);
    }
    source_.emplace(*this, replay);
    reader_.emplace(*source_, kRuleFileBufferSize);
    if (!firstLineDone_) {
        std::string_view line;
        const bool hasFirstLine = reader_->Next(line);
        firstLineDone_ = true;
        if (hasFirstLine && !IsRulesFileHeader(line)) {
            ReportWrongVersion(texts_, effects_);
        }
    }
}

void KeptFileLines::Record(const char* bytes, size_t size) {
    if (!claim_.Held()) {
        return;
    }
    try {
        if (seen_.size() + size <= kMostKeptBytes) {
            seen_.append(bytes, size);
            return;
        }
    } catch (const std::bad_alloc&) {
    }
    // Too large to keep, or no memory for it: this call keeps nothing.
    claim_.Finish(nullptr);
    seen_ = std::string();
}

size_t KeptFileLines::PlainSource::Read(char* buffer, size_t size) {
    if (!replay_.empty()) {
        const size_t n = std::min(size, replay_.size());
        std::memcpy(buffer, replay_.data(), n);
        replay_.remove_prefix(n);
        return n;
    }
    if (pendingAt_ < owner_.pending_) {
        const size_t n = std::min(size, owner_.pending_ - pendingAt_);
        std::memcpy(buffer, owner_.block_.data() + pendingAt_, n);
        pendingAt_ += n;
        owner_.Record(buffer, n);
        return n;
    }
    const size_t n = owner_.ReadFile(buffer, size);
    owner_.Record(buffer, n);
    return n;
}

bool KeptFileLines::PlainSource::AtEnd() const {
    return replay_.empty() && pendingAt_ == owner_.pending_ && owner_.file_->AtEnd();
}

}  // namespace tarvisk
