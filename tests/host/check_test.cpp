// tarvisk-host --check on rule files with one line of each fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rules/RuleFormat.h"
#include "tests/support/ClientFolder.h"

namespace tarvisk {
namespace {

using testing::ClientFolder;
using ::testing::HasSubstr;
using testing::ProgramRun;

// Builds a rule file from its lines, where the position in the list is the line number that the
// report must name. An empty vector gives an empty file.
std::string Lines(const std::vector<std::string>& lines) {
    std::string file;
    for (const std::string& line : lines) {
        // Every line gets its CR LF, the last one too, so an empty string becomes a bare line end
        // that still counts as a line. The 13 entries for subject.rls are reported as 13 lines,
        // with no fourteenth after the final line end.
        file += line + "\r\n";
    }
    return file;
}

// A std::string rather than the constant itself, so that a broken line can be joined with + from
// literals on either side.
std::string Sep() {
    return std::string(FieldSeparator);
}

// Compares the whole report, so the order of files and lines, the wording and the counts are all
// fixed here. A line added in the middle shifts each number after it, in the margin notes and in
// the expected text.
TEST(Check, NamesEveryLineThatIsIgnoredOrCanNeverAddPoints) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    const std::string s = Sep();
    client.Write("subject.rls",
                 Lines({
                     std::string(RulesFileHeader) + " ",                   // 1: header with a trailing blank
                     FormatSubjectLine(1, "cheap", false, "20"),           // 2: fine
                     "",                                                   // 3: empty
                     "1" + s + "cheap" + s + "20",                         // 4: a separator short
                     FormatSubjectLine(1, "a" + s + "b", false, "5"),      // 5: pattern holds the separator
                     "x1" + s + "cheap" + s + "0" + s + "5",               // 6: condition not a number
                     FormatSubjectLine(1, "cheap", false, "99999999999"),  // 7: points too large
                     FormatSubjectLine(9, "cheap", false, "5"),            // 8: condition outside the table
                     FormatSubjectLine(2, "free", false, "0"),             // 9: 0 points
                     FormatSubjectLine(6, "spam", false, "5"),             // 10: IsBlank takes no pattern
                     FormatSubjectLine(1, "", false, "5"),                 // 11: Contains "" never holds
                     "01" + s + "cheap" + s + "Y" + s + "020",             // 12: line 2 again
                     FormatSubjectLine(7, "", false, "15"),                // 13: fine
                 }));
    client.Write("sender.rls",
                 Lines({
                     std::string(RulesFileHeader),                                  // 1
                     FormatSenderLine(16, "", 0, "", false, "5"),                   // 2: user condition 16
                     FormatSenderLine(0, "x", 12, "", false, "5"),                  // 3: No Condition, pattern
                     FormatSenderLine(4, "a", 9, ".biz", false, "5") + "x",         // 4: points not a number
                     FormatSenderLine(0, "", 6, "", false, "5"),                    // 5: StartsWith ""
                     "0" + s + s + "9" + s + ".biz" + s + "0" + s + "x" + s + "5",  // 6: reserved
                     "\x1A" + FormatSenderLine(0, "", 0, "", false, "9"),           // 7: Ctrl-Z ends the file
                     FormatSenderLine(0, "", 0, "", false, "8"),
                 }));

    const ProgramRun run = client.Run("--check");
    // One problem or more gives exit status 1.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out,
              client.PathOf("subject.rls") +
                  ": 13 lines, 7 rules\n"
                  "  line 1: not the header: the plug-in shows its version error for every message\n"
                  "  line 3: ignored: empty line\n"
                  "  line 4: ignored: missing separator: 2 field separators where a subject line has 3\n"
                  "  line 5: ignored: too many separators: 4 field separators where a subject line has 3; a pattern "
                  "cannot hold the separator bytes 84 C5 03\n"
                  "  line 6: ignored: field 1 (condition) \"x1\" is not a number (digits only)\n"
                  "  line 7: ignored: field 4 (points) \"99999999999\" is larger than 2147483647\n"
                  "  line 8: never adds points: condition 9 is not a subject condition (1 to 7)\n"
                  "  line 9: never adds points: 0 points\n"
                  "  line 10: pattern ignored: IsBlank takes no pattern, so \"spam\" has no effect\n"
                  "  line 11: never adds points: Contains with an empty pattern never holds\n"
                  "  line 12: case flag \"Y\" is read as 0 (any case): only \"1\" makes case matter, \"0\" is any "
                  "case\n"
                  "  line 12: duplicate of line 2: the same rule adds its points a second time\n" +
                  client.PathOf("sender.rls") +
                  ": 6 lines, 3 rules\n"
                  "  line 2: never adds points: user condition 16 is not a sender condition (0 to 15)\n"
                  "  line 3: pattern ignored: user No Condition takes no pattern, so \"x\" has no effect\n"
                  "  line 4: ignored: field 7 (points) \"5x\" is not a whole number (digits, with at most one leading "
                  "\"-\")\n"
                  "  line 5: never adds points: domain StartsWith with an empty pattern never holds\n"
                  "  line 6: ignored: field 6 (reserved) \"x\" must be empty or digits only\n"
                  "  line 7: begins with Ctrl-Z (byte 1A), which ends the file: this line and every later one are "
                  "ignored\n"
                  "18 problems\n");
}

// Four states of one folder are checked in turn, each built on the files the step before left
// behind, so the order of the blocks matters.
TEST(Check, FileLevelProblemsAndCleanFiles) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    const std::string header = std::string(RulesFileHeader) + "\r\n";
    // Negative points are no problem, and neither is a sender.rls with a header and no rules.
    client.Write("subject.rls", header + FormatSubjectLine(1, "x", false, "-5") + "\r\n");
    client.Write("sender.rls", header);
    const ProgramRun clean = client.Run("--check");
    EXPECT_EQ(clean.status, 0) << clean.out;
    EXPECT_THAT(clean.out, HasSubstr("subject.rls: 2 lines, 1 rule\n"));
    // The leading line end makes sure that the words begin a line of their own.
    EXPECT_THAT(clean.out, HasSubstr("\nno problems\n"));

    client.Write("subject.rls", FormatSubjectLine(1, "x", false, "5") + "\r\n");
    // An empty file exists, and its message differs from the one for a file that is not there.
    client.Write("sender.rls", "");
    const ProgramRun faulty = client.Run("--check");
    EXPECT_EQ(faulty.status, 1);
    EXPECT_THAT(faulty.out, HasSubstr("  line 1: not the header: the plug-in shows its version error for every "
                                      "message, and the rule on this line is never read\n"));
    EXPECT_THAT(faulty.out,
                HasSubstr("sender.rls: 0 lines, 0 rules\n  empty: the file holds no header and no rules\n"));

    std::filesystem::remove(client.PathOf("subject.rls"));
    // The folder is made under a spare name because sender.rls is still a file here. That file has
    // to go before the rename, as a folder cannot be renamed onto a file.
    std::filesystem::create_directory(client.PathOf("sender.rls.d"));
    std::filesystem::remove(client.PathOf("sender.rls"));
    std::filesystem::rename(client.PathOf("sender.rls.d"), client.PathOf("sender.rls"));
    const ProgramRun missing = client.Run("--check");
    EXPECT_EQ(missing.status, 1);
    // Each file adds one problem, and the check goes on to sender.rls after subject.rls was not
    // found.
    EXPECT_EQ(missing.out, client.PathOf("subject.rls") +
                               ": 0 lines, 0 rules\n"
                               "  missing: the plug-in warns and scores every message 0\n" +
                               client.PathOf("sender.rls") +
                               ": 0 lines, 0 rules\n"
                               "  a folder, not a file: the plug-in takes it for missing, warns and scores every "
                               "message 0\n"
                               "2 problems\n");

    // --rules naming a file: each rule file is below a file, which the system says, as --stats does.
    const ProgramRun file = client.Run("--check --rules " + client.PathOf("Tarvisk.TBP"));
    // Any ordinary file would do for --rules. The path below it fails with the system's "Not a
    // directory", which is reported apart from a plain missing file.
    EXPECT_EQ(file.status, 1);
    EXPECT_THAT(file.out, HasSubstr("  cannot open " + client.PathOf("Tarvisk.TBP") +
                                    "/subject.rls: Not a directory: the plug-in takes it for missing"));
}

}  // namespace
}  // namespace tarvisk
