// The importers on hand-written files of each format, written from the formats' documentation:
// every rule made, and every line that is not converted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "toolbox/Import.h"
#include "toolbox/RuleWords.h"

namespace tarvisk::toolbox {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Runs the mail filter importers on fixture files and on short scripts written inline, and
// compares everything they return with what is expected. The helpers flatten an ImportResult into
// plain lists: rules become a sentence with their points, and refused input becomes line numbers.
// The tests match these lists with ElementsAre, so a missing, extra or reordered entry fails. A
// fixture passes through format detection before it is converted, while the inline scripts go
// straight to ImportRules.
const std::string kFixtures = TARVISK_TOOLBOX_FIXTURES;

// The text comes from SubjectRuleInWords, the points are appended after a colon, and the
// importer's order is kept. A change to that function's wording therefore breaks the expectations
// here even when the import itself is unchanged.
std::vector<std::string> SubjectRules(const ImportResult& result) {
    std::vector<std::string> rules;
    for (const TSubjectFormat& rule : result.subjectRules) {
        rules.push_back(SubjectRuleInWords(rule) + ": " + std::to_string(rule.Points));
    }
    return rules;
}

std::vector<std::string> SenderRules(const ImportResult& result) {
    std::vector<std::string> rules;
    for (const TSenderFormat& rule : result.senderRules) {
        rules.push_back(SenderRuleInWords(rule) + ": " + std::to_string(rule.Points));
    }
    return rules;
}

std::vector<size_t> NotConvertedLines(const ImportResult& result) {
    std::vector<size_t> lines;
    for (const ImportNote& note : result.notes) {
        if (!note.converted) {
            lines.push_back(note.line);
        }
    }
    return lines;
}

ImportResult ImportFixture(const std::string& name, ImportFormat expected) {
    const std::string text = tarvisk::testing::ReadWholeFile(kFixtures + "/" + name);
    // A failed expectation does not end the function, and the import below uses the expected
    // format rather than the detected one. A detection mistake is thus reported without upsetting
    // the rule checks that follow.
    EXPECT_EQ(DetectImportFormat(name, text), expected);
    return ImportRules(expected, text);
}

TEST(Import, ThunderbirdFilters) {
    const ImportResult result = ImportFixture("msgFilterRules.dat", ImportFormat::Thunderbird);
    EXPECT_THAT(SubjectRules(result),
                ElementsAre("Contains \"viagra\", any case: 100", "StartsWith \"[SPAM]\", any case: 100",
                            "IsBlank: 100", "EndsWith \"offer, today\", any case: 100"));
    // "No Condition" leaves that half of the address open, so a rule with only a domain condition
    // covers every user there. Negative points count in the sender's favour.
    EXPECT_THAT(SenderRules(result),
                ElementsAre("user Equals \"pills\", domain Equals \"pharma.example\", any case: 100",
                            "user No Condition, domain Equals \"spam.example\", any case: 100",
                            "user No Condition, domain Contains \"bulk\", any case: 100",
                            "user Equals \"anna\", domain Equals \"friends.example\", any case: -100"));
    // doesn't contain, body and X-Mailer; AND; a folder not for junk; disabled; a name; Ω.
    EXPECT_THAT(NotConvertedLines(result), ElementsAre(21, 21, 21, 26, 32, 38, 43, 43));
    // The totals agree with the lists above: 4 subject and 4 sender rules make 8 converted, and
    // the 8 line numbers, repeats included, make 8 not converted.
    const std::string summary = ImportSummary("msgFilterRules.dat", ImportFormat::Thunderbird, result);
    EXPECT_THAT(summary, HasSubstr("msgFilterRules.dat (Thunderbird filters): 8 rules converted, 8 not converted\r\n"));
    EXPECT_THAT(summary, HasSubstr("line 26: not converted: filter \"Cheap and from afar\": 2 conditions joined by "
                                   "AND"));
    // Including the line end in the expected text proves that nothing follows the reason.
    EXPECT_THAT(summary, HasSubstr("line 38: not converted: filter \"Old\": disabled\r\n"));
}

TEST(Import, SpamAssassinUserPrefs) {
    const ImportResult result = ImportFixture("user_prefs", ImportFormat::SpamAssassin);
    // Header scores are multiplied by 20, because 5 points there equal 100 here: 3.5 gives 70 and
    // 1 gives 20. The sender rules below carry a flat 100 or -100 instead.
    EXPECT_THAT(SubjectRules(result),
                ElementsAre("Contains \"viagra\", any case: 70", "ContainsWord \"free\", any case: 40",
                            "StartsWith \"[SPAM]\", case matters: 20"));
    EXPECT_THAT(SenderRules(result),
                ElementsAre("user Equals \"joe\", domain Equals \"spam.example\", any case: 100",
                            "user No Condition, domain Equals \"bulk.example\", any case: 100",
                            "user No Condition, domain EndsWith \".ads.example\", any case: 100",
                            "user No Condition, domain EndsWith \".tracker.example\", any case: 100",
                            "user Equals \"boss\", domain Equals \"work.example\", any case: -100",
                            "user No Condition, domain Equals \"friends.example\", any case: -100"));
    // required_score; joe@* and *spam*@x.example; a regular expression; a From header.
    EXPECT_THAT(NotConvertedLines(result), ElementsAre(2, 8, 8, 15, 17));
    const std::string summary = ImportSummary("user_prefs", ImportFormat::SpamAssassin, result);
    EXPECT_THAT(summary, HasSubstr("SpamAssassin's score 3.5 x 20 = 70 points"));
    EXPECT_THAT(summary, HasSubstr("header LOCAL_TAG: SpamAssassin's score 1 x 20 = 20 points (5 SpamAssassin points "
                                   "make 100 here); it had no score line"));
}

TEST(Import, SieveScript) {
    const ImportResult result = ImportFixture("spam.sieve", ImportFormat::Sieve);
    EXPECT_THAT(SubjectRules(result),
                ElementsAre("Contains \"viagra\", any case: 100", "Contains \"cialis\", any case: 100",
                            "StartsWith \"[SPAM]\", any case: 100", "Equals \"URGENT\", case matters: 100"));
    EXPECT_THAT(SenderRules(result),
                ElementsAre("user No Condition, domain Equals \"spam.example\", any case: 100",
                            "user Equals \"pills\", domain Equals \"pharma.example\", any case: 100",
                            "user Contains \"noreply\", domain No Condition, any case: 100",
                            "user Equals \"bob\", domain Equals \"bulk.example\", any case: 100",
                            "user No Condition, domain EndsWith \".ads.example\", any case: 100"));
    // The "to" header; a "?" in a glob; a folder not for junk; not.
    EXPECT_THAT(NotConvertedLines(result), ElementsAre(20, 21, 22, 23));
}

TEST(Import, UnreadableSieveIsReportedNotGuessed) {
    const ImportResult result = ImportRules(ImportFormat::Sieve, "if header :contains \"subject\" \"a\" { discard;\n");
    EXPECT_TRUE(result.subjectRules.empty());
    EXPECT_THAT(NotConvertedLines(result), ElementsAre(2));
}

TEST(Import, PatternsThatNoRuleLineCanHoldAreReported) {
    const ImportResult sieve =
        ImportRules(ImportFormat::Sieve,
                    "if header :contains \"subject\" [\"two\nlines\", \"\xE2\x80\x9E\xC3\x85\x03\"] { discard; }");
    EXPECT_TRUE(sieve.subjectRules.empty()) << "a line end and the field separator";
    EXPECT_THAT(NotConvertedLines(sieve), ElementsAre(1, 1));
    EXPECT_THAT(sieve.notes[0].text, HasSubstr("cannot hold (a line end, the field separator"));
}

TEST(Import, FormatFromTheNameOrElseTheContent) {
    // Empty content in these first three calls means that the name alone must decide, even behind
    // a folder path with either kind of slash.
    EXPECT_EQ(DetectImportFormat("C:\\Profiles\\x\\msgFilterRules.dat", ""), ImportFormat::Thunderbird);
    EXPECT_EQ(DetectImportFormat("/home/u/.spamassassin/user_prefs", ""), ImportFormat::SpamAssassin);
    EXPECT_EQ(DetectImportFormat("filters.sieve", ""), ImportFormat::Sieve);
    // The .txt names from here on settle nothing, so the content has to decide.
    EXPECT_EQ(DetectImportFormat("export.txt", "name=\"x\"\ncondition=\"OR (subject,contains,a)\""),
              ImportFormat::Thunderbird);
    EXPECT_EQ(DetectImportFormat("prefs.txt", "whitelist_from a@b.example"), ImportFormat::SpamAssassin);
    EXPECT_EQ(DetectImportFormat("rules.txt", "require \"fileinto\";"), ImportFormat::Sieve);
    // When neither name nor content is recognised, the answer is empty rather than a default
    // format.
    EXPECT_EQ(DetectImportFormat("notes.txt", "nothing here"), std::nullopt);
}

}  // namespace
}  // namespace tarvisk::toolbox
