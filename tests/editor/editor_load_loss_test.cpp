// Nothing lost at load: the lines a table cannot show are named once at start, and the first Save
// after such a load keeps the file as it was in a .bak beside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "editor/uRuleCheck.h"
#include "tests/editor/EditorFixture.h"

namespace tarvisk::editor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::HasSubstr;

using EditorLoadLossTest = EditorTest;

// A subject line has four fields: condition, text, a flag shown as N for 0, and points. A sender
// line has seven. Both constants are valid lines, so a line reported as dropped in these tests is
// one that the test spoilt on purpose.
const std::string kRule = Fields({"1", "cheap", "0", "20"});
const std::string kSenderRule = Fields({"0", "", "9", ".biz", "0", "", "8"});

TEST_F(EditorLoadLossTest, EveryKindOfDroppedLineIsNamedWithItsReason) {
    // The line with too few fields is joined by hand from three values, one short of the four that
    // a subject rule needs.
    const std::string sep(FieldSeparator);
    const struct {
        const char* what;
        std::string line;
        const char* reason;
    } cases[] = {
        {"too few fields", "1" + sep + "x" + sep + "0", "missing separator"},
        {"too many fields", Fields({"1", "x", "0", "5", "6"}), "too many separators"},
        {"condition not a number", Fields({"x", "a", "0", "5"}), "field 1 (condition)"},
        {"points out of range", Fields({"1", "a", "0", "99999999999"}), "larger than 2147483647"},
        {"blank line", " ", "field"},
        {"a Ctrl-Z", "\x1A" + kRule, "Ctrl-Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window and form per case, so that warnings and dropped lines from one load do not
        // count in the next.
        MemoryWindow window;
        TfrmMain form(window.Controls(), files_);
        WriteFile("subject.rls", RuleFile({kRule, c.line}));
        WriteFile("sender.rls", RuleFile({}));
        form.FormCreate();
        ASSERT_EQ(window.application.warnings.size(), 1u);
        EXPECT_THAT(window.application.warnings[0],
                    HasSubstr("subject.rls: 1 line cannot be read and is not shown (line 3)"));
        // The warning gives the line number, while the reason is kept with the dropped line, where
        // the rule check can fetch it. ElementsAre with one matcher also proves that a single line
        // was dropped.
        EXPECT_THAT(form.DroppedAtLoad(RuleFile::Subject).lines,
                    ElementsAre(Field(&DroppedLine::reason, HasSubstr(c.reason))));
        EXPECT_TRUE(form.DroppedAtLoad(RuleFile::Sender).lines.empty());
        EXPECT_EQ(window.gridAsunto.Rows().size(), 1u);
    }
}

TEST_F(EditorLoadLossTest, EveryLineAfterACtrlZCountsAndTheFirstTenAreNumbered) {
    std::vector<std::string> lines{kRule, "\x1A"};
    for (int i = 0; i < 12; ++i) {
        lines.push_back(i == 5 ? "" : Fields({"1", "lost " + std::to_string(i), "0", "5"}));
    }
    WriteFile("subject.rls", RuleFile(lines));
    form_.FormCreate();
    ASSERT_EQ(w_.application.warnings.size(), 1u);
    EXPECT_THAT(w_.application.warnings[0],
                HasSubstr("subject.rls: 12 lines cannot be read and are not shown (lines 3, 4, 5, 6, 7, 8, 10, 11, "
                          "12, 13, ...)."));
}

TEST_F(EditorLoadLossTest, ALineOfLoneCRsAfterACtrlZIsEmptyAsItIsBeforeOne) {
    // The readers drop a CR that no LF follows, so the fourth line reads as empty on either side.
    const std::string header(RulesFileHeader);
    WriteFile("sender.rls", header + "\r\n" + kSenderRule + "\r\n\r\r\n\x1A\r\n\r\r\n" + kSenderRule + "\r\n");
    form_.FormCreate();
    ASSERT_EQ(w_.application.warnings.size(), 1u);
    EXPECT_THAT(w_.application.warnings[0],
                HasSubstr("sender.rls: 2 lines cannot be read and are not shown (lines 4, 6)."));
}

TEST_F(EditorLoadLossTest, FirstSaveKeepsTheFileByteForByteInItsBak) {
    // LF line ends and a last line without one: the .bak is the file, not a rewrite of it.
    const std::string subject = std::string(RulesFileHeader) + "\n" + kRule + "\nrejected\n" + kRule;
    WriteFile("subject.rls", subject);
    // An earlier backup must not stop the new one: the first Save after a lossy load replaces it.
    WriteFile("subject.rls.bak", "an older backup");
    WriteFile("sender.rls", RuleFile({kSenderRule}));
    form_.FormCreate();
    form_.btnSaveClick();
    EXPECT_TRUE(w_.application.errors.empty());
    EXPECT_EQ(ReadFile("subject.rls.bak"), subject);
    // The saved file has the two rules the table shows, without the rejected line, so the .bak is
    // now the one place that still has it.
    EXPECT_EQ(ReadFile("subject.rls"), RuleFile({kRule, kRule}));
    // The full listing also shows that the Save leaves no temporary file behind.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"sender.rls", "subject.rls", "subject.rls.bak"}))
        << "the sender file lost nothing and gets no .bak";

    // Only the first Save: the file now holds what the table shows.
    WriteFile("subject.rls.bak", "kept");
    // The marker text would be overwritten if this Save made a backup again.
    form_.btnSaveClick();
    EXPECT_EQ(ReadFile("subject.rls.bak"), "kept");
}

// With a wrong header no rule is loaded, not even a valid one, so the table has just its empty
// row. Save writes that row over the file, and the .bak keeps the rule.
TEST_F(EditorLoadLossTest, AWrongHeaderWarnsOnceAndKeepsTheFileInItsBak) {
    const std::string old = FileWithHeader("# an old version", {kRule});
    WriteFile("subject.rls", old);
    WriteFile("sender.rls", RuleFile({kSenderRule}));
    form_.FormCreate();
    EXPECT_EQ(w_.application.warnings,
              std::vector<std::string>{"subject.rls: File version it's incorrect, please update program or file"});
    form_.btnSaveClick();
    EXPECT_EQ(ReadFile("subject.rls.bak"), old);
    EXPECT_EQ(ReadFile("subject.rls"), RuleFile({Fields({"7", "", "0", ""})})) << "the empty row, as ever";
}

TEST_F(EditorLoadLossTest, AnErrorOnTheSenderFileStillWarnsOfTheSubjectLinesAndKeepsTheirBak) {
    const std::string subject = RuleFile({kRule, "bad", kRule});
    WriteFile("subject.rls", subject);
    // A directory under the file's name exists but cannot be read as a file, which gives an error
    // that a missing file would not.
    std::filesystem::create_directory("sender.rls");
    form_.FormCreate();
    ASSERT_EQ(w_.application.errors.size(), 1u);
    EXPECT_THAT(w_.application.errors[0], HasSubstr("./sender.rls"));
    ASSERT_EQ(w_.application.warnings.size(), 1u);
    EXPECT_THAT(w_.application.warnings[0], HasSubstr("subject.rls: 1 line cannot be read and is not shown (line 3)"));

    // The failed load of the sender file must not make the form forget that the subject file lost
    // a line.
    form_.btnSaveClick();
    EXPECT_EQ(ReadFile("subject.rls.bak"), subject);
    EXPECT_EQ(ReadFile("subject.rls"), RuleFile({kRule, kRule}));
}

TEST_F(EditorLoadLossTest, AFileNotLoadedAfterAnErrorIsKeptInItsBakByTheFirstSave) {
    const std::string subject = RuleFile({kRule});
    const std::string sender = RuleFile({kSenderRule});
    WriteFile("subject.rls", subject);
    WriteFile("sender.rls", sender);
    // The subject file is loaded first, so its error ends the load before the sender file is read.
    // Neither table then shows what its file holds, and a Save without backups would lose both.
    files_.FailReadsOf("./subject.rls");
    form_.FormCreate();
    ASSERT_EQ(w_.application.errors.size(), 1u);
    EXPECT_THAT(w_.application.errors[0], HasSubstr("./subject.rls"));
    ASSERT_EQ(w_.application.warnings.size(), 1u) << "the sender file is not reached, and says so";
    EXPECT_THAT(w_.application.warnings[0], HasSubstr("subject.rls: not loaded in full"));
    EXPECT_THAT(w_.application.warnings[0], HasSubstr("sender.rls: not loaded in full"));
    // The rule check takes the same load results as the warning, so the loss can still be looked
    // up after the warning is gone. The sender file's item comes last.
    const std::vector<CheckItem> items = CheckTables(
        w_.gridAsunto, w_.gridSender, form_.DroppedAtLoad(RuleFile::Subject), form_.DroppedAtLoad(RuleFile::Sender));
    EXPECT_EQ(items.back().text, "sender.rls: not loaded in full; the first Save keeps it in sender.rls.bak");

    // While the subject file cannot be read its .bak cannot be kept, so nothing is saved.
    w_.application.errors.clear();
    // The errors were cleared above, so that the error from the load is not taken for one from
    // this Save.
    form_.btnSaveClick();
    ExpectFailedSave(w_, subject, sender, "./subject.rls", "cannot read ./subject.rls");

    // An empty name ends the simulated failure. The backup is still due after the refused Save, so
    // this one makes it for both files.
    files_.FailReadsOf("");
    form_.btnSaveClick();
    EXPECT_EQ(ReadFile("subject.rls.bak"), subject);
    EXPECT_EQ(ReadFile("sender.rls.bak"), sender);
}

TEST_F(EditorLoadLossTest, ACleanLoadSavesWithoutBak) {
    // The empty line after the rule is not a loss, unlike the line with a single space in the
    // first test, so it brings neither a warning nor a .bak.
    WriteFile("subject.rls", RuleFile({kRule, ""}));
    WriteFile("sender.rls", RuleFile({kSenderRule}));
    form_.FormCreate();
    form_.btnSaveClick();
    EXPECT_TRUE(w_.application.warnings.empty());
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"sender.rls", "subject.rls"}));
}

// Three Saves on one form follow the order of the work: the backup is written, then the file is
// replaced. The need for a backup must last until a Save succeeds, whichever step failed before.
TEST_F(EditorLoadLossTest, AFailedSaveKeepsTheFileWholeAndBacksUpAgainNextTime) {
    const std::string subject = RuleFile({kRule, "rejected"});
    const std::string sender = RuleFile({kSenderRule});
    WriteFile("subject.rls", subject);
    WriteFile("sender.rls", sender);
    form_.FormCreate();

    // The .bak cannot be written: the file is not replaced either.
    files_.FailWritesTo("./subject.rls.bak.tmp", 5);
    form_.btnSaveClick();
    // The backup goes to a temporary name first, and its failure stops the Save before the rule
    // file is touched.
    ExpectFailedSave(w_, subject, sender, "./subject.rls", std::generic_category().message(ENOSPC));

    // The .bak is written but the file cannot be replaced: both hold the old file.
    files_.FailWritesTo("", 0);
    files_.FailReplaceOf("./subject.rls");
    form_.btnSaveClick();
    // Here the backup step succeeds and the replacement fails, so the rejected line is still in
    // both files.
    EXPECT_EQ(ReadFile("subject.rls"), subject);
    EXPECT_EQ(ReadFile("subject.rls.bak"), subject);

    // Once the save goes through, the lost line is in the .bak.
    files_.FailReplaceOf("");
    // Emptied so that the check below cannot pass on the copy left by the failed Save: the last
    // Save has to write the backup anew.
    WriteFile("subject.rls.bak", "");
    form_.btnSaveClick();
    EXPECT_EQ(ReadFile("subject.rls.bak"), subject);
    EXPECT_EQ(ReadFile("subject.rls"), RuleFile({kRule}));
}

}  // namespace
}  // namespace tarvisk::editor::testing
