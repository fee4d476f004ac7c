// Loading and saving the two rule files through the editor's handlers.
#include <gtest/gtest.h>

#include "tests/editor/EditorFixture.h"

namespace tarvisk::editor::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Runs the form's load and save on files in the test folder and compares tables, messages and
// bytes. FormCreate takes the subject file first and then the sender file: it creates a missing
// one, refuses one whose first line is not the header, and skips lines it cannot read.
// btnSaveClick writes the tables back in the same order, each through a temporary file that
// replaces the old one. A test must therefore write its files before FormCreate and fill the grids
// after it.
const std::string kHeaderOnly = RuleFile({});
// A table is never without a row, so one row of empty cells is what "nothing loaded" looks like.
const Rows kEmptyRow4 = {{"", "", "", ""}};
// Six columns for the seven fields of a sender line: the reserved sixth field is not shown.
const Rows kEmptyRow6 = {{"", "", "", "", "", ""}};

using EditorFilesTest = EditorTest;

TEST_F(EditorFilesTest, MissingFilesAreCreatedWithTheHeaderOnly) {
    form_.FormCreate();
    EXPECT_EQ(ReadFile("subject.rls"), kHeaderOnly);
    EXPECT_EQ(ReadFile("sender.rls"), kHeaderOnly);
    EXPECT_EQ(w_.gridAsunto.Rows(), kEmptyRow4);
    EXPECT_EQ(w_.gridSender.Rows(), kEmptyRow6);
    EXPECT_TRUE(w_.application.warnings.empty());
    EXPECT_TRUE(w_.application.errors.empty());
    // The list is complete, so it also proves that creating the files leaves no temporary file or
    // .bak behind.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"sender.rls", "subject.rls"}));
}

TEST_F(EditorFilesTest, HeaderOnlyLoadsNoRuleAndNoMessage) {
    WriteFile("subject.rls", kHeaderOnly);
    WriteFile("sender.rls", RulesFileHeader);  // no line end after the header
    form_.FormCreate();
    EXPECT_EQ(w_.gridAsunto.Rows(), kEmptyRow4);
    EXPECT_EQ(w_.gridSender.Rows(), kEmptyRow6);
    EXPECT_TRUE(w_.application.warnings.empty());
}

// The first line of each message, where the version warning keeps its words (a cause the file
// shows follows below them).
std::vector<std::string> FirstLines(const std::vector<std::string>& messages) {
    std::vector<std::string> lines;
    for (const std::string& message : messages) {
        // Without a line end find gives npos, and substr then returns the whole message.
        lines.push_back(message.substr(0, message.find("\r\n")));
    }
    return lines;
}

// The first line must equal the header byte for byte; even one blank after it is enough to refuse
// the file. The sender file is good in every case and must still load after the subject file was
// refused.
TEST_F(EditorFilesTest, WrongFirstLineWarnsAndLoadsNothingOfThatFileOnly) {
    const std::string rule = Fields({"1", "abc", "1", "15"});
    const std::string header(RulesFileHeader);
    const struct {
        const char* what;
        // For "other version" the first 60 bytes of the header end just after "v0.", so the line
        // ends in "v0.02.00]".
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"trailing blank", FileWithHeader(header + " ", {rule})},
        {"other letter case", FileWithHeader("# quorvantis" + header.substr(11), {rule})},
        {"byte-order mark", FileWithHeader("\xEF\xBB\xBF" + header, {rule})},
        {"other version", FileWithHeader(header.substr(0, 60) + "02.00]", {rule})},
        {"rule as first line", rule + "\r\n"},
    };
    const std::string sender = RuleFile({Fields({"0", "", "9", "abc", "0", "", "50"})});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryWindow window;
        TfrmMain form(window.Controls(), files_);
        // The form exists already but has read nothing yet, since loading happens in FormCreate.
        WriteFile("subject.rls", c.bytes);
        WriteFile("sender.rls", sender);
        form.FormCreate();
        EXPECT_EQ(FirstLines(window.application.warnings),
                  std::vector<std::string>{"subject.rls: File version it's incorrect, please update program or file"});
        EXPECT_EQ(window.gridAsunto.Rows(), kEmptyRow4);
        EXPECT_EQ(window.gridSender.Rows(), (Rows{{"No Condition", "", "EndsWith", "abc", "N", "50"}}));
        // A refused file is left as it is on disk. Only a Save replaces it.
        EXPECT_EQ(ReadFile("subject.rls"), c.bytes);
    }
}

TEST_F(EditorFilesTest, EmptySenderFileWarnsWithItsOwnName) {
    WriteFile("subject.rls", RuleFile({Fields({"3", "x", "0", "1"})}));
    WriteFile("sender.rls", "");
    form_.FormCreate();
    EXPECT_EQ(FirstLines(w_.application.warnings),
              std::vector<std::string>{"sender.rls: File version it's incorrect, please update program or file"});
    // The subject rules stay loaded when the file after them is refused.
    EXPECT_EQ(w_.gridAsunto.Rows(), (Rows{{"Equals", "x", "N", "1"}}));
    EXPECT_EQ(ReadFile("sender.rls"), "");
}

TEST_F(EditorFilesTest, SkippedLinesLeaveNoGapsAndNumbersShowPlain) {
    WriteFile("subject.rls", RuleFile({
                                 "",
                                 Fields({"1", "abc", "1", "015"}),
                                 Fields({"2", "two", "1"}),          // too few fields
                                 Fields({"2", "a", "0", "1", "x"}),  // too many fields
                                 Fields({"+3", "b", "0", "1"}),      // sign in the condition
                                 "",
                                 Fields({"0005", "end", "Y", "-50"}),  // "Y" is no case flag
                                 Fields({"9", "odd", "0", "2147483647"}),
                                 Fields({"4", "", "0", "2147483648"}),  // points out of range
                                 Fields({"6", "", "0", "7"}),
                             }));
    WriteFile("sender.rls", RuleFile({
                                Fields({"0", "", "9", "abc", "0", "", "50"}),
                                Fields({"1", "u", "2", "d", "1", "x", "5"}),  // reserved field not digits
                                "",
                                Fields({"16", "u", "04", "d", "1", "123", "0"}),
                            }));
    form_.FormCreate();
    // Numbers lose their leading zeros, so "015" shows as 15 and condition "0005" as "EndsWith". A
    // condition number without a name, such as 9, stays as digits and its row is kept. Points may
    // reach 2147483647, the largest signed 32-bit value; one more rejects the line.
    EXPECT_EQ(w_.gridAsunto.Rows(), (Rows{
                                        {"Contains", "abc", "Y", "15"},
                                        {"EndsWith", "end", "N", "-50"},
                                        {"9", "odd", "N", "2147483647"},
                                        {"IsBlank", "", "N", "7"},
                                    }));
    // The "04" reads as condition 4, "Equals", while 16 lies past the last named sender condition,
    // 15, and stays a number.
    EXPECT_EQ(w_.gridSender.Rows(), (Rows{
                                        {"No Condition", "", "EndsWith", "abc", "N", "50"},
                                        {"16", "u", "Equals", "d", "Y", "0"},
                                    }));
    EXPECT_EQ(w_.gridAsunto.Row(), 1);
    EXPECT_EQ(w_.gridSender.Row(), 1);
    // The rejected lines are named once, by their numbers in the file; empty lines hold nothing.
    EXPECT_EQ(w_.application.warnings,
              std::vector<std::string>{
                  "subject.rls: 4 lines cannot be read and are not shown (lines 4, 5, 6, 10). Check lists why. The "
                  "first Save keeps the file as it is now in subject.rls.bak.\r\n\r\n"
                  "sender.rls: 1 line cannot be read and is not shown (line 3). Check lists why. The first Save "
                  "keeps the file as it is now in sender.rls.bak."});
}

TEST_F(EditorFilesTest, SavingALoadedFileWritesItsRulesPlainAndInOrder) {
    // LF line ends, empty and rejected lines, leading zeros and a filled reserved field.
    const std::string sep(FieldSeparator);
    // The last line has no line end and must still be read as a rule.
    WriteFile("subject.rls", std::string(RulesFileHeader) + "\n1" + sep + "abc" + sep + "1" + sep + "007\n\nbad\n" +
                                 "5" + sep + "tail" + sep + "0" + sep + "-3");
    // The Ctrl-Z ends the reading, so the good rule after it is not loaded and will be missing
    // from the saved file.
    WriteFile("sender.rls", RuleFile({Fields({"03", "spam", "12", "", "1", "77", "40"}), "\x1A",
                                      Fields({"1", "after", "1", "eof", "0", "", "1"})}));
    // Taken before the load and the save, to compare with the .bak files at the end.
    const std::string subjectBefore = ReadFile("subject.rls");
    const std::string senderBefore = ReadFile("sender.rls");
    form_.FormCreate();
    form_.btnSaveClick();
    EXPECT_EQ(ReadFile("subject.rls"), RuleFile({Fields({"1", "abc", "1", "7"}), Fields({"5", "tail", "0", "-3"})}));
    // The "03" is written as 3, and the reserved 77 is not carried over: the field comes back
    // empty.
    EXPECT_EQ(ReadFile("sender.rls"), RuleFile({Fields({"3", "spam", "12", "", "1", "", "40"})}));
    EXPECT_TRUE(w_.application.errors.empty());
    // "bad" and the rule after the Ctrl-Z were not shown, so the files are kept as they were.
    EXPECT_EQ(FolderNames(),
              (std::vector<std::string>{"sender.rls", "sender.rls.bak", "subject.rls", "subject.rls.bak"}));
    // The copy holds the bytes as they were, with the LF line ends and the rejected line that the
    // saved file no longer has.
    EXPECT_EQ(ReadFile("subject.rls.bak"), subjectBefore);
    EXPECT_EQ(ReadFile("sender.rls.bak"), senderBefore);
}

TEST_F(EditorFilesTest, EmptyRowIsSavedAsARuleTheNextLoadDrops) {
    form_.FormCreate();
    form_.btnSaveClick();
    // An empty condition cell is saved as "IsUpperCase", which is 7 for a subject and 15 for a
    // sender. Its points are saved empty, and that is what makes the next load reject the line.
    const std::string subject = RuleFile({Fields({"7", "", "0", ""})});
    const std::string sender = RuleFile({Fields({"15", "", "15", "", "0", "", ""})});
    EXPECT_EQ(ReadFile("subject.rls"), subject);
    EXPECT_EQ(ReadFile("sender.rls"), sender);

    // A second window and form, so that what they show can only come from the files.
    MemoryWindow again;
    TfrmMain form(again.Controls(), files_);
    form.FormCreate();
    EXPECT_EQ(again.gridAsunto.Rows(), kEmptyRow4);
    EXPECT_EQ(again.gridSender.Rows(), kEmptyRow6);
}

TEST_F(EditorFilesTest, SaveWritesCellsAsTheyStand) {
    form_.FormCreate();
    // A condition must match its name exactly: "contains" is saved as 7, as an unknown or empty
    // one is. Only "Y" gives case flag 1, so "y" gives 0. Patterns and points are written
    // untouched, even a trailing blank, "+5" or "1.5".
    w_.gridAsunto.Fill({{"Contains", "a b ", "Y", "+5"}, {"contains", "x", "y", ""}, {"", "", "N", "1.5"}});
    // The same rules for a sender: "bogus" becomes 15, and the empty case cell becomes 0.
    w_.gridSender.Fill({{"notEquals", "u", "IsUpperCase", "d", "Y", "-10000"}, {"bogus", "", "Equals", "", "", "3"}});
    form_.btnSaveClick();
    EXPECT_EQ(ReadFile("subject.rls"),
              RuleFile({Fields({"1", "a b ", "1", "+5"}), Fields({"7", "x", "0", ""}), Fields({"7", "", "0", "1.5"})}));
    EXPECT_EQ(ReadFile("sender.rls"),
              RuleFile({Fields({"5", "u", "15", "d", "1", "", "-10000"}), Fields({"15", "", "4", "", "0", "", "3"})}));
}

TEST_F(EditorFilesTest, SaveAfterAWarningReplacesThatFile) {
    WriteFile("subject.rls", "old version\r\n" + Fields({"1", "a", "0", "1"}) + "\r\n");
    form_.FormCreate();
    ASSERT_EQ(w_.application.warnings.size(), 1u);
    w_.gridAsunto.Fill({{"Equals", "new", "N", "2"}});
    form_.btnSaveClick();
    // The old rule was never loaded, so the file now holds the new row alone.
    EXPECT_EQ(ReadFile("subject.rls"), RuleFile({Fields({"3", "new", "0", "2"})}));
}

TEST_F(EditorFilesTest, LoadFailureEndsLoadingAndNamesTheFile) {
    // A folder in the place of the file makes the load fail with an error, unlike a missing file,
    // which would be created.
    std::filesystem::create_directory("subject.rls");
    form_.FormCreate();
    // An assertion, because the next line reads the first error.
    ASSERT_EQ(w_.application.errors.size(), 1u);
    EXPECT_NE(w_.application.errors[0].find("./subject.rls"), std::string::npos) << w_.application.errors[0];
    // The sender file is not reached, and no temporary file is left behind.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"subject.rls"});
    // The fresh table keeps its one empty row although its file was not read.
    EXPECT_EQ(w_.gridSender.Rows(), kEmptyRow6);
}

TEST_F(EditorFilesTest, SenderLoadFailureKeepsTheSubjectRules) {
    WriteFile("subject.rls", RuleFile({Fields({"2", "word", "0", "9"})}));
    std::filesystem::create_directory("sender.rls");
    form_.FormCreate();
    EXPECT_EQ(w_.application.errors.size(), 1u);
    // The subject file had been loaded before the error, and its rows are not taken back.
    EXPECT_EQ(w_.gridAsunto.Rows(), (Rows{{"ContainsWord", "word", "N", "9"}}));
}

// A save that fails at any step leaves the rule file it was writing as it was.
TEST_F(EditorFilesTest, FailedSaveKeepsThePreviousFilesWhole) {
    const std::string oldSubject = RuleFile({Fields({"1", "old", "0", "10"}), Fields({"2", "older", "1", "20"})});
    const std::string oldSender = RuleFile({Fields({"4", "me", "4", "example.com", "0", "", "-100"})});
    const std::string newSubject = RuleFile({Fields({"3", "new", "1", "30"})});
    const std::string newSender = RuleFile({Fields({"0", "", "1", "spam", "0", "", "60"})});
    const struct {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing. Each sets one
        // fault in the store it is given.
        void (*inject)(FaultyFileStore&);
        const std::string& subjectAfter;  // what each file holds after the failed save
        const std::string& senderAfter;
        // The rule file the message must name, even when the fault hits its temporary file.
        const char* failedFile;
        // The system's own text for the error code. Where a case gives no code, the expected text
        // shows the default: ENOSPC for a write, EIO for a replace.
        std::string description;
    } cases[] = {
        {"subject write fails in its header", [](FaultyFileStore& f) { f.FailWritesTo("./subject.rls.tmp", 10); },
         oldSubject, oldSender, "./subject.rls", std::generic_category().message(ENOSPC)},
        {"subject write fails in a rule line", [](FaultyFileStore& f) { f.FailWritesTo("./subject.rls.tmp", 75, EIO); },
         oldSubject, oldSender, "./subject.rls", std::generic_category().message(EIO)},
        {"subject replace refused", [](FaultyFileStore& f) { f.FailReplaceOf("./subject.rls", EACCES); }, oldSubject,
         oldSender, "./subject.rls", std::generic_category().message(EACCES)},
        {"sender write fails", [](FaultyFileStore& f) { f.FailWritesTo("./sender.rls.tmp", 80); }, newSubject,
         oldSender, "./sender.rls", std::generic_category().message(ENOSPC)},
        {"sender replace refused", [](FaultyFileStore& f) { f.FailReplaceOf("./sender.rls"); }, newSubject, oldSender,
         "./sender.rls", std::generic_category().message(EIO)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each case, because a case that fails on the sender file leaves the new
        // subject file behind.
        WriteFile("subject.rls", oldSubject);
        WriteFile("sender.rls", oldSender);
        // A new store for each case, so no fault is carried over into the next.
        FaultyFileStore files;
        MemoryWindow window;
        TfrmMain form(window.Controls(), files);
        form.FormCreate();
        window.gridAsunto.Fill({{"Equals", "new", "Y", "30"}});
        window.gridSender.Fill({{"No Condition", "", "Contains", "spam", "N", "60"}});
        // The fault is set after loading, so it can only strike the save. A limit of 10 bytes
        // falls inside the header; 75 falls in the first rule line, as the header with its line
        // end takes 68.
        c.inject(files);
        form.btnSaveClick();

        // A fatal failure inside the helper only leaves the helper; this macro makes it end the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(ExpectFailedSave(window, c.subjectAfter, c.senderAfter, c.failedFile, c.description));
        // The tables are untouched, so the user can free some space and save again.
        EXPECT_EQ(window.gridAsunto.Rows(), (Rows{{"Equals", "new", "Y", "30"}}));
    }
}

}  // namespace
}  // namespace tarvisk::editor::testing
