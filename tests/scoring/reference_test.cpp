// The evaluators and the line readers take short cuts: ignoring case they upper-case the pattern a
// byte at a time while comparing, and the readers read numeric and flag fields where they stand
// instead of searching for each separator. Here each is held against a plain, literal version of
// its definition on many inputs, exhaustively over a small alphabet and at random beyond it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "rules/RuleFormat.h"
#include "scoring/uFunciones.h"

namespace tarvisk {
namespace {

// ---- Evaluators -----------------------------------------------------------------------------

// Letters in both cases, an accented letter in both cases, a delimiter and a byte that is none.
constexpr std::string_view kAlphabet{"aAbB.\xE9\xC9@"};

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

// The 1-based position of the first occurrence, 0 for none and for an empty pattern or text.
size_t Pos(const std::string& pattern, const std::string& text) {
    if (pattern.empty() || text.empty()) {
        return 0;
    }
    for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        if (text.compare(i, pattern.size(), pattern) == 0) {
            return i + 1;
        }
    }
    return 0;
}

// The slice from 1-based index for count bytes, clamped to the text as a slice of a string is.
std::string Copy(const std::string& text, int64_t index, int64_t count) {
    if (index < 1) {
        index = 1;
    }
    if (index > static_cast<int64_t>(text.size()) || count <= 0) {
        return {};
    }
    return text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

bool Delimiter(char c) {
    return std::string_view(WordDelimiters.data(), WordDelimiters.size()).find(c) != std::string_view::npos;
}

// Whether sender condition `condition` (one of the nine with a pattern) holds, by its definition.
bool ReferenceHolds(int32_t condition, bool caseMatters, std::string_view rawText, std::string_view rawPattern) {
    const std::string text = caseMatters ? std::string(rawText) : Upper(rawText);
    const std::string pattern = caseMatters ? std::string(rawPattern) : Upper(rawPattern);
    const auto n = static_cast<int64_t>(pattern.size());
    const auto length = static_cast<int64_t>(text.size());
    switch (condition) {
        case kSenderContains:
            return Pos(pattern, text) != 0;
        case kSenderContainsWord: {
            const auto p = static_cast<int64_t>(Pos(pattern, text));
            if (p == 0) {
                return false;
            }
            const auto boundary = [&](int64_t at) {
                return at < 1 || at > length || Delimiter(text[static_cast<size_t>(at - 1)]);
            };
            return boundary(p - 1) && boundary(p + n);
        }
        case kSenderNotContains:
            return Pos(pattern, text) == 0;
        case kSenderEquals:
            return text == pattern;
        case kSenderNotEquals:
            return text != pattern;
        case kSenderStartsWith:
            return Pos(pattern, text) == 1;
        case kSenderNotStartsWith:
            return Copy(text, 1, n) != pattern;
        case kSenderEndsWith:
            return Copy(text, length - n + 1, length) == pattern;
        case kSenderNotEndsWith:
            return Copy(text, length - n + 1, length) != pattern;
        default:
            ADD_FAILURE() << "no pattern condition " << condition;
            return false;
    }
}

constexpr int32_t kPatternConditions[] = {
    kSenderContains,   kSenderContainsWord,  kSenderNotContains, kSenderEquals,      kSenderNotEquals,
    kSenderStartsWith, kSenderNotStartsWith, kSenderEndsWith,    kSenderNotEndsWith,
};

// Every text of up to maxLength bytes over the alphabet.
std::vector<std::string> AllTexts(std::string_view alphabet, size_t maxLength) {
    std::vector<std::string> texts{""};
    for (size_t start = 0, length = 1; length <= maxLength; ++length) {
        const size_t end = texts.size();
        for (size_t i = start; i < end; ++i) {
            for (char c : alphabet) {
                texts.push_back(texts[i] + c);
            }
        }
        start = end;
    }
    return texts;
}

// Compares the evaluators with their definitions for one text and pattern, both ways of case.
void ExpectSameAsReference(const std::string& text, const std::string& pattern) {
    const std::string upper = UpperCase(text);
    for (const bool caseMatters : {true, false}) {
        for (const int32_t condition : kPatternConditions) {
            const bool expected = ReferenceHolds(condition, caseMatters, text, pattern);
            const bool holds = SenderConditionHolds(condition, caseMatters, text, upper, pattern);
            if (holds != expected) {
                ADD_FAILURE() << "condition " << condition << " case " << caseMatters << " text \"" << text
                              << "\" pattern \"" << pattern << "\": " << holds;
                return;
            }
        }
    }
}

TEST(Reference, EvaluatorsOnEveryShortTextAndPattern) {
    const std::vector<std::string> texts = AllTexts(kAlphabet, 4);
    const std::vector<std::string> patterns = AllTexts(kAlphabet, 2);
    for (const std::string& text : texts) {
        for (const std::string& pattern : patterns) {
            ExpectSameAsReference(text, pattern);
        }
    }
}

TEST(Reference, EvaluatorsOnLongerRandomTexts) {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<size_t> letter(0, kAlphabet.size() - 1);
    const auto make = [&](size_t maxLength) {
        std::string text(std::uniform_int_distribution<size_t>(0, maxLength)(random), ' ');
        for (char& c : text) {
            c = kAlphabet[letter(random)];
        }
        return text;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string text = make(24);
        // Patterns cut from the text find it where it stands, and perhaps earlier.
        std::string pattern = make(6);
        if (i % 2 == 0 && !text.empty()) {
            const size_t at = std::uniform_int_distribution<size_t>(0, text.size() - 1)(random);
            pattern = Upper(text.substr(at, std::uniform_int_distribution<size_t>(1, 6)(random)));
        }
        ExpectSameAsReference(text, pattern);
    }
}

TEST(Reference, SubjectTableAgreesWithTheSenderTable) {
    // Subject number -> the sender number of the same condition.
    const std::pair<int32_t, int32_t> same[] = {
        {kSubjectContains, kSenderContains},       {kSubjectContainsWord, kSenderContainsWord},
        {kSubjectEquals, kSenderEquals},           {kSubjectStartsWith, kSenderStartsWith},
        {kSubjectEndsWith, kSenderEndsWith},       {kSubjectIsBlank, kSenderIsBlank},
        {kSubjectIsUpperCase, kSenderIsUpperCase},
    };
    for (const std::string& text : AllTexts("aA.", 3)) {
        const std::string upper = UpperCase(text);
        for (const std::string& pattern : AllTexts("aA.", 2)) {
            for (const bool caseMatters : {true, false}) {
                for (const auto& [subject, sender] : same) {
                    const int32_t expected = SenderConditionHolds(sender, caseMatters, text, upper, pattern) ? 9 : 0;
                    EXPECT_EQ(SubjectConditionValue(subject, caseMatters, text, upper, pattern, 9), expected)
                        << subject << " \"" << text << "\" \"" << pattern << "\"";
                }
                EXPECT_EQ(SubjectConditionValue(8, caseMatters, text, upper, pattern, 9), 0);
            }
        }
    }
}

// ---- Readers --------------------------------------------------------------------------------

// A numeric field by its definition: digits only, at least one, at most 2147483647 once leading
// zeros are dropped.
std::optional<int32_t> ReferenceNumber(std::string_view field) {
    if (field.empty() || !IsAllDigits(field)) {
        return std::nullopt;
    }
    const size_t firstNonZero = field.find_first_not_of('0');
    const std::string_view significant = firstNonZero == std::string_view::npos ? "0" : field.substr(firstNonZero);
    if (significant.size() > 10 || (significant.size() == 10 && significant > "2147483647")) {
        return std::nullopt;
    }
    return static_cast<int32_t>(std::stoll(std::string(significant)));
}

std::optional<int32_t> ReferencePoints(std::string_view field) {
    if (!field.empty() && field.front() == '-') {
        const std::optional<int32_t> value = ReferenceNumber(field.substr(1));
        return value ? std::optional<int32_t>(-*value) : std::nullopt;
    }
    return ReferenceNumber(field);
}

// The line cut at its first count separators, searching again after each; the rest last.
std::optional<std::vector<std::string>> ReferenceFields(std::string_view line, size_t count) {
    std::vector<std::string> fields;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = line.find(FieldSeparator);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        fields.emplace_back(line.substr(0, at));
        line.remove_prefix(at + FieldSeparator.size());
    }
    fields.emplace_back(line);
    return fields;
}

std::optional<TSubjectFormat> ReferenceSubject(std::string_view line) {
    const auto f = ReferenceFields(line, 3);
    if (!f) {
        return std::nullopt;
    }
    const auto condition = ReferenceNumber((*f)[0]);
    const auto points = ReferencePoints((*f)[3]);
    if (!condition || !points) {
        return std::nullopt;
    }
    return TSubjectFormat{*condition, (*f)[1], (*f)[2] == "1", *points};
}

std::optional<TSenderFormat> ReferenceSender(std::string_view line) {
    const auto f = ReferenceFields(line, 6);
    if (!f) {
        return std::nullopt;
    }
    const auto user = ReferenceNumber((*f)[0]);
    const auto domain = ReferenceNumber((*f)[2]);
    const auto points = ReferencePoints((*f)[6]);
    if (!user || !domain || !points || !IsAllDigits((*f)[5])) {
        return std::nullopt;
    }
    return TSenderFormat{*user, (*f)[1], *domain, (*f)[3], (*f)[4] == "1", *points};
}

// Pieces that rule lines are made of, separators and their broken halves among them.
const std::string_view kPieces[] = {
    FieldSeparator,
    FieldSeparator,
    FieldSeparator,
    "\x84",
    "\x84\xC5",
    "\xC5\x03",
    "0",
    "1",
    "7",
    "15",
    "007",
    "-",
    "x",
    "ab",
    " ",
    "2147483647",
    "2147483648",
    "0000000000002147483647",
    "\x03",
    "1\x84",
};

std::string RandomLine(std::mt19937& random) {
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    const size_t count = std::uniform_int_distribution<size_t>(0, 16)(random);
    std::string line;
    for (size_t i = 0; i < count; ++i) {
        line.append(kPieces[piece(random)]);
    }
    return line;
}

// Lines of the right number of fields, each field mostly one piece, so that many get accepted and
// the rest fail one field at a time.
std::string NearlyValidLine(std::mt19937& random, size_t fieldCount) {
    // Past the three whole separators at the front of kPieces.
    std::uniform_int_distribution<size_t> piece(3, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> length(0, 5);
    std::string line;
    for (size_t i = 0; i < fieldCount; ++i) {
        if (i > 0) {
            line.append(FieldSeparator);
        }
        const int pieces = length(random);
        for (int p = 0; p < (pieces == 0 ? 0 : pieces < 5 ? 1 : 2); ++p) {
            line.append(kPieces[piece(random)]);
        }
    }
    return line;
}

TEST(Reference, ReadersOnRandomLines) {
    std::mt19937 random(1222);
    size_t accepted = 0;
    for (int i = 0; i < 60000; ++i) {
        const std::string line = i % 3 == 0   ? RandomLine(random)
                                 : i % 3 == 1 ? NearlyValidLine(random, 4)
                                              : NearlyValidLine(random, 7);

        const std::optional<TSubjectFormat> subject = ReferenceSubject(line);
        TSubjectFormat rule{99, "stale", true, 99};
        ASSERT_EQ(ParseSubjectLine(line, rule), subject.has_value()) << testing::PrintToString(line);
        if (subject) {
            ++accepted;
            ASSERT_EQ(rule, *subject) << testing::PrintToString(line);
        }

        const std::optional<TSenderFormat> sender = ReferenceSender(line);
        TSenderFormat senderRule{99, "stale", 99, "stale", true, 99};
        ASSERT_EQ(ParseSenderLine(line, senderRule), sender.has_value()) << testing::PrintToString(line);
        if (sender) {
            ++accepted;
            ASSERT_EQ(senderRule, *sender) << testing::PrintToString(line);
        }
    }
    // The lines are meant to reach the accepting paths, not only the rejecting ones.
    EXPECT_GT(accepted, 1000u);
}

}  // namespace
}  // namespace tarvisk
