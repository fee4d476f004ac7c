/*
 * Checks the messages that explain why a subject or sender rule line is rejected. A table fixes
 * the exact wording for typical mistakes. A second test then builds every combination of a few
 * field values and holds the messages against the parsers, so that a line has an empty message
 * exactly when its parser accepts it. A change to what a parser accepts therefore needs the same
 * change in the messages.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "rules/LineFault.h"
#include "tests/support/RuleFiles.h"
#include "rules/RuleFormat.h"

namespace tarvisk {
namespace {

using testing::Fields;

struct FaultCase {
    std::string line;
    // The full expected message, compared exactly; empty means the line is valid.
    const char* fault;
};

TEST(LineFault, NamesTheFieldAndWhatIsWrong) {
    const std::string s(FieldSeparator);
    // The second row is valid although it looks odd: leading zeros, an empty pattern, a case flag
    // other than 0 or 1 and "-0" are all accepted. The points limits are symmetrical, so
    // -2147483648 is refused even though 32 bits could hold it.
    const FaultCase subject[] = {
        {Fields({"1", "abc", "1", "15"}), ""},
        {Fields({"007", "", "Y", "-0"}), ""},
        {"", "empty line"},
        {"hello", "no field separator: not a subject rule line"},
        {Fields({"1", "abc", "15"}), "missing separator: 2 field separators where a subject line has 3"},
        {Fields({"1", "a", "b", "c", "15"}),
         "too many separators: 4 field separators where a subject line has 3; a pattern cannot hold the separator "
         "bytes 84 C5 03"},
        {Fields({"", "abc", "0", "15"}), "field 1 (condition) is empty"},
        {Fields({"-1", "abc", "0", "15"}), "field 1 (condition) \"-1\" is not a number (digits only)"},
        {Fields({"2147483648", "abc", "0", "15"}), "field 1 (condition) \"2147483648\" is larger than 2147483647"},
        {Fields({"1", "abc", "0", ""}), "field 4 (points) is empty"},
        {Fields({"1", "abc", "0", "1O"}),
         "field 4 (points) \"1O\" is not a whole number (digits, with at most one leading \"-\")"},
        {Fields({"1", "abc", "0", "-"}),
         "field 4 (points) \"-\" is not a whole number (digits, with at most one leading \"-\")"},
        {Fields({"1", "abc", "0", "-2147483648"}), "field 4 (points) \"-2147483648\" is below -2147483647"},
    };
    for (const FaultCase& c : subject) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SubjectLineFault(c.line), c.fault);
    }
    // A sender line has seven fields. Messages number them by position from 1, so the domain
    // condition is field 3 and the reserved one field 6, which may be empty or digits but not "1 "
    // with a blank.
    const FaultCase sender[] = {
        {Fields({"0", "", "9", ".biz", "0", "", "50"}), ""},
        {Fields({"0", "", "9", ".biz", "0", "50"}), "missing separator: 5 field separators where a sender line has 6"},
        {Fields({"0", "", "x", ".biz", "0", "", "50"}),
         "field 3 (domain condition) \"x\" is not a number (digits only)"},
        {Fields({"0", "", "9", ".biz", "0", "1 ", "50"}), "field 6 (reserved) \"1 \" must be empty or digits only"},
    };
    for (const FaultCase& c : sender) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SenderLineFault(c.line), c.fault);
    }
}

// Every line of one to eight fields, each field one of a few telling values, gets the readers'
// answer and, when rejected, a reason of its own rather than the fallback.
TEST(LineFault, AgreesWithTheReadersOnEveryLine) {
    // Nothing, a number, a negative number and a bare sign: enough to make each numeric field pass
    // in some lines and fail in others.
    const std::string_view values[] = {"", "7", "-7", "-"};
    constexpr size_t kValues = std::size(values);
    size_t accepted = 0;
    // Four values in one to eight fields make 4 + 16 + ... + 65536 = 87,380 lines. Eight fields go
    // one beyond the sender's seven, so too many separators are covered for both formats.
    for (size_t fieldCount = 1; fieldCount <= 8; ++fieldCount) {
        // Holds one index into the values per field and is counted up like an odometer whose first
        // digit turns fastest.
        std::vector<size_t> pick(fieldCount, 0);
        for (;;) {
            std::string line;
            for (size_t i = 0; i < fieldCount; ++i) {
                if (i > 0) {
                    line.append(FieldSeparator);
                }
                line.append(values[pick[i]]);
            }
            TSubjectFormat subject;
            TSenderFormat sender;
            const std::string subjectFault = SubjectLineFault(line);
            const std::string senderFault = SenderLineFault(line);
            ASSERT_EQ(subjectFault.empty(), ParseSubjectLine(line, subject)) << line;
            ASSERT_EQ(senderFault.empty(), ParseSenderLine(line, sender)) << line;
            // This text and the next are the general fallbacks; getting one means that a rejected
            // line matched none of the specific reasons.
            ASSERT_NE(subjectFault, "not a subject rule line") << line;
            ASSERT_NE(senderFault, "not a sender rule line") << line;
            accepted += (subjectFault.empty() ? 1u : 0u) + (senderFault.empty() ? 1u : 0u);

            // Steps to the next combination: a field that runs past the last value returns to 0
            // and carries into the next. With two fields, {3, 0} becomes {0, 1}.
            size_t i = 0;
            while (i < fieldCount && ++pick[i] == kValues) {
                pick[i++] = 0;
            }
            // The carry left the last field, so every combination of this length has been used.
            if (i == fieldCount) {
                break;
            }
        }
    }
    EXPECT_GT(accepted, 100u) << "the values make valid lines of both kinds too";
}

}  // namespace
}  // namespace tarvisk
