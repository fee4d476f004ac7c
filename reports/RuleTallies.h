// Per-rule tallies over scored messages, for the hit statistics and the learner's measuring: every
// rule line that the readers accept, with its words and points, found again by its file and line
// when an observer of the scorers names it (RuleHit). What is counted is the report's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "reports/RuleWords.h"
#include "rules/RuleFormat.h"

namespace tarvisk::reports {

// One rule line; a report's tally derives from it and adds its counts.
struct RuleRow {
    RuleFile file;
    size_t line;        // the header is line 1
    std::string words;  // Windows-1252
    int32_t points;
};

template <class Tally>
class RuleTallies {
  public:
    // Lists the rules that the readers accept among lines of file, lines[0] being line firstLine.
    void Add(RuleFile file, std::span<const std::string> lines, size_t firstLine) {
        TSubjectFormat subject;
        TSenderFormat sender;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (file == RuleFile::Subject && ParseSubjectLine(lines[i], subject)) {
                Append({file, firstLine + i, SubjectRuleInWords(subject), subject.Points});
            } else if (file == RuleFile::Sender && ParseSenderLine(lines[i], sender)) {
                Append({file, firstLine + i, SenderRuleInWords(sender), sender.Points});
            }
        }
    }

    // The tally of a listed rule line; nullptr for any other line.
    Tally* Find(RuleFile file, size_t line) {
        const auto found = index_.find({file, line});
        return found != index_.end() ? &tallies_[found->second] : nullptr;
    }

    // In the order they were listed: each file's rules in file order.
    const std::vector<Tally>& Tallies() const { return tallies_; }
    std::vector<Tally> Take() { return std::move(tallies_); }

  private:
    void Append(RuleRow row) {
        index_.emplace(std::pair(row.file, row.line), tallies_.size());
        Tally tally{};
        static_cast<RuleRow&>(tally) = std::move(row);
        tallies_.push_back(std::move(tally));
    }

    std::vector<Tally> tallies_;
    std::map<std::pair<RuleFile, size_t>, size_t> index_;
};

}  // namespace tarvisk::reports
