// Saves that fail part-way: at every byte of either file, and on a real full disk. The file being
// written keeps its previous content whole, a failure on the subject file leaves the sender file
// untouched, and a failure on the sender file comes after the subject file was saved whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "tests/editor/EditorFixture.h"

namespace tarvisk::editor::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using EditorFaultsTest = EditorTest;

const std::string kOldSubject = RuleFile({Fields({"1", "old", "0", "10"}), Fields({"2", "older", "1", "20"})});
const std::string kOldSender = RuleFile({Fields({"4", "me", "4", "example.com", "0", "", "-100"})});
const Rows kNewSubjectRows = {{"Equals", "new", "Y", "30"}, {"EndsWith", "!!!", "N", "15"}};
const Rows kNewSenderRows = {{"No Condition", "", "Contains", "spam", "N", "60"},
                             {"IsBlank", "", "Equals", "x", "Y", "1"}};
const std::string kNewSubject = RuleFile({Fields({"3", "new", "1", "30"}), Fields({"5", "!!!", "0", "15"})});
const std::string kNewSender =
    RuleFile({Fields({"0", "", "1", "spam", "0", "", "60"}), Fields({"11", "", "4", "x", "1", "", "1"})});

// The byte counts worth failing at in a file of these bytes: the start, the end, and both sides of
// every line end.
std::set<size_t> FailurePoints(const std::string& bytes) {
    std::set<size_t> points{0, 1, bytes.size() - 1};
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
        points.insert({at - 1, at, at + 1});
    }
    points.erase(bytes.size());  // failing after the last byte is no failure
    return points;
}

TEST_F(EditorFaultsTest, ASaveFailingAtAnyByteKeepsEachFileWhole) {
    const struct {
        const char* file;
        const std::string& bytes;  // what the failing file would have held
        const std::string& subjectAfter;
        const std::string& senderAfter;
    } failing[] = {
        {"./subject.rls", kNewSubject, kOldSubject, kOldSender},
        {"./sender.rls", kNewSender, kNewSubject, kOldSender},
    };
    for (const auto& f : failing) {
        for (size_t limit : FailurePoints(f.bytes)) {
            SCOPED_TRACE(std::string(f.file) + " fails after " + std::to_string(limit) + " bytes");
            WriteFile("subject.rls", kOldSubject);
            WriteFile("sender.rls", kOldSender);
            FaultyFileStore files;
            MemoryWindow window;
            TfrmMain form(window.Controls(), files);
            form.FormCreate();
            window.gridAsunto.Fill(kNewSubjectRows);
            window.gridSender.Fill(kNewSenderRows);
            files.FailWritesTo(TemporaryPathFor(f.file), limit);
            form.btnSaveClick();

            ExpectFilesAfterFailedSave(f.subjectAfter, f.senderAfter);
            EXPECT_EQ(window.application.errors.size(), 1u);
        }
    }
}

// A real device that takes no byte: the error comes only when the buffered lines are flushed.
TEST_F(EditorFaultsTest, ASaveOntoAFullDiskKeepsThePreviousFile) {
#ifdef _WIN32
    GTEST_SKIP() << "no device that refuses every byte";
#endif
    const struct {
        const char* file;
        const std::string& subjectAfter;
        const std::string& senderAfter;
    } cases[] = {
        {"./subject.rls", kOldSubject, kOldSender},
        {"./sender.rls", kNewSubject, kOldSender},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile("subject.rls", kOldSubject);
        WriteFile("sender.rls", kOldSender);
        MemoryWindow window;
        TfrmMain form(window.Controls(), files_);
        form.FormCreate();
        window.gridAsunto.Fill(kNewSubjectRows);
        window.gridSender.Fill(kNewSenderRows);
        std::filesystem::create_symlink("/dev/full", TemporaryPathFor(c.file));
        form.btnSaveClick();

        ASSERT_NO_FATAL_FAILURE(
            ExpectFailedSave(window, c.subjectAfter, c.senderAfter, c.file, std::generic_category().message(ENOSPC)));
    }
}

}  // namespace
}  // namespace tarvisk::editor::testing
