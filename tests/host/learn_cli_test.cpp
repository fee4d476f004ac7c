// tarvisk-host --learn as a user runs it, on a small hand-written labelled mailbox: the report,
// the rule files it writes, and what the plug-in makes of them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "rules/RuleFormat.h"
#include "tests/support/ClientFolder.h"
#include "tests/support/RuleFiles.h"
#include "tests/support/SvgTexts.h"

namespace tarvisk {
namespace {

using ::testing::Contains;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;
using testing::ProgramRun;
using ::testing::StartsWith;

// Has no slash at its end; the tests append "/spam.mbox" and "/ham.mbox", 12 messages each.
const std::string kMail = std::string(TARVISK_MAIL_FIXTURES) + "/learn";

// Gives each test a fresh client folder with one subject rule and no sender rule. Tests run the
// host in it and write their output elsewhere, so that ExpectClientUntouched can compare the two
// rule files with the strings kept here.
class HostLearn : public ::testing::Test {
  protected:
    // The body runs after all members are built, so client_ can be used here although it is
    // declared last.
    HostLearn() {
        client_.Write("subject.rls", subjectRules_);
        client_.Write("sender.rls", senderRules_);
    }

    ProgramRun Host(const std::string& arguments) const { return client_.Run(arguments); }

    // Whether the client's own files are as the test left them, and no log was written.
    void ExpectClientUntouched() const {
        EXPECT_EQ(client_.Read("subject.rls"), subjectRules_);
        EXPECT_EQ(client_.Read("sender.rls"), senderRules_);
        EXPECT_FALSE(client_.HasLog());
    }

    // The order of these members matters: they are initialised as declared, and subjectRules_ is
    // built from existingLine_. With the two swapped, it would read a string that is not yet
    // constructed.
    const std::string existingLine_ = FormatSubjectLine(kSubjectContains, "cruise", false, "15");
    const std::string subjectRules_ = std::string(RulesFileHeader) + "\r\n" + existingLine_ + "\r\n";
    // A header alone is a valid file without rules, which the report counts as "0 sender".
    const std::string senderRules_ = std::string(RulesFileHeader) + "\r\n";
    testing::ClientFolder client_{TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH};
};

TEST_F(HostLearn, MeasuresProposesAndWritesRulesThatThePlugInScores) {
    const std::string out = client_.PathOf("proposal");
    std::filesystem::create_directory(out);
    client_.Write("proposal/sender.rls", "an earlier proposal\n");  // kept, not lost
    const ProgramRun run = Host("--learn --spam " + kMail + "/spam.mbox --ham " + kMail + "/ham.mbox --out " + out);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    // The .bak is made only for a file that was there: sender.rls had an earlier version,
    // subject.rls had none.
    EXPECT_EQ(client_.Read("proposal/sender.rls.bak"), "an earlier proposal\n");
    EXPECT_FALSE(std::filesystem::exists(out + "/subject.rls.bak"));
    EXPECT_THAT(run.out, HasSubstr("Learning from 12 spam and 12 ham messages"));
    // Without --rules the current rules come from the client's own folder, which PathOf("") names.
    EXPECT_THAT(run.out, HasSubstr("Current rules in " + client_.PathOf("") + ": 1 subject, 0 sender"));
    // In this pattern " +" means one or more spaces, not a plus sign. The only current rule is
    // worth 15, far below the threshold of 100, so no message is flagged before learning.
    EXPECT_THAT(run.out, ContainsRegex("before, training +0 of 12 +0.00%"));
    EXPECT_THAT(run.out, HasSubstr("after, in the folds"));
    EXPECT_THAT(run.out, HasSubstr("Proposed rules:"));
    ExpectClientUntouched();

    // The exact format: the header, the current rules first, every line ended by CR LF, every
    // line a rule that the readers accept.
    const std::string subject = testing::ReadWholeFile(out + "/subject.rls");
    const std::string sender = testing::ReadWholeFile(out + "/sender.rls");
    EXPECT_THAT(subject, StartsWith(subjectRules_));
    EXPECT_THAT(sender, StartsWith(senderRules_));
    size_t rules = 0;
    // Walks both files line by line. The first CR LF ends the header, so begin starts just after
    // it; each turn takes the text up to the next CR LF and moves begin 2 past it.
    for (const std::string* file : {&subject, &sender}) {
        // Must hold before the walk: text after the last CR LF is not visited, so an unended last
        // line would go unchecked. In a file without CR LF, npos + 2 would also wrap round to 1
        // and start the walk inside the header.
        ASSERT_TRUE(file->ends_with("\r\n"));
        size_t begin = file->find("\r\n") + 2;
        for (size_t end; (end = file->find("\r\n", begin)) != std::string::npos; begin = end + 2) {
            const std::string line = file->substr(begin, end - begin);
            TSubjectFormat s;
            TSenderFormat r;
            // The address of the string tells which file is being read, and so which parser has to
            // accept the line.
            EXPECT_TRUE(file == &subject ? ParseSubjectLine(line, s) : ParseSenderLine(line, r)) << line;
            // The walk splits at CR LF only, so a line ended by a bare LF would stay joined to the
            // next one and show up here.
            EXPECT_EQ(line.find('\n'), std::string::npos);
            ++rules;
        }
    }
    // Counts the lines of both files. One is the current "cruise" rule, so more than 2 means that
    // at least two were learned.
    EXPECT_GT(rules, 2u);

    // Copied into the client, the plug-in flags spam and no ham.
    std::filesystem::copy_file(out + "/subject.rls", client_.PathOf("subject.rls"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(out + "/sender.rls", client_.PathOf("sender.rls"),
                               std::filesystem::copy_options::overwrite_existing);
    // Without --learn the host scores the mail with the rules now in the client folder. These are
    // no longer the fixture's files, so ExpectClientUntouched has to come before the copying.
    const ProgramRun spam = Host("--threshold 100 " + kMail + "/spam.mbox");
    // Up to three of the 12 spam messages may be missed, but the check on the ham below allows not
    // a single one flagged.
    EXPECT_THAT(spam.out, ContainsRegex("12 messages scored; (9|10|11|12) at or above 100"));
    const ProgramRun ham = Host("--threshold 100 " + kMail + "/ham.mbox");
    EXPECT_THAT(ham.out, HasSubstr("12 messages scored; 0 at or above 100"));
}

TEST_F(HostLearn, ListsTheHamThatTheCurrentRulesFlagFirst) {
    const std::string rules = client_.PathOf("mine");
    std::filesystem::create_directory(rules);
    // At 100 points one match is enough to reach the threshold, so a single ham subject with the
    // word makes a false positive.
    client_.Write("mine/subject.rls", std::string(RulesFileHeader) + "\r\n" +
                                          FormatSubjectLine(kSubjectContainsWord, "free", false, "100") + "\r\n");
    client_.Write("mine/sender.rls", std::string(RulesFileHeader) + "\r\n");
    const ProgramRun run = Host("--learn --rules " + rules + " --spam " + kMail + "/spam.mbox --ham " + kMail +
                                "/ham.mbox --out " + client_.PathOf("proposal"));
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t falsePositives = run.out.find("Ham that the current rules score 100 or more");
    ASSERT_NE(falsePositives, std::string::npos) << run.out;
    // Only the order is tested here. A missing "before, training" would give npos, which is larger
    // than any position, so its presence is left to the pattern further down.
    EXPECT_LT(falsePositives, run.out.find("before, training"));
    EXPECT_THAT(run.out, HasSubstr("subject \"Free seats at the team dinner\""));
    EXPECT_THAT(run.out, HasSubstr("sender  \"ana.garcia@example.org\""));
    EXPECT_THAT(run.out, HasSubstr("+100  subject.rls line 2  ContainsWord \"free\", any case"));
    // 11 / 12 = 91.67% of the spam and 1 / 12 = 8.33% of the ham; the one ham message is the team
    // dinner listed above.
    EXPECT_THAT(run.out, ContainsRegex("before, training +11 of 12 +91.67% +1 of 12 +8.33%"));
    ExpectClientUntouched();
}

// The current lines that the readers reject go into the proposal byte for byte, where they stood,
// and the report counts them; an empty line is left out, as --import leaves it.
TEST_F(HostLearn, CarriesTheCurrentLinesThatTheReadersRejectAsTheyStand) {
    std::filesystem::create_directory(client_.PathOf("mine"));
    const std::string free = FormatSubjectLine(kSubjectContainsWord, "free", false, "100");
    // Rejected because "ten" stands where the other rules have a number. The single byte E9 is not
    // valid UTF-8, so a conversion on the way through would change the line and fail the
    // comparison below.
    const std::string broken = FormatSubjectLine(kSubjectContains, "caf\xE9", false, "ten");
    client_.Write("mine/subject.rls", testing::RuleFile({broken, "", free, "no rule \x84\xC5"}));
    client_.Write("mine/sender.rls", testing::RuleFile({"x"}));
    // Folders named with a slash at their end are named so, with no second one.
    const std::string mine = client_.PathOf("mine") + "/";
    const std::string out = client_.PathOf("proposal") + "/";
    const ProgramRun run =
        Host("--learn --rules " + mine + " --spam " + kMail + "/spam.mbox --ham " + kMail + "/ham.mbox --out " + out);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Current rules in " + mine +
                                   ": 1 subject, 0 sender; 2 subject lines and 1 sender line that the readers reject "
                                   "are carried over as they stand\n"));
    // The path is the folder with its own slash followed by the file name; a second slash would
    // break the match.
    EXPECT_THAT(run.out, HasSubstr("\nWrote " + out + "subject.rls and " + out + "sender.rls "));
    EXPECT_THAT(run.out, HasSubstr("+100  subject.rls line 3  ContainsWord \"free\""))
        << "numbered as in the file written";
    // Only the start is compared, because learned rules may follow the carried lines.
    EXPECT_THAT(client_.Read("proposal/subject.rls"),
                StartsWith(testing::RuleFile({broken, free, "no rule \x84\xC5"})));
    EXPECT_THAT(client_.Read("proposal/sender.rls"), StartsWith(testing::RuleFile({"x"})));
}

// Another filter is judged in the learner's folds from this file: every message once, in the order
// read, all the spam of one registered domain in one fold, the ham dealt by message. The report
// shows the trade at each ham rate.
TEST_F(HostLearn, WritesItsFoldsAndShowsTheCurve) {
    const std::string folds = client_.PathOf("folds.tsv");
    const std::string plot = client_.PathOf("learn.svg");
    // A 13th ham message, with encoded words in both headers, so that the folds file has text
    // outside ASCII to show.
    client_.Write("cafe.eml",
                  "Subject: =?utf-8?Q?Caf=C3=A9?= at noon\nFrom: =?utf-8?Q?Zo=C3=AB?= <zoe@example.org>\n\n");
    const ProgramRun run =
        Host("--learn --spam " + kMail + "/spam.mbox --ham " + kMail + "/ham.mbox " + client_.PathOf("cafe.eml") +
             " --out " + client_.PathOf("proposal") + " --folds " + folds + " --plot " + plot);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, ContainsRegex("as --max-ham-rate chooses:\n.*\n  0.1 .*\n  0.2 .*\n  0.5 .*\n  1 "));
    // The chart of the same: a point per rate, the chosen one marked, the held-out scores of each kind.
    if (testing::CanReadSvg()) {
        const auto texts = testing::SvgTexts(plot);
        // Ends the test before the empty optional would be read below. Where CanReadSvg says no,
        // only the chart goes unchecked and the folds are still tested.
        ASSERT_TRUE(texts.has_value()) << testing::ReadWholeFile(plot);
        // Every rate chose the same cut on this small mail: one point says so.
        EXPECT_THAT(*texts, IsSupersetOf({"Learning from 12 spam and 13 ham messages in 10 folds",
                                          "0.1%, 0.2%, 0.5%, 1% chosen", "ham flagged (% of held-out ham)",
                                          "spam caught (% of held-out spam)", "held-out spam (12 messages)",
                                          "held-out ham (13 messages)", "threshold 100", "--max-ham-rate 0.2%"}));
        EXPECT_THAT(*texts, Contains(StartsWith("chosen: --max-ham-rate 0.2%: spam caught ")));
    }

    const std::string text = testing::ReadWholeFile(folds);
    // The fold in which each registered domain of a spam sender was first seen.
    std::map<std::string, std::string> foldOfDomain;
    size_t lines = 0;
    size_t spam = 0;
    // A row counts only if a newline ends it, so a last row without one would give 24 and fail the
    // count below.
    for (size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
        const std::string line = text.substr(begin, end - begin);
        const size_t kind = line.find('\t');
        const size_t subject = line.find('\t', kind + 1);
        const size_t sender = line.find('\t', subject + 1);
        ASSERT_NE(sender, std::string::npos) << line;
        EXPECT_EQ(line.find('\t', sender + 1), std::string::npos) << line;
        const std::string fold = line.substr(0, kind);
        const std::string label = line.substr(kind + 1, subject - kind - 1);
        EXPECT_TRUE(label == "spam" || label == "ham") << line;
        spam += label == "spam" ? 1u : 0u;
        // The order read is checked at this one row, which must be a spam message.
        if (lines == 0) {
            EXPECT_EQ(line.substr(subject + 1), "WIN a FREE cruise now!!!\tPrize Desk <prize7731@winners-club.biz>");
        }
        std::string domain = line.substr(line.rfind('@') + 1);
        domain.erase(domain.find_last_not_of('>') + 1);
        domain = domain.substr(domain.rfind('.', domain.rfind('.') - 1) + 1);
        if (label == "spam") {
            // emplace leaves an entry that is already there alone, so where points to the fold of
            // the domain's first message and each later one is compared with it.
            const auto [where, added] = foldOfDomain.emplace(domain, fold);
            EXPECT_EQ(where->second, fold) << domain << " is split";
        }
        ++lines;
    }
    // 12 spam, 12 ham from the mbox and cafe.eml: each message once.
    EXPECT_EQ(lines, 25u);
    EXPECT_EQ(spam, 12u);
    EXPECT_THAT(text, HasSubstr("\tham\tCaf\xC3\xA9 at noon\tZo\xC3\xAB <zoe@example.org>\n")) << "UTF-8, as all else";
}

// Both files or neither: a write that fails on the second file leaves the pair that was there,
// no temporary and no .bak, with the report printed and the error naming the file.
TEST_F(HostLearn, AFailedWriteLeavesThePairThatWasThereAndStillReports) {
    std::filesystem::create_directories(client_.PathOf("mine"));
    std::vector<std::string> many;
    // The current rules go into the proposal, so these 200 lines push sender.rls past the limit
    // while subject.rls stays small. The failure thus comes at the second file, when the first
    // could already have been replaced.
    for (int i = 0; i < 200; ++i) {
        many.push_back(FormatSenderLine(0, "", 4, "sender" + std::to_string(i) + ".example", false, "-9"));
    }
    client_.Write("mine/sender.rls", testing::FileWithHeader(RulesFileHeader, many));  // past the limit below
    std::filesystem::create_directories(client_.PathOf("out"));
    // Old texts that no run would write, so that a replaced file is told from one left alone.
    client_.Write("out/subject.rls", "old subject rules\n");
    client_.Write("out/sender.rls", "old sender rules\n");
    const std::string out = client_.PathOf("out");
    const ProgramRun run = client_.Run("--learn --rules " + client_.PathOf("mine") + " --spam " + kMail +
                                           "/spam.mbox --ham " + kMail + "/ham.mbox --out " + out,
                                       testing::FileSizeLimit(4096));
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.out, HasSubstr("Proposed rules:"));
    EXPECT_THAT(run.out, HasSubstr("No rule file written"));
    // "File too large" is the system's own text for a write past the size limit.
    EXPECT_THAT(run.err, HasSubstr("cannot write " + out + "/sender.rls: File too large; the rule files in " + out +
                                   " are as they were"));
    EXPECT_EQ(client_.Read("out/subject.rls"), "old subject rules\n");
    EXPECT_EQ(client_.Read("out/sender.rls"), "old sender rules\n");
    // Counts the folder's entries instead of looking for certain names, so a leftover of any name
    // fails the test.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(out)) {
        ++files;
    }
    EXPECT_EQ(files, 2u) << "no .tmp, no .bak";
    ExpectClientUntouched();
}

TEST_F(HostLearn, RefusesOneSidedOrEmptyMailAndTheClientsOwnFolder) {
    client_.Write("empty.mbox", "");
    // One refused command line, the exit status it must give and a part of the error text.
    struct Case {
        std::string arguments;
        int status;
        std::string says;
    };
    client_.Write("afile", "");
    // Names a file that does not exist on purpose: reading the mail would report it as skipped, so
    // an error without that word shows that the run stopped earlier.
    const std::string mail =
        " --spam " + kMail + "/spam.mbox " + client_.PathOf("nope.mbox") + " --ham " + kMail + "/ham.mbox";
    // Status 2 is for options that are missing or incomplete, 1 for a complete command line that
    // cannot be carried out. The rows under /proc use a place where no user, not even root, can
    // create files, so they do not depend on who runs the test.
    const Case cases[] = {
        {"--learn --spam " + kMail + "/spam.mbox --out x", 2, "--learn needs mail after both --spam and --ham"},
        {"--learn --ham " + kMail + "/ham.mbox --spam --out x", 2, "--learn needs mail after both --spam and --ham"},
        {"--learn --spam " + kMail + "/spam.mbox --ham " + kMail + "/ham.mbox", 2, "--learn needs --out DIR"},
        {"--learn --spam " + client_.PathOf("empty.mbox") + " --ham " + kMail + "/ham.mbox --out " +
             client_.PathOf("p"),
         1, "nothing to learn from: 0 spam and 12 ham messages read"},
        {"--learn --spam " + kMail + "/spam.mbox --ham " + kMail + "/ham.mbox --out " + client_.PathOf(""), 1,
         "is where the current rules are"},
        {"--learn --rules " + client_.PathOf("missing") + " --spam " + kMail + "/spam.mbox --ham " + kMail +
             "/ham.mbox --out " + client_.PathOf("p"),
         1, "--rules " + client_.PathOf("missing") + " is not a folder"},
        // --out is checked before any mail is read: nothing is skipped.
        {"--learn" + mail + " --out " + client_.PathOf("afile"), 1, "--out " + client_.PathOf("afile") + " is a file"},
        {"--learn" + mail + " --out " + client_.PathOf("afile/p"), 1,
         "--out " + client_.PathOf("afile/p") + " cannot be made: " + client_.PathOf("afile") + " is a file"},
        {"--learn" + mail + " --out /proc/self/p", 1, "--out /proc/self/p cannot be written"},
        {"--learn" + mail + " --out /proc/p", 1,
         "--out /proc/p cannot be written (in /proc): the system makes no files"},
        // So are --folds and --plot, which are written after the learning.
        {"--learn" + mail + " --out " + client_.PathOf("p") + " --folds /proc/f", 1,
         "--folds /proc/f cannot be written (in /proc)"},
        {"--learn" + mail + " --out " + client_.PathOf("p") + " --folds " + client_.PathOf(""), 1,
         "--folds " + client_.PathOf("") + " is a folder"},
        {"--learn" + mail + " --out " + client_.PathOf("p") + " --plot " + client_.PathOf("afile/c.svg"), 1,
         "--plot " + client_.PathOf("afile/c.svg") + " cannot be "},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Host(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.says)) << c.arguments;
        // Holds only for the rows built from mail; the others do not name the missing mailbox.
        if (c.arguments.find("nope.mbox") != std::string::npos) {
            EXPECT_THAT(run.err, Not(HasSubstr("skipped"))) << "no mail read: " << c.arguments;
        }
    }
    ExpectClientUntouched();
    // Several rows above name this folder as --out, so its absence shows that a refused run does
    // not leave even an empty folder behind.
    EXPECT_FALSE(std::filesystem::exists(client_.PathOf("p")));

    // A missing input is skipped and the rest learned from, as scoring does, and the exit status says so.
    const ProgramRun run = Host("--learn" + mail + " --out " + client_.PathOf("q"));
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("skipped " + client_.PathOf("nope.mbox") + ": no such file or folder"));
    EXPECT_THAT(run.out, HasSubstr("Learning from 12 spam and 12 ham messages (1 skipped)"));
    EXPECT_TRUE(std::filesystem::exists(client_.PathOf("q/subject.rls")));
}

}  // namespace
}  // namespace tarvisk
