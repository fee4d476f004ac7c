/*
 * Checks how a rule file's bytes become a first line, a verdict on whether that line is the
 * header, and the lines after it. The header must match byte for byte, yet the later lines are
 * delivered even when it does not, which leaves the decision to the caller. Reading by path must
 * give the same lines as reading the bytes directly, and must throw when there is no file to read.
 */
#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

#include "rules/RuleFileReader.h"
#include "rules/RuleFormat.h"
#include "tests/support/FolderTest.h"

namespace tarvisk {
namespace {

const std::string kHeader(RulesFileHeader);

TEST(RuleFileReader, TellsWhetherThereIsAFirstLineAndWhetherItIsTheHeader) {
    struct Case {
        const char* what;
        std::string bytes;
        // False only when there is no line at all; an empty first line still counts, as the last
        // case shows.
        bool hasFirstLine;
        bool isHeader;
        // The lines behind the first, with blank ones kept so that positions still match line
        // numbers.
        std::vector<std::string> afterFirst;
    };
    const Case cases[] = {
        {"empty", "", false, false, {}},
        {"a Ctrl-Z first: no line at all", "\x1A" + kHeader + "\r\n", false, false, {}},
        {"the header alone, no line end", kHeader, true, true, {}},
        {"header and rules, CR LF and LF", kHeader + "\r\nrule 1\r\n\nrule 3", true, true, {"rule 1", "", "rule 3"}},
        {"a byte-order mark before it", "\xEF\xBB\xBF" + kHeader + "\r\nrule", true, false, {"rule"}},
        {"the header with a blank after it", kHeader + " \r\nrule", true, false, {"rule"}},
        {"only an empty first line", "\r\n", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RuleFileContent content = ReadRuleFileBytes(c.bytes);
        EXPECT_EQ(content.HasFirstLine(), c.hasFirstLine);
        EXPECT_EQ(content.FirstLineIsHeader(), c.isHeader);
        // Copied into a vector so that the range can be compared, and printed on failure, as a
        // whole.
        EXPECT_EQ(std::vector<std::string>(content.AfterFirstLine().begin(), content.AfterFirstLine().end()),
                  c.afterFirst);
    }
}

using RuleFileReaderAt = testing::FolderTest;

// Both failures must come as an exception, because an empty result would look the same as an empty
// file.
TEST_F(RuleFileReaderAt, ReadsAFileAsItsBytesAndRefusesAFolder) {
    const std::string bytes = kHeader + "\r\nrule\r\n";
    testing::WriteWholeFile(PathOf("subject.rls"), bytes);
    EXPECT_EQ(ReadRuleFileAt(PathOf("subject.rls")).lines, ReadRuleFileBytes(bytes).lines);
    EXPECT_THROW(ReadRuleFileAt(folder_.Folder()), std::system_error);
    EXPECT_THROW(ReadRuleFileAt(PathOf("missing.rls")), std::system_error);
}

}  // namespace
}  // namespace tarvisk
