// The condition evaluators: the fifteen text conditions that rules are decided by.
#include "scoring/uFunciones.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>

#include "rules/RuleFormat.h"

namespace tarvisk {

namespace {

constexpr char UpperByte(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// WordDelimiters as a lookup table, built at compile time so that loading the library runs nothing.
constexpr std::array<bool, 256> kDelimiterTable = [] {
    std::array<bool, 256> table{};
    for (char c : WordDelimiters) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}();

// Whether the n bytes at text equal the n bytes of pattern, the pattern's bytes upper-cased when
// case does not matter. Upper-casing the pattern on the fly gives the same answer as comparing with
// its upper-cased copy, without making one for every rule.
bool SameBytes(bool caseMatters, const char* text, std::string_view pattern) {
    if (pattern.empty()) {
        return true;
    }
    if (caseMatters) {
        return std::memcmp(text, pattern.data(), pattern.size()) == 0;
    }
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (text[i] != UpperByte(pattern[i])) {
            return false;
        }
    }
    return true;
}

// The text that a pattern condition compares: the raw text when case matters, else its upper-cased
// copy, against which the pattern is upper-cased byte by byte.
std::string_view ComparedText(bool caseMatters, std::string_view text, std::string_view upperText) {
    return caseMatters ? text : upperText;
}

// The 1-based position of the first occurrence of pattern in text; 0 when there is none, and always
// 0 for an empty pattern or an empty text.
int64_t FirstOccurrence(bool caseMatters, std::string_view text, std::string_view pattern) {
    if (pattern.empty() || text.empty() || pattern.size() > text.size()) {
        return 0;
    }
    if (caseMatters) {
        const size_t at = text.find(pattern);
        return at == std::string_view::npos ? 0 : static_cast<int64_t>(at) + 1;
    }
    // Candidates are the places of the pattern's first byte, from the left; the first that the rest
    // of the pattern follows is the first occurrence.
    const char first = UpperByte(pattern.front());
    const std::string_view rest = pattern.substr(1);
    const char* const begin = text.data();
    const char* const lastStart = begin + (text.size() - pattern.size());
    for (const char* at = begin; at <= lastStart; ++at) {
        at = static_cast<const char*>(std::memchr(at, first, static_cast<size_t>(lastStart - at) + 1));
        if (at == nullptr) {
            return 0;
        }
        if (SameBytes(false, at + 1, rest)) {
            return at - begin + 1;
        }
    }
    return 0;
}

// The slice of the first n bytes equals the pattern of length n; never for a shorter text.
bool HasPrefix(bool caseMatters, std::string_view text, std::string_view pattern) {
    return pattern.size() <= text.size() && SameBytes(caseMatters, text.data(), pattern);
}

// The slice of the last n bytes equals the pattern of length n; never for a shorter text.
bool HasSuffix(bool caseMatters, std::string_view text, std::string_view pattern) {
    return pattern.size() <= text.size() &&
           SameBytes(caseMatters, text.data() + (text.size() - pattern.size()), pattern);
}

bool SameText(bool caseMatters, std::string_view text, std::string_view pattern) {
    return pattern.size() == text.size() && SameBytes(caseMatters, text.data(), pattern);
}

int32_t If(bool holds, int32_t points) {
    return holds ? points : 0;
}

}  // namespace

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    UpperCaseInPlace(upper.data(), upper.size());
    return upper;
}

void UpperCaseInPlace(char* bytes, size_t size) {
    size_t at = 0;
#if defined(__SSE2__)
    // Sixteen bytes a round: a byte is a to z when, less 'a' and seen unsigned, it is below 26.
    const __m128i a = _mm_set1_epi8('a');
    const __m128i beyondZ = _mm_set1_epi8(static_cast<char>(26 - 128));
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i caseBit = _mm_set1_epi8('a' - 'A');
    for (; size - at >= 16; at += 16) {
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        // Signed comparison after moving the range to the bottom of the signed bytes.
        const __m128i shifted = _mm_xor_si128(_mm_sub_epi8(text, a), flip);
        const __m128i lower = _mm_cmplt_epi8(shifted, beyondZ);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + at), _mm_sub_epi8(text, _mm_and_si128(lower, caseBit)));
    }
#endif
    for (; at < size; ++at) {
        bytes[at] = UpperByte(bytes[at]);
    }
}

bool IsWordBoundary(std::string_view text, int64_t position) {
    if (position > static_cast<int64_t>(text.size()) || position <= 0) {
        return true;
    }
    return kDelimiterTable[static_cast<unsigned char>(text[static_cast<size_t>(position - 1)])];
}

int32_t Contains(bool caseMatters,
                 std::string_view text,
                 std::string_view upperText,
                 std::string_view pattern,
                 int32_t points) {
    return If(FirstOccurrence(caseMatters, ComparedText(caseMatters, text, upperText), pattern) != 0, points);
}

int32_t ContainsWord(bool caseMatters,
                     std::string_view text,
                     std::string_view upperText,
                     std::string_view pattern,
                     int32_t points) {
    const std::string_view compared = ComparedText(caseMatters, text, upperText);
    const int64_t at = FirstOccurrence(caseMatters, compared, pattern);
    if (at == 0) {
        return 0;
    }
    const auto length = static_cast<int64_t>(pattern.size());
    return If(IsWordBoundary(compared, at - 1) && IsWordBoundary(compared, at + length), points);
}

int32_t notContains(bool caseMatters,
                    std::string_view text,
                    std::string_view upperText,
                    std::string_view pattern,
                    int32_t points) {
    return If(FirstOccurrence(caseMatters, ComparedText(caseMatters, text, upperText), pattern) == 0, points);
}

int32_t Equals(bool caseMatters,
               std::string_view text,
               std::string_view upperText,
               std::string_view pattern,
               int32_t points) {
    return If(SameText(caseMatters, ComparedText(caseMatters, text, upperText), pattern), points);
}

int32_t notEquals(bool caseMatters,
                  std::string_view text,
                  std::string_view upperText,
                  std::string_view pattern,
                  int32_t points) {
    return If(!SameText(caseMatters, ComparedText(caseMatters, text, upperText), pattern), points);
}

int32_t StartsWith(bool caseMatters,
                   std::string_view text,
                   std::string_view upperText,
                   std::string_view pattern,
                   int32_t points) {
    return If(!pattern.empty() && HasPrefix(caseMatters, ComparedText(caseMatters, text, upperText), pattern), points);
}

// The slice of the first n bytes differs from the pattern; a shorter text always differs, and an
// empty pattern equals the empty slice.
int32_t notStartsWith(bool caseMatters,
                      std::string_view text,
                      std::string_view upperText,
                      std::string_view pattern,
                      int32_t points) {
    return If(!HasPrefix(caseMatters, ComparedText(caseMatters, text, upperText), pattern), points);
}

// The slice of the last n bytes equals the pattern; when the pattern is longer, the slice is the
// whole text, which cannot equal it.
int32_t EndsWith(bool caseMatters,
                 std::string_view text,
                 std::string_view upperText,
                 std::string_view pattern,
                 int32_t points) {
    return If(HasSuffix(caseMatters, ComparedText(caseMatters, text, upperText), pattern), points);
}

int32_t notEndsWith(bool caseMatters,
                    std::string_view text,
                    std::string_view upperText,
                    std::string_view pattern,
                    int32_t points) {
    return If(!HasSuffix(caseMatters, ComparedText(caseMatters, text, upperText), pattern), points);
}

int32_t StartsWithNumber(std::string_view text, int32_t points) {
    return If(!text.empty() && IsDigit(text.front()), points);
}

int32_t IsBlank(std::string_view text, int32_t points) {
    return If(text.empty(), points);
}

int32_t IsNotBlank(std::string_view text, int32_t points) {
    return If(!text.empty(), points);
}

int32_t IsMostlyNumbers(std::string_view text, int32_t points) {
    size_t digits = 0;
    for (char c : text) {
        if (IsDigit(c)) {
            ++digits;
        }
    }
    return If(!text.empty() && digits > text.size() / 2, points);
}

int32_t IsNumeric(std::string_view text, int32_t points) {
    return If(IsAllDigits(text), points);
}

int32_t IsUpperCase(std::string_view text, std::string_view upperText, int32_t points) {
    return If(!text.empty() && text == upperText, points);
}

// The table lives beside the evaluators so that they are inlined into it.
int32_t SubjectConditionValue(int32_t condition,
                              bool caseMatters,
                              std::string_view text,
                              std::string_view upperText,
                              std::string_view pattern,
                              int32_t points) {
    switch (condition) {
        case kSubjectContains:
            return Contains(caseMatters, text, upperText, pattern, points);
        case kSubjectContainsWord:
            return ContainsWord(caseMatters, text, upperText, pattern, points);
        case kSubjectEquals:
            return Equals(caseMatters, text, upperText, pattern, points);
        case kSubjectStartsWith:
            return StartsWith(caseMatters, text, upperText, pattern, points);
        case kSubjectEndsWith:
            return EndsWith(caseMatters, text, upperText, pattern, points);
        case kSubjectIsBlank:
            return IsBlank(text, points);
        case kSubjectIsUpperCase:
            return IsUpperCase(text, upperText, points);
        default:
            return 0;
    }
}

// The evaluators are asked with 1 point so that their answer says only whether the condition
// holds; they live in this file so that they are inlined here.
bool SenderConditionHolds(int32_t condition,
                          bool caseMatters,
                          std::string_view text,
                          std::string_view upperText,
                          std::string_view pattern) {
    switch (condition) {
        case kSenderNoCondition:
            return true;
        case kSenderContains:
            return Contains(caseMatters, text, upperText, pattern, 1) > 0;
        case kSenderContainsWord:
            return ContainsWord(caseMatters, text, upperText, pattern, 1) > 0;
        case kSenderNotContains:
            return notContains(caseMatters, text, upperText, pattern, 1) > 0;
        case kSenderEquals:
            return Equals(caseMatters, text, upperText, pattern, 1) > 0;
        case kSenderNotEquals:
            return notEquals(caseMatters, text, upperText, pattern, 1) > 0;
        case kSenderStartsWith:
            return StartsWith(caseMatters, text, upperText, pattern, 1) > 0;
        case kSenderNotStartsWith:
            return notStartsWith(caseMatters, text, upperText, pattern, 1) > 0;
        case kSenderStartsWithNumber:
            return StartsWithNumber(text, 1) > 0;
        case kSenderEndsWith:
            return EndsWith(caseMatters, text, upperText, pattern, 1) > 0;
        case kSenderNotEndsWith:
            return notEndsWith(caseMatters, text, upperText, pattern, 1) > 0;
        case kSenderIsBlank:
            return IsBlank(text, 1) > 0;
        case kSenderIsNotBlank:
            return IsNotBlank(text, 1) > 0;
        case kSenderIsMostlyNumbers:
            return IsMostlyNumbers(text, 1) > 0;
        case kSenderIsNumeric:
            return IsNumeric(text, 1) > 0;
        case kSenderIsUpperCase:
            return IsUpperCase(text, upperText, 1) > 0;
        default:
            return false;
    }
}

}  // namespace tarvisk
