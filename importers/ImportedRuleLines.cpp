/*
 * Collects the subject and sender lines of an import in two tables of the same build and turns
 * away an imported rule that its table already holds. Existing lines are parsed to get a key for
 * comparison but stay as written; an imported rule is stored as its key text. A table finds
 * duplicates through a set of line indexes, so existing lines must be added before imported ones.
 */
#include "importers/ImportedRuleLines.h"

#include <functional>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "reports/RuleCheck.h"

namespace tarvisk::importers {

using reports::SenderRuleKey;
using reports::SubjectRuleKey;

// The lines of one table, with a set of the rules they hold. The set holds line numbers, not
// copies: an imported line is its own key, and only the lines that were there before keep a key
// of their own, since they stand as they were written.
class ImportedRuleLines::Table {
  public:
    void AddExisting(std::string line, std::optional<std::string> key) {
        lines_.push_back(std::move(line));
        // Every existing line takes a slot here, even an unreadable one with an empty key, so that
        // the indexes match those of lines_. The unreadable one stays out of the set, so nothing
        // can equal it.
        existingKeys_.push_back(key ? std::move(*key) : std::string());
        if (key) {
            keys_.insert(lines_.size() - 1);
        }
    }

    bool Add(std::string line) {
        // The line has to be in place before the insert, since the set hashes and compares by
        // looking it up through its index. A refused line is taken off again.
        lines_.push_back(std::move(line));
        if (keys_.insert(lines_.size() - 1).second) {
            return true;
        }
        lines_.pop_back();
        return false;
    }

    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    // An index below the number of existing keys means an existing line; adding one after an
    // imported line would move this border and change keys already in the set.
    std::string_view Key(size_t index) const {
        return index < existingKeys_.size() ? std::string_view(existingKeys_[index]) : std::string_view(lines_[index]);
    }

    struct Hash {
        // Points back to the owning table, so a Table must stay at its address; the unique_ptr
        // members see to that.
        const Table* table;
        size_t operator()(size_t index) const { return std::hash<std::string_view>{}(table->Key(index)); }
    };
    struct Equal {
        const Table* table;
        bool operator()(size_t a, size_t b) const { return table->Key(a) == table->Key(b); }
    };

    std::vector<std::string> lines_;
    std::vector<std::string> existingKeys_;
    std::unordered_set<size_t, Hash, Equal> keys_{0, Hash{this}, Equal{this}};
};

ImportedRuleLines::ImportedRuleLines() : subject_(std::make_unique<Table>()), sender_(std::make_unique<Table>()) {}

// Defined here because unique_ptr needs the complete Table to delete it.
ImportedRuleLines::~ImportedRuleLines() = default;

void ImportedRuleLines::AddExistingSubject(std::string line) {
    TSubjectFormat rule;
    const bool read = ParseSubjectLine(line, rule);
    subject_->AddExisting(std::move(line), read ? std::optional(SubjectRuleKey(rule)) : std::nullopt);
}

void ImportedRuleLines::AddExistingSender(std::string line) {
    TSenderFormat rule;
    const bool read = ParseSenderLine(line, rule);
    sender_->AddExisting(std::move(line), read ? std::optional(SenderRuleKey(rule)) : std::nullopt);
}

bool ImportedRuleLines::AddSubject(const TSubjectFormat& rule) {
    return subject_->Add(SubjectRuleKey(rule));
}

bool ImportedRuleLines::AddSender(const TSenderFormat& rule) {
    return sender_->Add(SenderRuleKey(rule));
}

const std::vector<std::string>& ImportedRuleLines::Subject() const {
    return subject_->Lines();
}

const std::vector<std::string>& ImportedRuleLines::Sender() const {
    return sender_->Lines();
}

}  // namespace tarvisk::importers
