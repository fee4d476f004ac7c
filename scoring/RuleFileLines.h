// The lines of a rule file in a folder, read as the plug-in reads them on every call: the file is
// opened (a missing one warned about), its first line checked with IsRulesFileHeader (a mismatch
// reported), and closed when the walk ends.
//
// FileLines gives every line after the first; it is the reference. KeptFileLines gives, of the same
// lines, only those that may count for one message, and reads the same blocks of the file: while
// they hold the bytes kept from an earlier call (KeptRuleFile.h), the kept index names the lines
// that may count, and reading stops with the block that holds the last line wanted; from the first
// block that differs on, it reads every line as FileLines does, and keeps what it read for the next
// call. A walk that stops at SpamScoreLimit therefore ends with the same sum either way, having read
// no block beyond the one that holds its stopping line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/LineReader.h"
#include "rules/TextFile.h"
#include "scoring/KeptRuleFile.h"
#include "scoring/KeptRuleStore.h"
#include "scoring/ScoreParts.h"

namespace tarvisk {

// Rule files are small; a modest buffer reads a typical one in a single call without zeroing a
// large block on every message.
inline constexpr size_t kRuleFileBufferSize = 16 * 1024;

// What one scorer says to the user about its file.
struct RuleFileTexts {
    std::string_view missingWarning;  // the host folder follows it
    std::string_view versionError;
};

// The subject scorer's messages call its file "subjects.rls", although the file it reads is
// subject.rls; users know the messages by these words.
inline constexpr RuleFileTexts kSubjectTexts{
    "Fichero subjects.rls no encontrado en ",
    "El fichero de reglas subjects.rls tiene una versi\xF3n incorrecta\r\rActualice el plugin a la \xFAltima "
    "versi\xF3n",
};

inline constexpr RuleFileTexts kSenderTexts{
    "Fichero sender.rls no encontrado en ",
    "El fichero de reglas sender.rls tiene una versi\xF3n incorrecta\r\rActualice el plugin a la \xFAltima versi\xF3n",
};

class FileLines {
  public:
    // Opens path, the scorer's file in folder, which outlives the walk.
    FileLines(const std::string& path,
              const std::string& folder,
              const RuleFileTexts& texts,
              const ScoreEffects& effects);

    // The next line after the header; false at the end of the file.
    bool Next(std::string_view& line);

    size_t LineNumber() const { return lineNumber_; }
    void Close() { file_->Close(); }

  private:
    bool ReadFirstLine(const std::string& folder,
                       const RuleFileTexts& texts,
                       const ScoreEffects& effects,
                       std::string_view& line);

    std::optional<InputFile> file_;
    std::optional<LineReader> reader_;
    size_t lineNumber_ = 0;
};

class KeptFileLines {
  public:
    // Fills the lines of a kept file that may count for the message, in file order.
    using FindCandidates = std::function<void(const KeptRuleFile&, std::vector<uint32_t>&)>;

    // Opens path, the file of which in folder, which outlives the walk.
    KeptFileLines(RuleFile which,
                  const std::string& path,
                  const std::string& folder,
                  const RuleFileTexts& texts,
                  const ScoreEffects& effects,
                  const FindCandidates& findCandidates);
    KeptFileLines(const KeptFileLines&) = delete;
    KeptFileLines& operator=(const KeptFileLines&) = delete;

    // The next line after the header that may count; false once no more lines may count.
    bool Next(std::string_view& line);

    // Lines are not counted: the walks that number them read FileLines.
    size_t LineNumber() const { return 0; }
    // Closes the file and keeps what was read, when this call read lines the plain way.
    void Close();

  private:
    // The bytes of a plain walk: kept bytes that were found equal (from where the walk goes on),
    // the block that differed, then the rest of the file; the file's bytes are recorded.
    class PlainSource final : public ByteSource {
      public:
        PlainSource(KeptFileLines& owner, std::string_view replay) : owner_(owner), replay_(replay) {}
        size_t Read(char* buffer, size_t size) override;
        bool AtEnd() const override;

      private:
        KeptFileLines& owner_;
        std::string_view replay_;
        size_t pendingAt_ = 0;
    };

    // A read of the file; while the first line is not done, a failed read of something that is
    // no regular file is warned about as a missing file, as FileLines does.
    size_t ReadFile(char* buffer, size_t size);
    // Reads and compares whole blocks until at least through bytes are found equal to the kept
    // ones; false at the first block that differs, which is then pending.
    bool Verified(size_t through);
    // Verifies up to where the kept data ends.
    bool VerifiedToEnd();
    // Goes on the plain way from offset from, the start of a line.
    void GoPlain(size_t from);
    // Records bytes of the file read the plain way, while this call builds the next kept file.
    void Record(const char* bytes, size_t size);

    RuleFile which_;
    const std::string& folder_;  // the rule source's, which outlives the walk
    const RuleFileTexts& texts_;
    ScoreEffects effects_;
    std::optional<InputFile> file_;
    std::shared_ptr<const KeptRuleFile> kept_;
    std::vector<uint32_t> candidates_;
    size_t nextCandidate_ = 0;
    // One read of the file; left uninitialised, since only bytes that a read wrote are looked at.
    std::array<char, kRuleFileBufferSize> block_;
    size_t pending_ = 0;   // bytes in block_ of a read that differed
    size_t verified_ = 0;  // bytes of the file read and found equal to the kept ones
    size_t lastEnd_ = 0;   // the offset past the last line handed out (or the first line)
    bool firstLineDone_ = false;
    bool plain_ = false;
    bool done_ = false;
    std::optional<PlainSource> source_;
    std::optional<LineReader> reader_;
    kept_rule_files::BuildClaim claim_;
    std::string seen_;  // the file's bytes from its start, while building
};

}  // namespace tarvisk
