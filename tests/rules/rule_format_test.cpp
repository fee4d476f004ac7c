/*
 * Pins down the text format of rule lines: the separator and header bytes, what the subject and
 * sender parsers accept, what the writers produce, and the mapping between condition numbers and
 * names. The parsers are strict about the number of fields and about numbers, but lenient about
 * case flags and unknown condition numbers. Expected bytes are spelled out in places instead of
 * being built from the shared constants, so a change to a constant cannot go unnoticed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/RuleFiles.h"
#include "rules/RuleFormat.h"

namespace tarvisk {
namespace {

using testing::Fields;

TEST(RuleFormat, ConstantsAreTheFormatsBytes) {
    EXPECT_EQ(FieldSeparator, std::string_view("\x84\xC5\x03", 3));
    // Files are matched against this text exactly, so a change to it would make existing files
    // fail the header check.
    EXPECT_EQ(RulesFileHeader.size(), 66u);
    EXPECT_EQ(RulesFileHeader, "# Quorvantis Anti-Spam plug-in for The Bat! [File format v0.01.00]");
}

TEST(RuleFormat, IsAllDigits) {
    // Empty text passes, which suits the reserved sender field; condition and points fields must
    // therefore reject emptiness separately.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123456789"));
    // "/" and ":" are the ASCII neighbours of "0" and "9" and catch a range that is off by one.
    // "\xB9" is a byte above 127, negative where char is signed, and the zero byte needs an
    // explicit length to be part of the view.
    for (std::string_view text :
         {std::string_view("1 "), std::string_view("-1"), std::string_view("+1"), std::string_view("1a"),
          std::string_view("\xB9"), std::string_view("1\0", 2), std::string_view("/"), std::string_view(":")}) {
        EXPECT_FALSE(IsAllDigits(text)) << text;
    }
}

struct SubjectCase {
    const char* name;
    std::string line;
    std::optional<TSubjectFormat> rule;  // nullopt: rejected
};

// Only the exact text "1" turns the case flag on; "01", " 1" and "Y" all read as off without
// rejecting the line. Numbers allow leading zeros but no blanks or plus sign, and only points may
// be negative. Conditions outside the known table, such as 0 and 9, still parse, so code that uses
// a parsed rule must cope with them.
TEST(RuleFormat, ParseSubjectLine) {
    // The first row writes the separator as raw bytes, independent of the helper that joins the
    // other rows. The literals break after \x03 because a following hex digit such as "a" or "1"
    // would become part of the escape.
    const SubjectCase cases[] = {
        {"example bytes",
         "1\x84\xC5\x03"
         "abc\x84\xC5\x03"
         "1\x84\xC5\x03"
         "15",
         TSubjectFormat{1, "abc", true, 15}},
        {"empty pattern", Fields({"6", "", "0", "3"}), TSubjectFormat{6, "", false, 3}},
        {"leading zeros", Fields({"007", "x", "1", "007"}), TSubjectFormat{7, "x", true, 7}},
        {"largest value", Fields({"2147483647", "x", "1", "2147483647"}),
         TSubjectFormat{2147483647, "x", true, 2147483647}},
        {"condition outside table", Fields({"0", "x", "1", "5"}), TSubjectFormat{0, "x", true, 5}},
        {"condition 9", Fields({"9", "x", "1", "5"}), TSubjectFormat{9, "x", true, 5}},
        {"case flag 0", Fields({"1", "x", "0", "5"}), TSubjectFormat{1, "x", false, 5}},
        {"case flag empty", Fields({"1", "x", "", "5"}), TSubjectFormat{1, "x", false, 5}},
        {"case flag Y", Fields({"1", "x", "Y", "5"}), TSubjectFormat{1, "x", false, 5}},
        {"case flag 01", Fields({"1", "x", "01", "5"}), TSubjectFormat{1, "x", false, 5}},
        {"case flag blank 1", Fields({"1", "x", " 1", "5"}), TSubjectFormat{1, "x", false, 5}},
        {"pattern with any bytes", Fields({"1", std::string("a\0\x1A\xFF\r b", 7), "1", "5"}),
         TSubjectFormat{1, std::string("a\0\x1A\xFF\r b", 7), true, 5}},
        {"negative points", Fields({"1", "x", "1", "-50"}), TSubjectFormat{1, "x", true, -50}},
        {"minus zero", Fields({"1", "x", "1", "-0"}), TSubjectFormat{1, "x", true, 0}},
        {"most negative", Fields({"1", "x", "1", "-2147483647"}), TSubjectFormat{1, "x", true, -2147483647}},
        {"empty line", "", std::nullopt},
        {"no separator", "1abc115", std::nullopt},
        {"two separators", Fields({"1", "abc", "15"}), std::nullopt},
        {"four separators", Fields({"1", "a", "b", "1", "15"}), std::nullopt},
        {"empty condition", Fields({"", "x", "1", "5"}), std::nullopt},
        {"empty points", Fields({"1", "x", "1", ""}), std::nullopt},
        {"condition too large", Fields({"2147483648", "x", "1", "5"}), std::nullopt},
        {"points too large", Fields({"1", "x", "1", "2147483648"}), std::nullopt},
        {"points far too large", Fields({"1", "x", "1", "99999999999999999999"}), std::nullopt},
        {"negative too large", Fields({"1", "x", "1", "-2147483648"}), std::nullopt},
        {"plus sign", Fields({"1", "x", "1", "+5"}), std::nullopt},
        {"lone minus", Fields({"1", "x", "1", "-"}), std::nullopt},
        {"double minus", Fields({"1", "x", "1", "--5"}), std::nullopt},
        {"minus after digits", Fields({"1", "x", "1", "5-"}), std::nullopt},
        {"minus then blank", Fields({"1", "x", "1", "- 5"}), std::nullopt},
        {"negative condition", Fields({"-1", "x", "1", "5"}), std::nullopt},
        {"blank before points", Fields({"1", "x", "1", " 5"}), std::nullopt},
        {"blank after points", Fields({"1", "x", "1", "5 "}), std::nullopt},
        {"blank in condition", Fields({"1 ", "x", "1", "5"}), std::nullopt},
        {"editor's empty row", Fields({"7", "", "0", ""}), std::nullopt},
    };
    for (const SubjectCase& c : cases) {
        // Starts from values that differ from the expected rules, so a field that the parser
        // forgets to set shows up. An example is the flag, which must be cleared from true when
        // the line does not say "1".
        TSubjectFormat rule{99, "stale", true, 99};
        const bool accepted = ParseSubjectLine(c.line, rule);
        EXPECT_EQ(accepted, c.rule.has_value()) << c.name;
        // The check above does not stop the test, so both conditions are needed before the
        // optional is read. What a rejected line leaves in the rule is not checked.
        if (accepted && c.rule) {
            EXPECT_EQ(rule, *c.rule) << c.name;
        }
    }
}

struct SenderCase {
    const char* name;
    std::string line;
    // As for subject lines, nullopt means the parser must reject the line.
    std::optional<TSenderFormat> rule;
};

// Seven fields in order: user condition, user pattern, domain condition, domain pattern, case
// flag, reserved, points. The reserved field must be empty or digits, but its value is dropped:
// even 23 digits, too large for any integer type here, parse to the same rule as an empty field.
TEST(RuleFormat, ParseSenderLine) {
    // Shared by the rows that differ only in the reserved field, which shows that its content does
    // not reach the rule.
    const TSenderFormat example{0, "", 9, "abc", false, 50};
    const SenderCase cases[] = {
        {"example bytes",
         "0\x84\xC5\x03\x84\xC5\x03"
         "9\x84\xC5\x03"
         "abc\x84\xC5\x03"
         "0\x84\xC5\x03\x84\xC5\x03"
         "50",
         example},
        {"reserved 0", Fields({"0", "", "9", "abc", "0", "0", "50"}), example},
        {"reserved 123", Fields({"0", "", "9", "abc", "0", "123", "50"}), example},
        {"reserved very long", Fields({"0", "", "9", "abc", "0", "99999999999999999999999", "50"}), example},
        {"case flag 1", Fields({"1", "u", "4", "d", "1", "", "5"}), TSenderFormat{1, "u", 4, "d", true, 5}},
        {"case flag Y", Fields({"1", "u", "4", "d", "Y", "", "5"}), TSenderFormat{1, "u", 4, "d", false, 5}},
        {"case flag empty", Fields({"1", "u", "4", "d", "", "", "5"}), TSenderFormat{1, "u", 4, "d", false, 5}},
        {"condition 16", Fields({"16", "u", "16", "d", "0", "", "5"}), TSenderFormat{16, "u", 16, "d", false, 5}},
        {"negative points", Fields({"0", "", "0", "", "0", "", "-20"}), TSenderFormat{0, "", 0, "", false, -20}},
        {"reserved letter", Fields({"0", "", "9", "abc", "0", "a", "50"}), std::nullopt},
        {"reserved blank", Fields({"0", "", "9", "abc", "0", " ", "50"}), std::nullopt},
        {"reserved minus", Fields({"0", "", "9", "abc", "0", "-1", "50"}), std::nullopt},
        {"five separators", Fields({"0", "", "9", "abc", "0", "50"}), std::nullopt},
        {"seven separators", Fields({"0", "", "9", "abc", "0", "", "", "50"}), std::nullopt},
        {"empty user condition", Fields({"", "", "9", "abc", "0", "", "50"}), std::nullopt},
        {"empty domain condition", Fields({"0", "", "", "abc", "0", "", "50"}), std::nullopt},
        {"domain condition too large", Fields({"0", "", "2147483648", "abc", "0", "", "50"}), std::nullopt},
        {"empty points", Fields({"0", "", "9", "abc", "0", "", ""}), std::nullopt},
        {"plus points", Fields({"0", "", "9", "abc", "0", "", "+50"}), std::nullopt},
        {"editor's empty row", Fields({"15", "", "15", "", "0", "", ""}), std::nullopt},
        {"empty line", "", std::nullopt},
    };
    for (const SenderCase& c : cases) {
        // The flag starts as true and both patterns hold text, so rows with flag 0 or empty
        // patterns prove that these are really overwritten.
        TSenderFormat rule{99, "stale", 99, "stale", true, 99};
        const bool accepted = ParseSenderLine(c.line, rule);
        EXPECT_EQ(accepted, c.rule.has_value()) << c.name;
        if (accepted && c.rule) {
            EXPECT_EQ(rule, *c.rule) << c.name;
        }
    }
}

// Tests the writers twice: against literal bytes, and by parsing their output back to the same
// values. Points go in as text and come out as a number, so the writer can also be given text that
// is not valid points.
TEST(RuleFormat, WriterOutputReadsBack) {
    const std::string subject = FormatSubjectLine(1, "abc", true, "15");
    EXPECT_EQ(subject,
              "1\x84\xC5\x03"
              "abc\x84\xC5\x03"
              "1\x84\xC5\x03"
              "15");
    // The writer takes no reserved value and leaves that field empty, which gives the two adjacent
    // separators before the points.
    const std::string sender = FormatSenderLine(0, "", 9, "abc", false, "50");
    EXPECT_EQ(sender,
              "0\x84\xC5\x03\x84\xC5\x03"
              "9\x84\xC5\x03"
              "abc\x84\xC5\x03"
              "0\x84\xC5\x03\x84\xC5\x03"
              "50");

    TSubjectFormat s;
    // Uses a pattern with a blank, a cleared flag and negative points, none of which the literal
    // check above covers.
    ASSERT_TRUE(ParseSubjectLine(FormatSubjectLine(5, "x y", false, "-50"), s));
    EXPECT_EQ(s, (TSubjectFormat{5, "x y", false, -50}));
    TSenderFormat r;
    // Fills both patterns with different text and conditions, so swapped user and domain fields
    // would be noticed.
    ASSERT_TRUE(ParseSenderLine(FormatSenderLine(12, "u", 3, "d", true, "10000"), r));
    EXPECT_EQ(r, (TSenderFormat{12, "u", 3, "d", true, 10000}));
    // A pattern that holds the separator yields a line the readers reject.
    EXPECT_FALSE(ParseSubjectLine(FormatSubjectLine(1, std::string("a") + std::string(FieldSeparator), true, "1"), s));
}

// Subject conditions are numbered from 1 and sender conditions from 0, and the same name can have
// different numbers: "Equals" is 3 here and 4 for senders. The two sets of functions cannot stand
// in for each other.
TEST(RuleFormat, SubjectConditionNames) {
    const char* names[] = {"Contains", "ContainsWord", "Equals", "StartsWith", "EndsWith", "IsBlank", "IsUpperCase"};
    for (int32_t number = 1; number <= 7; ++number) {
        std::string name = "unchanged";
        SubjectConditionName(number, name);
        // The array starts at 0 and the numbers at 1, hence the shift: number 3 is names[2],
        // "Equals".
        EXPECT_EQ(name, names[number - 1]);
        EXPECT_EQ(SubjectConditionNumber(name), number);
    }
    // An unknown number leaves the caller's string as it was, so callers must set it to something
    // sensible beforehand. The values lie just outside 1 to 7 on both sides, plus one extreme.
    for (int32_t number : {0, 8, -1, 2147483647}) {
        std::string name = "unchanged";
        SubjectConditionName(number, name);
        EXPECT_EQ(name, "unchanged") << number;
    }
    for (std::string_view name : {"", "contains", "CONTAINS", "Contains ", "No Condition", "notContains"}) {
        // A name that is not found gives the last number, 7, the same as a real "IsUpperCase". The
        // result alone cannot tell the two apart, and names must match exactly in case and blanks.
        // "No Condition" exists for senders only.
        EXPECT_EQ(SubjectConditionNumber(name), 7) << name;
    }
}

TEST(RuleFormat, SenderConditionNames) {
    const char* names[] = {"No Condition",     "Contains",        "ContainsWord", "notContains",
                           "Equals",           "notEquals",       "StartsWith",   "notStartsWith",
                           "StartsWithNumber", "EndsWith",        "notEndsWith",  "IsBlank",
                           "IsNotBlank",       "IsMostlyNumbers", "IsNumeric",    "IsUpperCase"};
    // Here the number is the array index itself, as 0 is a real condition, "No Condition".
    for (int32_t number = 0; number <= 15; ++number) {
        std::string name = "unchanged";
        SenderConditionName(number, name);
        EXPECT_EQ(name, names[number]);
        EXPECT_EQ(SenderConditionNumber(name), number);
    }
    // The neighbours of the valid range 0 to 15; as with subjects, the string must stay untouched.
    for (int32_t number : {16, -1}) {
        std::string name = "unchanged";
        SenderConditionName(number, name);
        EXPECT_EQ(name, "unchanged") << number;
    }
    for (std::string_view name : {"", "no condition", "Nocondition", "NotContains", "x"}) {
        // Unknown names again give the last number, which is 15 in this table. A misspelt "no
        // condition" therefore becomes "IsUpperCase" and not 0.
        EXPECT_EQ(SenderConditionNumber(name), 15) << name;
    }
}

}  // namespace
}  // namespace tarvisk
