// The check of rule files on the saving mistakes behind most broken files, and the cap on repeated
// reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "reports/RuleCheck.h"
#include "rules/RuleFormat.h"
#include "tests/support/TempFolder.h"

namespace tarvisk::reports {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// A std::string rather than a view, so that the cases can join it to literals with +.
const std::string kHeader(RulesFileHeader);
const std::string kSep(FieldSeparator);

// Ends each line with CR LF, the last one included, so cases built with it have sound line ends
// and show only the mistake in their text.
std::string Crlf(const std::vector<std::string>& lines) {
    std::string file;
    for (const std::string& line : lines) {
        file += line + "\r\n";
    }
    return file;
}

// Each finding as its line and kind, in report order.
std::vector<std::pair<size_t, FindingKind>> Kinds(const FileCheck& check) {
    std::vector<std::pair<size_t, FindingKind>> kinds;
    for (const Finding& finding : check.findings) {
        kinds.emplace_back(finding.line, finding.kind);
    }
    return kinds;
}

TEST(RuleCheck, NamesTheSavingMistakeBehindABrokenFile) {
    const std::string rule = FormatSubjectLine(1, "cheap", false, "20");
    const std::string other = FormatSubjectLine(1, "free", false, "5");
    using K = FindingKind;
    struct Case {
        const char* name;
        // Selects the subject or the sender line format; the same bytes would be judged
        // differently under the other.
        RuleFile file;
        // The file's exact bytes, line ends and any byte-order mark included, as no file is
        // written for these cases.
        std::string bytes;
        std::vector<std::pair<size_t, FindingKind>> findings;
        // Text that the first finding must contain; it goes unused when no finding is expected.
        const char* firstSays;
    } cases[] = {
        {"CR-only line ends",
         RuleFile::Subject,
         kHeader + "\r" + rule + "\r" + other + "\r",
         {{1, K::File}, {1, K::Header}},
         "line ends are CR alone"},
        {"one lone CR",
         RuleFile::Subject,
         kHeader + "\r\n" + rule + "\r" + other + "\r\n",
         {{2, K::File}, {2, K::Ignored}},
         "1 CR that no LF follows"},
        {"a last CR alone is harmless", RuleFile::Subject, kHeader + "\r\n" + rule + "\r", {}, ""},
        {"UTF-8 byte-order mark",
         RuleFile::Subject,
         "\xEF\xBB\xBF" + Crlf({kHeader, rule}),
         {{1, K::Encoding}, {1, K::Header}},
         "UTF-8 byte-order mark (EF BB BF) before the header"},
        {"UTF-16 byte-order mark",
         RuleFile::Sender,
         "\xFF\xFE" + kHeader.substr(0, 4),
         {{1, K::Encoding}, {1, K::Header}},
         "UTF-16 (little-endian) byte-order mark"},
        {"UTF-8 in the header",
         RuleFile::Subject,
         Crlf({"# Quorvantis Anti\xE2\x80\x93Spam plug-in for The Bat! [File format v0.01.00]", rule}),
         {{1, K::Encoding}, {1, K::Header}},
         "holds UTF-8 text: \"\x96\" is written as the bytes E2 80 93"},
        {"UTF-8 pattern",
         RuleFile::Subject,
         Crlf({kHeader, FormatSubjectLine(1, "caf\xC3\xA9", false, "5")}),
         {{2, K::Encoding}},
         "holds UTF-8 text: \"\xE9\" is written as the bytes C3 A9"},
        {"Windows-1252 pattern",
         RuleFile::Subject,
         Crlf({kHeader, FormatSubjectLine(1, "caf\xE9", false, "5")}),
         {},
         ""},
        {"Windows-1252 beside a UTF-8 look-alike",
         RuleFile::Subject,
         Crlf({kHeader, FormatSubjectLine(1, "\xC3\xA9t\xE9", false, "5")}),
         {},
         ""},
        {"case flag Y",
         RuleFile::Subject,
         Crlf({kHeader, "1" + kSep + "x" + kSep + "Y" + kSep + "5"}),
         {{2, K::CaseFlag}},
         "case flag \"Y\" is read as 0 (any case)"},
        {"empty sender case flag",
         RuleFile::Sender,
         Crlf({kHeader, "0" + kSep + kSep + "4" + kSep + "x.com" + kSep + kSep + kSep + "5"}),
         {{2, K::CaseFlag}},
         "case flag \"\""},
        {"user pattern with @",
         RuleFile::Sender,
         Crlf({kHeader, FormatSenderLine(4, "bob@example.com", 0, "", false, "100"),
               FormatSenderLine(0, "", 1, "a@b", false, "5"), FormatSenderLine(0, "x@y", 0, "", false, "5")}),
         {{2, K::UserAt}, {4, K::PatternIgnored}},
         "user pattern \"bob@example.com\" holds \"@\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileCheck check = CheckRuleBytes(c.file, c.bytes);
        // Compares number, order and content, so an additional finding fails the case just as a
        // lost one does.
        EXPECT_THAT(Kinds(check), ElementsAreArray(c.findings));
        // The expectation above does not stop the test, so the list may be empty here and must be
        // tested before its first element is read.
        if (!check.findings.empty()) {
            EXPECT_THAT(check.findings[0].problem, HasSubstr(c.firstSays));
        }
    }
}

// One CR follows the header and one the rule, hence "2 of them". With no LF in the file nothing
// ends a line, so the count is 1 and the rule is swallowed by the header line.
TEST(RuleCheck, CrOnlyFileSaysItReadsAsOneLine) {
    const FileCheck check =
        CheckRuleBytes(RuleFile::Subject, kHeader + "\r" + FormatSubjectLine(1, "x", false, "5") + "\r");
    EXPECT_EQ(check.lines, 1u);
    ASSERT_EQ(check.findings.size(), 2u);
    EXPECT_THAT(check.findings[0].problem, HasSubstr("line ends are CR alone (2 of them)"));
    EXPECT_THAT(check.findings[0].problem, HasSubstr("reads the whole file as one line"));
}

// The cap applies to each kind separately, and what it leaves out is still counted in the total.
TEST(RuleCheck, RepeatedReportsStopAfterTwentyWithACount) {
    std::vector<std::string> lines{kHeader};
    // These 300 lines take numbers 2 to 301, after the header, and all fail in the same way.
    for (int i = 0; i < 300; ++i) {
        lines.push_back("garbage " + std::to_string(i));
    }
    lines.push_back(FormatSubjectLine(1, "x", false, "0"));
    const FileCheck check = CheckRuleLines(RuleFile::Subject, lines);
    ASSERT_EQ(check.findings.size(), kShownPerKind + 2);
    EXPECT_EQ(check.findings[0].line, 2u);
    EXPECT_EQ(check.findings[kShownPerKind - 1].line, kShownPerKind + 1);
    EXPECT_EQ(check.findings[kShownPerKind].line, 302u) << "another kind is still listed";
    EXPECT_EQ(check.findings.back().problem, "... and 280 more like line 2, not listed");
    EXPECT_EQ(check.Problems(), 301u);
    EXPECT_THAT(FormatCheck({check}), HasSubstr("\n301 problems\n"));
}

TEST(RuleCheck, TellsAFolderFromAMissingFile) {
    tarvisk::testing::TempFolder folder;
    // The trailing slash lets the file name be appended directly, as the next line does.
    const std::string dir = folder.Path().string() + "/";
    // A directory takes the sender file's name while nothing is created for the subject file, so
    // one folder provides both situations.
    std::filesystem::create_directory(dir + "sender.rls");
    const FileCheck missing = CheckRuleFile(RuleFile::Subject, dir);
    const FileCheck isFolder = CheckRuleFile(RuleFile::Sender, dir);
    ASSERT_EQ(missing.findings.size(), 1u);
    ASSERT_EQ(isFolder.findings.size(), 1u);
    EXPECT_THAT(missing.findings[0].problem, HasSubstr("missing"));
    EXPECT_THAT(isFolder.findings[0].problem, HasSubstr("a folder, not a file"));
}

}  // namespace
}  // namespace tarvisk::reports
