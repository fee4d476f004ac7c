/*
 * Turns another mail tool's file into new table rows in two steps. The importer first hands its
 * rules to a NewRows sink, which knows the lines the tables already hold and collects only what is
 * new. Once the whole file has been read and its format recognised, the collected rules are
 * appended to both tables in one go and the result box gets the summary. An error or an unknown
 * format before that point leaves the tables as they were.
 */
#include "editor/uImport.h"

#include <exception>
#include <memory>
#include <optional>

#include "editor/Rows.h"
#include "importers/Import.h"
#include "importers/ImportedRuleLines.h"
#include "rules/Cp1252.h"

namespace tarvisk::editor {

namespace {

// Takes each rule that the tables do not hold yet, to be appended once the import is done.
class NewRows final : public importers::ImportSink {
  public:
    // Rows are compared as the lines Save would write, unsaved rows included, so the tables are
    // read as they stand now and not as the files were loaded.
    NewRows(const StringGrid& gridAsunto, const StringGrid& gridSender) {
        for (std::string& line : SubjectTableLines(gridAsunto)) {
            lines_.AddExistingSubject(std::move(line));
        }
        for (std::string& line : SenderTableLines(gridSender)) {
            lines_.AddExistingSender(std::move(line));
        }
    }
    bool AddSubject(const TSubjectFormat& rule) override {
        const bool added = lines_.AddSubject(rule);
        if (added) {
            subject.push_back(rule);
        }
        // The answer tells the importer whether the rule was new; one that is refused is not put
        // in subject and so gets no row.
        return added;
    }
    bool AddSender(const TSenderFormat& rule) override {
        const bool added = lines_.AddSender(rule);
        if (added) {
            sender.push_back(rule);
        }
        return added;
    }

    // Read by btnImportClick after the import, in the order the rules came in.
    std::vector<TSubjectFormat> subject;
    std::vector<TSenderFormat> sender;

  private:
    importers::ImportedRuleLines lines_;
};

}  // namespace

TfrmImport::TfrmImport(const TfrmImportControls& controls, FileStore& files) : c_(controls), files_(files) {}

void TfrmImport::btnImportClick() {
    try {
        const std::string path = c_.txtImportFile.Text();
        if (path.empty()) {
            c_.txtImportResult.SetText(
                "Name the file to import: Thunderbird's msgFilterRules.dat, SpamAssassin's "
                "user_prefs or a Sieve script.");
            return;
        }
        const std::unique_ptr<ByteSource> file = files_.OpenForReading(path);
        // Built on each click, because the rows may have changed since the last import.
        NewRows rows(c_.gridAsunto, c_.gridSender);
        const importers::ImportedSource imported = importers::ImportSource(*file, rows);
        // No format means the file was not recognised; returning here skips AppendRows, which
        // makes "nothing was imported" true.
        if (!imported.format) {
            c_.txtImportResult.SetText(ToWindows1252(path) + " is not " +
                                       std::string(importers::kImportFormatsInWords) + "; nothing was imported.");
            return;
        }
        const importers::ImportResult& result = imported.result;
        std::string summary = AppendRows(c_.gridAsunto, rows.subject, c_.gridSender, rows.sender) +
                              ".\r\nThey are not saved until Save.\r\n";
        // The path stands in the box above; the summary names the file once, by its name.
        summary.append(importers::ImportSummary(path.substr(path.find_last_of("/\\") + 1), *imported.format, result));
        summary.append(importers::AllowRulesCaution(result.allowRules));
        c_.txtImportResult.SetText(summary);
    } catch (const std::exception& error) {
        c_.application.ShowError(error.what());
    }
}

}  // namespace tarvisk::editor
