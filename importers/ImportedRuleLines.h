// The rule lines that an import writes: those already in the tables first, as they stand, then the
// imported ones, each rule once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "importers/Import.h"

namespace tarvisk::importers {

// A sink that keeps the lines of both tables and takes no rule twice. Two lines are the same rule
// when they read into equal records, as the rule check counts duplicates; a line that no reader
// accepts is kept and is the same as nothing.
class ImportedRuleLines final : public ImportSink {
  public:
    ImportedRuleLines();
    ~ImportedRuleLines() override;
    ImportedRuleLines(const ImportedRuleLines&) = delete;
    ImportedRuleLines& operator=(const ImportedRuleLines&) = delete;

    // A line already in a table, kept even when it repeats an earlier one; all of them come before
    // the first imported rule.
    void AddExistingSubject(std::string line);
    void AddExistingSender(std::string line);
    bool AddSubject(const TSubjectFormat& rule) override;
    bool AddSender(const TSenderFormat& rule) override;

    const std::vector<std::string>& Subject() const;
    const std::vector<std::string>& Sender() const;

  private:
    class Table;
    std::unique_ptr<Table> subject_;
    std::unique_ptr<Table> sender_;
};

}  // namespace tarvisk::importers
