// What a rule file held when the plug-in last read it, with its rules indexed by pattern, so that
// the next call which reads the same bytes can tell which of its lines may count for a message
// without cutting and matching every line.
//
// A kept file holds the bytes read from the start of the file (whole blocks, as read) and, for the
// rule lines complete within them, each line that can ever add points, with its text and the offset
// just past its line end. The index never misses: every such line whose rule holds for a message is
// among the message's candidates; a candidate may still not hold, which the scorer's own evaluator
// decides. Lines that can never count (rejected, out-of-table conditions, 0 points, patterns that
// can never be found) are left out; they add 0 and so can be skipped. Kept files never change once
// built, so threads share them (KeptRuleStore.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LargeBlock.h"
#include "rules/RuleFormat.h"
#include "scoring/KeySearch.h"

namespace tarvisk {

struct SenderParts;

class KeptRuleFile {
  public:
    // Where the data of the kept bytes ends.
    enum class End {
        Unknown,  // the bytes stop before the end of the file; lines go on past LinesEnd()
        File,     // the bytes are the whole file
        Mark,     // a 0x1A byte at MarkOffset() begins a line and ends the data
    };

    struct Line {
        std::string_view text;  // the line without its line end
        size_t end;             // the offset just past its line end
    };

    // Bytes of a pattern that its key keeps: a key is found wherever its pattern occurs, however
    // long the pattern, and the evaluator decides the rest.
    static constexpr size_t kMostKeyBytes = 64;
    // The states that an automaton may have: one for every kLineBytesPerState bytes of the lines
    // filed under it, and kLeastStates whatever they are; beyond, its keys are cut shorter.
    static constexpr size_t kLineBytesPerState = 8;
    static constexpr size_t kLeastStates = 1024;

    // Builds the kept file of which from bytes, the file's first bytes as read; wholeFile tells that
    // they run to the end of the file. Null when they do not hold the whole first line.
    static std::shared_ptr<const KeptRuleFile> Build(RuleFile which, std::string bytes, bool wholeFile);

    std::string_view Bytes() const { return bytes_.View(); }
    // Whether the file has a first line, where it ends, and whether it is RulesFileHeader.
    bool HasFirstLine() const { return hasFirstLine_; }
    size_t FirstLineEnd() const { return firstLineEnd_; }
    bool FirstLineIsHeader() const { return firstLineIsHeader_; }

    End HowItEnds() const { return end_; }
    size_t MarkOffset() const { return markOffset_; }
    // The offset just past the last complete line of the bytes.
    size_t LinesEnd() const { return linesEnd_; }

    Line LineAt(uint32_t index) const;

    // The lines (indexes for LineAt, in file order) whose subject rule may hold for the subject,
    // given upper-cased.
    void SubjectCandidates(std::string_view upperSubject, std::vector<uint32_t>& out) const;
    // The lines whose sender rule may hold for the sender's parts.
    void SenderCandidates(const SenderParts& parts, std::vector<uint32_t>& out) const;

  private:
    // Lines filed under pattern keys that must occur in a text for a rule to hold. Keys are
    // upper-cased and found in the upper-cased text: where a pattern occurs in a text, its
    // upper-cased form occurs in the upper-cased text (upper-casing maps each byte on its own), so
    // rules whose case matters are found there too, with a few that differ only in case, which
    // their evaluator then turns down. One walk over each text serves both kinds. A key is the
    // start of its pattern (kMostKeyBytes, or fewer where the automaton would pass its bound), which
    // occurs wherever the pattern does, so a key cut short only names more candidates.
    class KeyedLines {
      public:
        // Files line, of lineBytes bytes, under the key of its non-empty pattern.
        void Add(std::string_view pattern, uint32_t line, size_t lineBytes);
        void Finish();
        // Appends the lines of every key that occurs in upperText.
        void Find(std::string_view upperText, std::vector<uint32_t>& out) const;

      private:
        KeySearch search_;
        // Until Finish: the keys, upper-cased and cut, one after the other, and each one's line.
        std::string keys_;
        std::vector<uint32_t> keyEnds_;
        std::vector<uint32_t> filed_;
        size_t lineBytes_ = 0;
        std::vector<uint32_t> begin_;  // lines of key k: lines_[begin_[k], begin_[k + 1])
        std::vector<uint32_t> lines_;
    };

    KeptRuleFile() = default;
    void AddSubjectRule(std::string_view line, size_t start, size_t end, bool asRead);
    void AddSenderRule(std::string_view line, size_t start, size_t end, bool asRead);
    // Keeps a line of the bytes from start, ending at end; asRead tells that text stands there.
    uint32_t AddLine(std::string_view text, size_t start, size_t end, bool asRead);
    static void Merge(std::vector<uint32_t>& out, const std::vector<uint32_t>& always);

    // A line as kept: where it begins and ends in the bytes; a line that lost lone CRs, and so is
    // not in the bytes as read, has kCopied in its start and its text in copies_.
    struct KeptLine {
        uint32_t start;
        uint32_t end;
    };
    static constexpr uint32_t kCopied = uint32_t{1} << 31;

    platform::LargeBlock bytes_;
    std::vector<std::string> copies_;
    bool hasFirstLine_ = false;
    size_t firstLineEnd_ = 0;
    bool firstLineIsHeader_ = false;
    End end_ = End::Unknown;
    size_t markOffset_ = 0;
    size_t linesEnd_ = 0;
    std::vector<KeptLine> lines_;
    std::vector<uint32_t> always_;  // lines that are candidates for every message
    KeyedLines subject_;            // subject rules by pattern
    KeyedLines user_;               // sender rules by user pattern
    KeyedLines domain_;             // sender rules by domain pattern, when the user stage has none
};

}  // namespace tarvisk
