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
#include <deque>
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

    const Line& LineAt(uint32_t index) const { return lines_[index]; }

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
    // their evaluator then turns down. One walk over each text serves both kinds.
    class KeyedLines {
      public:
        void Add(std::string_view pattern, uint32_t line);
        void Finish();
        // Appends the lines of every key that occurs in upperText.
        void Find(std::string_view upperText, std::vector<uint32_t>& out) const;

      private:
        KeySearch search_;
        std::vector<std::pair<uint32_t, uint32_t>> filed_;  // key, line; until Finish
        std::vector<uint32_t> begin_;                       // lines of key k: lines_[begin_[k], begin_[k + 1])
        std::vector<uint32_t> lines_;
    };

    KeptRuleFile() = default;
    void AddSubjectRule(std::string_view line, size_t end);
    void AddSenderRule(std::string_view line, size_t end);
    uint32_t AddLine(std::string_view line, size_t end);
    static void Merge(std::vector<uint32_t>& out, const std::vector<uint32_t>& always);

    platform::LargeBlock bytes_;
    std::deque<std::string> copies_;  // lines that lost lone CRs and so are not in bytes_ as read
    bool hasFirstLine_ = false;
    size_t firstLineEnd_ = 0;
    bool firstLineIsHeader_ = false;
    End end_ = End::Unknown;
    size_t markOffset_ = 0;
    size_t linesEnd_ = 0;
    std::vector<Line> lines_;
    std::vector<uint32_t> always_;  // lines that are candidates for every message
    KeyedLines subject_;            // subject rules by pattern
    KeyedLines user_;               // sender rules by user pattern
    KeyedLines domain_;             // sender rules by domain pattern, when the user stage has none
};

}  // namespace tarvisk
