// The Import window's logic on fake controls: the converted rules appended to the tables, unsaved,
// and the summary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/uImport.h"
#include "tests/editor/EditorFixture.h"

namespace tarvisk::editor::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Rows = std::vector<std::vector<std::string>>;

// Tests load the tables through FormCreate and then call Import, which builds a window on the same
// two grids and presses its button. The grids and text controls outlive that window, so a test can
// import twice and see what the first import left in the tables.
class ImportWindowTest : public EditorTest {
  protected:
    void Import(const std::string& path) {
        file_.text = path;
        TfrmImport({w_.application, file_, result_, w_.gridAsunto, w_.gridSender}, files_).btnImportClick();
    }
    MemoryEdit file_;
    MemoryEdit result_;
};

const std::string kSieve =
    "require \"fileinto\";\n"
    "if header :contains \"subject\" \"viagra\" { fileinto \"Junk\"; }\n"
    "if address :domain :is \"from\" \"spam.example\" { discard; }\n"
    "if address :all :is \"from\" \"a@b.example\" { discard; }\n"
    "if header :contains \"to\" \"x\" { discard; }\n";

TEST_F(ImportWindowTest, AppendsTheRulesUnsavedAndSummarises) {
    WriteFile("subject.rls", RuleFile({Fields({"1", "old", "0", "5"})}));
    form_.FormCreate();
    // Read after FormCreate, so that the comparison below covers the import and not the load.
    const std::string subjectBefore = ReadFile("subject.rls");
    WriteFile("filters.sieve", kSieve);
    Import("filters.sieve");
    EXPECT_TRUE(w_.application.errors.empty());
    EXPECT_EQ(w_.gridAsunto.Rows(), (Rows{{"Contains", "old", "N", "5"}, {"Contains", "viagra", "N", "100"}}));
    EXPECT_EQ(w_.gridSender.Rows(), (Rows{{"No Condition", "", "Equals", "spam.example", "N", "100"},
                                          {"Equals", "a", "Equals", "b.example", "N", "100"}}))
        << "the empty row of an empty table is taken";
    EXPECT_EQ(ReadFile("subject.rls"), subjectBefore) << "nothing is saved";
    EXPECT_THAT(result_.text, HasSubstr("Added to the Subject table: row 2 (line 3); to the Sender table: rows 1 to 2 "
                                        "(lines 2 to 3).\r\nThey are not saved until Save.\r\n"
                                        "filters.sieve (Sieve script): 3 rules converted, 1 not converted\r\n"));
    EXPECT_THAT(result_.text, HasSubstr("  line 5: not converted: header :contains \"to\" \"x\""));
}

TEST_F(ImportWindowTest, AnUnknownOrMissingFileImportsNothing) {
    form_.FormCreate();
    WriteFile("notes.txt", "nothing to see");
    Import("notes.txt");
    EXPECT_THAT(result_.text, HasSubstr("notes.txt is not Thunderbird filters"));
    Import("");
    EXPECT_THAT(result_.text, HasSubstr("Name the file to import"));
    EXPECT_TRUE(w_.application.errors.empty());
    Import("missing.dat");
    // An unreadable file is an application error, unlike the two cases above, which are told in
    // the result text. The count is asserted because the next line indexes the list.
    ASSERT_EQ(w_.application.errors.size(), 1u);
    EXPECT_THAT(w_.application.errors[0], HasSubstr("missing.dat"));
    // The one row is the empty row of an empty table, so a failed import adds nothing.
    EXPECT_EQ(w_.gridAsunto.Rows().size(), 1u);
}

TEST_F(ImportWindowTest, TellsTheFormatByContentAndLeavesOutRulesTheTablesHold) {
    WriteFile("sender.rls", RuleFile({Fields({"4", "boss", "4", "work.example", "0", "", "-100"})}));
    form_.FormCreate();
    // The name has no extension, so the format must come from the content. It yields four rules:
    // casino, boss and friend twice. The Sender table already holds boss, and the second friend
    // repeats the first, hence 2 converted and 2 duplicates.
    WriteFile("p2",
              "# prefs\nrequired_score 10\nheader R1 Subject =~ /casino/i\nscore R1 5\n"
              "whitelist_from boss@work.example friend@home.example friend@home.example\n");
    Import("p2");
    EXPECT_EQ(w_.gridAsunto.Rows(), (Rows{{"Contains", "casino", "N", "100"}}));
    EXPECT_EQ(w_.gridSender.Rows(), (Rows{{"Equals", "boss", "Equals", "work.example", "N", "-100"},
                                          {"Equals", "friend", "Equals", "home.example", "N", "-100"}}));
    EXPECT_THAT(result_.text, HasSubstr("p2 (SpamAssassin user_prefs): 2 rules converted, 2 duplicates left out"));
    EXPECT_THAT(result_.text, HasSubstr("Note: the allow rule (negative points) cannot save a message"));
    // Now the tables hold all four, so the counts become 0 and 4. The note on allow rules goes
    // too, as this run adds no rule with negative points.
    Import("p2");
    EXPECT_EQ(w_.gridSender.Rows().size(), 2u) << "a second import adds nothing";
    EXPECT_THAT(result_.text, HasSubstr("0 rules converted, 4 duplicates left out"));
    EXPECT_THAT(result_.text, Not(HasSubstr("allow rule")));
}

}  // namespace
}  // namespace tarvisk::editor::testing
