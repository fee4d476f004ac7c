/*
 * Holds the sender and subject conditions to one table of texts, patterns and expected answers.
 * Evaluate is the way in for the table: it upper-cases the text, asks the sender condition, has
 * the subject condition of the same name agree, and returns the rule's points or zero. The table
 * test runs each row again with negative points and, where case is ignored and a pattern is used,
 * with the case of either side swapped. The other tests check UpperCase and IsWordBoundary byte by
 * byte, then compare what the condition tables claim about patterns with what the evaluators
 * answer. The tests share only constant data, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "rules/RuleFormat.h"
#include "scoring/uFunciones.h"

namespace tarvisk {
namespace {

// Must not be zero, or a condition that holds would look like one that does not. Being other than
// 1, it also tells the points apart from a bare true.
constexpr int32_t kPoints = 7;

// A row's answer as the real tables give it: the sender table's (all fifteen), as the points of a
// rule of that condition, and where a subject condition has the same name, the subject table's,
// which must agree and hand back the rule's points unchanged.
int32_t Evaluate(int32_t condition,
                 bool caseMatters,
                 std::string_view text,
                 std::string_view pattern,
                 int32_t points = kPoints) {
    // The evaluators take the text and its upper-cased form side by side, so the two must always
    // come from the same string.
    const std::string upper = UpperCase(text);
    const int32_t value = SenderConditionHolds(condition, caseMatters, text, upper, pattern) ? points : 0;
    std::string name;
    SenderConditionName(condition, name);
    // The two tables are joined by name, and the subject evaluator is given its own table's
    // number. A sender condition with no namesake among the subject ones is checked on the sender
    // side only.
    for (const ConditionInfo& info : kSubjectConditions) {
        if (info.name == name) {
            // EXPECT rather than ASSERT, since a fatal assertion returns without a value and will
            // not compile in a function that returns one.
            EXPECT_EQ(SubjectConditionValue(info.number, caseMatters, text, upper, pattern, points), value)
                << "subject " << name;
        }
    }
    return value;
}

// Swaps the case of a to z and A to Z only.
std::string SwapAsciiCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // The second test must be an else, or a letter just raised to upper case would be lowered
        // again. Accented bytes lie outside both ranges and stay as they are, as the conditions do
        // not fold them either.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return out;
}

bool TakesPattern(int32_t condition) {
    for (const ConditionInfo& info : kSenderConditions) {
        if (info.number == condition) {
            return info.takesPattern;
        }
    }
    // An unknown number fails the test here, and false then makes the caller skip the swapped-case
    // checks for that row.
    ADD_FAILURE() << "no sender condition " << condition;
    return false;
}

enum Case { kIgnore, kMatters };

// One expected answer. The text and pattern are views of string literals, which outlive the table.
// Conditions that use no pattern are given an empty one.
struct Row {
    int32_t condition;
    Case caseFlag;
    std::string_view text;
    std::string_view pattern;
    bool holds;
};

// clang-format off
const Row kRows[] = {
    // Empty pattern, case either way.
    {kSenderContains, kIgnore, "abc", "", false},       {kSenderContains, kMatters, "abc", "", false},
    {kSenderContainsWord, kIgnore, "abc", "", false},   {kSenderStartsWith, kMatters, "abc", "", false},
    {kSenderNotStartsWith, kIgnore, "abc", "", false},  {kSenderNotEndsWith, kMatters, "abc", "", false},
    {kSenderNotContains, kIgnore, "abc", "", true},     {kSenderEndsWith, kMatters, "abc", "", true},
    {kSenderEquals, kIgnore, "", "", true},             {kSenderEquals, kIgnore, "a", "", false},
    {kSenderNotEquals, kMatters, "", "", false},        {kSenderNotEquals, kMatters, "a", "", true},
    // Empty text.
    {kSenderNotContains, kIgnore, "", "x", true},       {kSenderIsBlank, kIgnore, "", "", true},
    {kSenderIsNumeric, kIgnore, "", "", true},          {kSenderNotEquals, kIgnore, "", "x", true},
    {kSenderNotStartsWith, kIgnore, "", "x", true},     {kSenderNotEndsWith, kIgnore, "", "x", true},
    {kSenderEndsWith, kIgnore, "", "", true},           {kSenderEndsWith, kIgnore, "", "x", false},
    {kSenderContains, kIgnore, "", "x", false},         {kSenderContainsWord, kIgnore, "", "x", false},
    {kSenderStartsWith, kIgnore, "", "x", false},       {kSenderStartsWithNumber, kIgnore, "", "", false},
    {kSenderIsNotBlank, kIgnore, "", "", false},        {kSenderIsMostlyNumbers, kIgnore, "", "", false},
    {kSenderIsUpperCase, kIgnore, "", "", false},
    // Plain matches and misses.
    {kSenderContains, kIgnore, "Buy cheap Pills", "PILLS", true},
    {kSenderContains, kMatters, "Buy cheap Pills", "PILLS", false},
    {kSenderContains, kMatters, "Buy cheap Pills", "Pills", true},
    {kSenderEquals, kIgnore, "Offer", "oFFER", true},   {kSenderEquals, kMatters, "Offer", "offer", false},
    {kSenderNotEquals, kIgnore, "Offer", "offer", false},
    {kSenderStartsWith, kIgnore, "abc", "abc", true},   {kSenderStartsWith, kIgnore, "abc", "bc", false},
    {kSenderNotStartsWith, kIgnore, "ab", "abc", true}, {kSenderNotStartsWith, kIgnore, "abc", "ab", false},
    {kSenderEndsWith, kIgnore, "abc", "xabc", false},   {kSenderNotEndsWith, kIgnore, "abc", "xabc", true},
    {kSenderEndsWith, kIgnore, "abc", "BC", true},      {kSenderNotEndsWith, kIgnore, "abc", "bc", false},
    {kSenderStartsWithNumber, kIgnore, "9lives", "", true}, {kSenderStartsWithNumber, kIgnore, "x9", "", false},
    {kSenderIsBlank, kIgnore, " ", "", false},          {kSenderIsNotBlank, kIgnore, " ", "", true},
    // Accented letters keep their case, so ignoring case does not join them.
    {kSenderEquals, kIgnore, "caf\xE9", "CAF\xC9", false}, {kSenderEquals, kIgnore, "caf\xE9", "CAF\xE9", true},
    {kSenderContains, kIgnore, "\xE9t\xE9", "\xC9", false},
    // Whole words: edges, every delimiter kind, and what is not a delimiter.
    {kSenderContainsWord, kIgnore, "sale", "sale", true},
    {kSenderContainsWord, kIgnore, "sale now", "sale", true},
    {kSenderContainsWord, kIgnore, "big sale", "sale", true},
    {kSenderContainsWord, kIgnore, "wholesale now", "sale", false},
    {kSenderContainsWord, kIgnore, "sales now", "sale", false},
    {kSenderContainsWord, kIgnore, "sale1", "sale", false},
    {kSenderContainsWord, kIgnore, "resale sale", "sale", false},  // only the first occurrence counts
    {kSenderContainsWord, kIgnore, "x_sale-y", "sale", true},
    {kSenderContainsWord, kIgnore, "x.sale>", "sale", true},
    {kSenderContainsWord, kIgnore, "<sale.", "sale", true},
    {kSenderContainsWord, kIgnore, "x@sale", "sale", false},
    {kSenderContainsWord, kIgnore, "sale@x", "sale", false},
    {kSenderContainsWord, kIgnore, "\tsale", "sale", false},
    {kSenderContainsWord, kIgnore, "\xA1sale!", "sale", true},
    {kSenderContainsWord, kIgnore, "\xBFsale?", "sale", true},
    {kSenderContainsWord, kIgnore, "\xE9sale", "sale", false},
    // Counting digits.
    {kSenderIsMostlyNumbers, kIgnore, "12ab", "", false}, {kSenderIsMostlyNumbers, kIgnore, "12a", "", true},
    {kSenderIsMostlyNumbers, kIgnore, "1", "", true},     {kSenderIsMostlyNumbers, kIgnore, "123ab", "", true},
    {kSenderIsMostlyNumbers, kIgnore, "a", "", false},
    {kSenderIsNumeric, kIgnore, "0123", "", true},        {kSenderIsNumeric, kIgnore, "12 3", "", false},
    {kSenderIsNumeric, kIgnore, "-12", "", false},        {kSenderIsNumeric, kIgnore, "+1", "", false},
    // Upper case: letters a to z only.
    {kSenderIsUpperCase, kIgnore, "123!", "", true},      {kSenderIsUpperCase, kIgnore, "FREE", "", true},
    {kSenderIsUpperCase, kIgnore, "FREe", "", false},     {kSenderIsUpperCase, kIgnore, "CAF\xE9", "", true},
};
// clang-format on

TEST(Conditions, Table) {
    for (const Row& row : kRows) {
        // The rows name the flag instead of writing true or false, and it becomes the evaluators'
        // bool here.
        const bool caseMatters = row.caseFlag == kMatters;
        std::string name;
        SenderConditionName(row.condition, name);
        SCOPED_TRACE(name + " text \"" + std::string(row.text) + "\" pattern \"" + std::string(row.pattern) +
                     (caseMatters ? "\" case matters" : "\" case ignored"));
        EXPECT_EQ(Evaluate(row.condition, caseMatters, row.text, row.pattern), row.holds ? kPoints : 0);
        EXPECT_EQ(Evaluate(row.condition, caseMatters, row.text, row.pattern, -3), row.holds ? -3 : 0)
            << "the points come back unchanged, negative ones too";
        // Swapping is only fair where case is ignored and a pattern is compared. A condition such
        // as kSenderIsUpperCase judges the text's own case: "FREE" holds, but swapped to "free" it
        // would not.
        if (!caseMatters && TakesPattern(row.condition)) {
            // "Buy cheap Pills" becomes "bUY CHEAP pILLS" and must still contain "PILLS". The next
            // check swaps the pattern to "pills" instead and leaves the text alone.
            EXPECT_EQ(Evaluate(row.condition, false, SwapAsciiCase(row.text), row.pattern), row.holds ? kPoints : 0)
                << "text in the other case";
            EXPECT_EQ(Evaluate(row.condition, false, row.text, SwapAsciiCase(row.pattern)), row.holds ? kPoints : 0)
                << "pattern in the other case";
        }
    }
}

TEST(Conditions, LongPatternsIgnoreCaseToo) {
    // Text and pattern differ in case at each of the 300 letters, so a comparison that folded only
    // a first part would miss. The spaces around the run make it a whole word.
    const std::string pattern(300, 'q');
    const std::string text = "x " + std::string(300, 'Q') + " y";
    EXPECT_EQ(Evaluate(kSenderContainsWord, false, text, pattern), kPoints);
    // With case mattering there is no lower-case q in the text at all, so the same pair must miss.
    EXPECT_EQ(Evaluate(kSenderContains, true, text, pattern), 0);
}

TEST(Conditions, UpperCaseTouchesOnlyAToZ) {
    using namespace std::string_view_literals;
    // The neighbours of the letter ranges, the backtick and { beside a to z and @ and [ beside A
    // to Z, catch a bound that is off by one. The sv suffix keeps the zero byte inside the text,
    // and the x after it shows that the work does not stop there.
    EXPECT_EQ(UpperCase("az\xE9\xFF{`@[ AZ09\0x"sv), "AZ\xE9\xFF{`@[ AZ09\0X"sv);
    // Every byte value, and after each a run of a shifted by one, so that every byte is met both
    // in a full sixteen bytes and in the tail after them.
    for (size_t shift = 0; shift < 17; ++shift) {
        std::string text(shift, 'a');
        std::string expected(shift, 'A');
        // The counter is an int because a char could never reach 256, and the loop would not end.
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            text.push_back(c);
            expected.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
        }
        ASSERT_EQ(UpperCase(text), expected) << "shift " << shift;
    }
}

TEST(Conditions, WordBoundary) {
    // Positions count from 1, so in "ab" 2 is the letter b. Anything before 1 or past the length
    // is a boundary, which lets a word stand at either edge of the text without a special case.
    EXPECT_TRUE(IsWordBoundary("ab", 0));
    EXPECT_TRUE(IsWordBoundary("ab", -5));
    EXPECT_TRUE(IsWordBoundary("ab", 3));
    EXPECT_FALSE(IsWordBoundary("ab", 2));
    // Position 2 is the tab, which is not a delimiter although it is white space.
    EXPECT_FALSE(IsWordBoundary("a\tb", 2));
    EXPECT_TRUE(IsWordBoundary("", 1));
    for (char delimiter : WordDelimiters) {
        EXPECT_TRUE(IsWordBoundary(std::string(1, delimiter), 1)) << static_cast<int>(delimiter);
    }
    // The loop above shows that the listed delimiters are accepted; the total over all 256 byte
    // values shows that no others are. Adding or dropping a delimiter changes this number.
    int count = 0;
    for (int b = 0; b < 256; ++b) {
        count += IsWordBoundary(std::string(1, static_cast<char>(b)), 1) ? 1 : 0;
    }
    EXPECT_EQ(count, 27) << "nothing but the 27 delimiters";
}

// What the condition tables say beyond names, held to the evaluators that the kept walk's index and
// the learner rely on them for: a condition that never holds on an empty pattern does not, and one
// that holds has its upper-cased pattern at its place in the upper-cased text.
bool StandsAt(PatternPlace place, std::string_view text, std::string_view pattern) {
    switch (place) {
        case PatternPlace::None:
            // This place promises nothing about the pattern, so nothing can contradict it.
            return true;
        case PatternPlace::Anywhere:
            return text.find(pattern) != std::string_view::npos;
        case PatternPlace::AsWord:
            // Tries each occurrence, which is looser than the conditions: in "resale sale" they
            // look at the first occurrence only. That is enough here, as a hit must merely have
            // some place where the word stands. Stepping by one also finds occurrences that
            // overlap.
            for (size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, at + 1)) {
                // The find result counts from 0 and IsWordBoundary from 1, so at is already the
                // position before the match, and at + size + 1 is the one after it. In "x-ab.y"
                // the pattern "ab" is found at 2: position 2 is the hyphen and position 5 the full
                // stop, so it stands as a word.
                if (IsWordBoundary(text, static_cast<int64_t>(at)) &&
                    IsWordBoundary(text, static_cast<int64_t>(at + pattern.size() + 1))) {
                    return true;
                }
            }
            return false;
        case PatternPlace::AtStart:
            return text.starts_with(pattern);
        case PatternPlace::AtEnd:
            return text.ends_with(pattern);
        case PatternPlace::Whole:
            return text == pattern;
    }
    // A place that none of the cases names counts as not standing, so a condition that holds with
    // it fails the test.
    return false;
}

TEST(Conditions, TablesSayWhereAPatternMustStand) {
    const std::string_view texts[] = {"", "a", "ab", "AB", "a b", "ba", "x-ab.y", "b@a", "ab ab"};
    const std::string_view patterns[] = {"", "a", "A", "ab", "b", "a b"};
    for (const bool subject : {true, false}) {
        // The spans give both arrays one type, whatever their lengths, so a single loop can walk
        // either table.
        for (const ConditionInfo& info : subject ? std::span<const ConditionInfo>(kSubjectConditions)
                                                 : std::span<const ConditionInfo>(kSenderConditions)) {
            for (const std::string_view text : texts) {
                const std::string upper = UpperCase(text);
                for (const std::string_view pattern : patterns) {
                    for (const bool caseMatters : {false, true}) {
                        // The subject evaluator hands back points and the sender one a bool. As
                        // kPoints is not zero, comparing with zero brings both to the same yes or
                        // no.
                        const bool holds =
                            subject
                                ? SubjectConditionValue(info.number, caseMatters, text, upper, pattern, kPoints) != 0
                                : SenderConditionHolds(info.number, caseMatters, text, upper, pattern);
                        SCOPED_TRACE(std::string(info.name) + " \"" + std::string(pattern) + "\" on \"" +
                                     std::string(text) + "\"" + (caseMatters ? ", case matters" : ""));
                        // Checked in one direction only: a condition without the flag may still
                        // fail on an empty pattern.
                        if (info.neverHoldsOnEmptyPattern && pattern.empty()) {
                            EXPECT_FALSE(holds);
                        }
                        // Holding implies the place, not the reverse, since a pattern may stand
                        // there in the wrong case. A negated condition holds when its pattern is
                        // absent, so it passes only with PatternPlace::None.
                        if (holds) {
                            // Both sides are upper-cased because a hit that ignores case need not
                            // be in the text as written: "A" is found in "ab" only once that reads
                            // "AB". An exact hit survives the folding too, so one check serves
                            // both settings.
                            EXPECT_TRUE(StandsAt(info.place, upper, UpperCase(pattern)));
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tarvisk
