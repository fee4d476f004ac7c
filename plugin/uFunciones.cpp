#include "uFunciones.h"

#include "RuleFormat.h"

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

// The pattern a condition compares with: the pattern itself when case matters, otherwise its
// upper-cased copy, held on the stack for the short patterns that rules use.
class ComparedPattern {
  public:
    ComparedPattern(bool caseMatters, std::string_view pattern) {
        if (caseMatters) {
            view_ = pattern;
        } else if (pattern.size() <= kInline) {
            for (size_t i = 0; i < pattern.size(); ++i) {
                inline_[i] = UpperByte(pattern[i]);
            }
            view_ = std::string_view(inline_.data(), pattern.size());
        } else {
            heap_ = UpperCase(pattern);
            view_ = heap_;
        }
    }
    ComparedPattern(const ComparedPattern&) = delete;
    ComparedPattern& operator=(const ComparedPattern&) = delete;

    std::string_view View() const { return view_; }

  private:
    static constexpr size_t kInline = 128;
    std::array<char, kInline> inline_;
    std::string heap_;
    std::string_view view_;
};

// The text and pattern that a pattern condition compares, chosen by the case flag.
struct Operands {
    Operands(bool caseMatters, std::string_view rawText, std::string_view upperText, std::string_view rawPattern)
        : text(caseMatters ? rawText : upperText), pattern(caseMatters, rawPattern) {}
    std::string_view text;
    ComparedPattern pattern;
};

// The 1-based position of the first occurrence of pattern in text; 0 when there is none, and always
// 0 for an empty pattern or an empty text.
int64_t FirstOccurrence(std::string_view text, std::string_view pattern) {
    if (pattern.empty() || text.empty()) {
        return 0;
    }
    const size_t at = text.find(pattern);
    return at == std::string_view::npos ? 0 : static_cast<int64_t>(at) + 1;
}

int32_t If(bool holds, int32_t points) {
    return holds ? points : 0;
}

}  // namespace

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = UpperByte(c);
    }
    return upper;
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
    const Operands op(caseMatters, text, upperText, pattern);
    return If(FirstOccurrence(op.text, op.pattern.View()) != 0, points);
}

int32_t ContainsWord(bool caseMatters,
                     std::string_view text,
                     std::string_view upperText,
                     std::string_view pattern,
                     int32_t points) {
    const Operands op(caseMatters, text, upperText, pattern);
    const int64_t at = FirstOccurrence(op.text, op.pattern.View());
    if (at == 0) {
        return 0;
    }
    const auto length = static_cast<int64_t>(op.pattern.View().size());
    return If(IsWordBoundary(op.text, at - 1) && IsWordBoundary(op.text, at + length), points);
}

int32_t notContains(bool caseMatters,
                    std::string_view text,
                    std::string_view upperText,
                    std::string_view pattern,
                    int32_t points) {
    const Operands op(caseMatters, text, upperText, pattern);
    return If(FirstOccurrence(op.text, op.pattern.View()) == 0, points);
}

int32_t Equals(bool caseMatters,
               std::string_view text,
               std::string_view upperText,
               std::string_view pattern,
               int32_t points) {
    const Operands op(caseMatters, text, upperText, pattern);
    return If(op.text == op.pattern.View(), points);
}

int32_t notEquals(bool caseMatters,
                  std::string_view text,
                  std::string_view upperText,
                  std::string_view pattern,
                  int32_t points) {
    const Operands op(caseMatters, text, upperText, pattern);
    return If(op.text != op.pattern.View(), points);
}

int32_t StartsWith(bool caseMatters,
                   std::string_view text,
                   std::string_view upperText,
                   std::string_view pattern,
                   int32_t points) {
    const Operands op(caseMatters, text, upperText, pattern);
    return If(!op.pattern.View().empty() && op.text.starts_with(op.pattern.View()), points);
}

// The slice of the first n bytes differs from the pattern; a shorter text always differs, and an
// empty pattern equals the empty slice.
int32_t notStartsWith(bool caseMatters,
                      std::string_view text,
                      std::string_view upperText,
                      std::string_view pattern,
                      int32_t points) {
    const Operands op(caseMatters, text, upperText, pattern);
    return If(!op.text.starts_with(op.pattern.View()), points);
}

// The slice of the last n bytes equals the pattern; when the pattern is longer, the slice is the
// whole text, which cannot equal it.
int32_t EndsWith(bool caseMatters,
                 std::string_view text,
                 std::string_view upperText,
                 std::string_view pattern,
                 int32_t points) {
    const Operands op(caseMatters, text, upperText, pattern);
    return If(op.text.ends_with(op.pattern.View()), points);
}

int32_t notEndsWith(bool caseMatters,
                    std::string_view text,
                    std::string_view upperText,
                    std::string_view pattern,
                    int32_t points) {
    const Operands op(caseMatters, text, upperText, pattern);
    return If(!op.text.ends_with(op.pattern.View()), points);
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

}  // namespace tarvisk
