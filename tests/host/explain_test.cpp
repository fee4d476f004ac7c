// tarvisk-host --explain and --stats: the rows come from the scorers themselves, so they must add
// up to the plug-in's own score for every message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "rules/RuleFormat.h"
#include "tests/support/ClientFolder.h"
#include "tests/support/RuleFiles.h"
#include "tests/support/SvgTexts.h"
#include "tests/support/TempFolder.h"

namespace tarvisk {
namespace {

using testing::ClientFolder;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using testing::ProgramRun;
using testing::RuleFile;

const std::string kExamples = TARVISK_EXAMPLES;
const std::string kFixtures = TARVISK_MAIL_FIXTURES;
// The star is left for the shell to expand, so the list must not be put in quotes when it goes
// into a command line.
const std::string kExampleMail =
    kExamples + "/mail/inbox.mbox " + kExamples + "/mail/message*.eml " + kExamples + "/mail/maildir";

// Returns the first capture group of each match as a number, in the order of the text, so a
// pattern needs a group that holds digits with an optional sign. std::stol takes a leading plus,
// as in +70.
std::vector<long> AllNumbers(const std::string& text, const std::regex& pattern) {
    std::vector<long> numbers;
    // The iterator keeps a pointer to the pattern and does not copy it. The callers' temporary
    // regex lives until the call has returned, which is long enough.
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        numbers.push_back(std::stol((*it)[1]));
    }
    return numbers;
}

TEST(Explain, AgreesWithThePluginOnEveryExampleMessage) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    std::filesystem::copy_file(kExamples + "/subject.rls", client.PathOf("subject.rls"));
    std::filesystem::copy_file(kExamples + "/sender.rls", client.PathOf("sender.rls"));

    const ProgramRun plain = client.Run(kExampleMail);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string plainLog = client.Read("Tarvisk.log");
    // Removed so that the log read later holds the lines of the explaining run alone and can be
    // compared with those of the plain run.
    std::filesystem::remove(client.PathOf("Tarvisk.log"));
    const ProgramRun explained = client.Run("--explain " + kExampleMail);
    ASSERT_EQ(explained.status, 0) << explained.err;
    EXPECT_EQ(explained.err, "");

    // A score in the table is followed by two blanks, while the count in the summary line has one,
    // so the summary is not taken for a row. No threshold is given, so no star stands before a
    // score.
    const std::vector<long> scores = AllNumbers(plain.out, std::regex(R"(\n *(-?\d+)  )"));
    const std::vector<long> totals = AllNumbers(explained.out, std::regex(R"(\n  total (-?\d+))"));
    // Two empty lists would compare equal, so this makes sure that the patterns still find the
    // rows.
    ASSERT_GE(scores.size(), 30u);
    EXPECT_EQ(totals, scores);
    EXPECT_EQ(client.Read("Tarvisk.log"), plainLog) << "explaining logs what scoring logs, once";

    // Each message's rows add up to its total, and at least one stops at the limit.
    size_t blocks = 0;
    // Goes from one message heading to the next. The first is found too, since the report opens
    // with a line of its own and a line break therefore stands before it.
    for (size_t at = explained.out.find("\nmessage "); at != std::string::npos;
         at = explained.out.find("\nmessage ", at + 1), ++blocks) {
        // For the last block the search finds nothing and the length becomes a huge number, which
        // substr cuts down to the end of the text.
        const std::string block = explained.out.substr(at, explained.out.find("\nmessage ", at + 1) - at);
        long sum = 0;
        // The sign is required here: rule rows carry a plus or a minus, while the subject, sender
        // and total lines do not and so stay out of the sum.
        for (long points : AllNumbers(block, std::regex(R"(\n +([+-]\d+)  )"))) {
            sum += points;
        }
        const std::vector<long> total = AllNumbers(block, std::regex(R"(\n  total (-?\d+))"));
        ASSERT_EQ(total.size(), 1u) << block;
        EXPECT_EQ(sum, total[0]) << block;
    }
    // Without this, a heading that the loop does not recognize would leave its message unchecked.
    EXPECT_EQ(blocks, scores.size());
    EXPECT_THAT(explained.out, HasSubstr("stopped at 100 after line"));
    EXPECT_THAT(explained.out, HasSubstr("sender not scored: the subject reached 100"));
}

TEST(Explain, ShowsEachRuleItsSumsAndWhereScoringStopped) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    client.Write("subject.rls",
                 RuleFile({FormatSubjectLine(1, "nothing", false, "5"), FormatSubjectLine(2, "cheap", false, "70"),
                           FormatSubjectLine(6, "", false, "9"), FormatSubjectLine(5, "NOW", true, "40"),
                           FormatSubjectLine(1, "buy", false, "1")}));
    client.Write("sender.rls", RuleFile({FormatSenderLine(0, "", 9, ".biz", false, "8")}));

    // The total is 110 and not 100: the limit ends the reading but does not cut the sum. The
    // sender rule for .biz would match, yet it gets no row because the subject alone has reached
    // the limit.
    const ProgramRun limit =
        client.Run("--explain --threshold 100 --subject 'Buy cheap NOW' --sender 'Shop <x@shop.biz>'");
    EXPECT_EQ(limit.status, 0) << limit.err;
    EXPECT_THAT(limit.out, HasSubstr("\nmessage 1  command line\n"
                                     "  subject  \"Buy cheap NOW\"\n"
                                     "  sender   \"Shop <x@shop.biz>\"\n"
                                     "     +70  subject.rls line 3    ContainsWord \"cheap\", any case\n"
                                     "     +40  subject.rls line 5    EndsWith \"NOW\", case matters\n"
                                     "  subject 110, stopped at 100 after line 5\n"
                                     "  sender not scored: the subject reached 100\n"
                                     "  total 110, at or above 100\n"));

    const ProgramRun both = client.Run("--explain --subject 'cheap' --sender 'Shop <x@shop.biz>'");
    EXPECT_THAT(both.out, HasSubstr("  address  \"x@shop.biz\", user \"x\", domain \"shop.biz\"\n"
                                    "     +70  subject.rls line 3    ContainsWord \"cheap\", any case\n"
                                    "      +8  sender.rls line 2     user No Condition, domain EndsWith \".biz\", "
                                    "any case\n"
                                    "  subject 70, read to the end (6 lines)\n"
                                    "  sender 8, read to the end (2 lines)\n"
                                    "  total 78\n"));
    // The log has one sender although two runs were made, because the first run never came to
    // score its sender.
    EXPECT_EQ(client.Read("Tarvisk.log"), "x@shop.biz\r\nx . shop.biz\r\n");
    // A file with nothing but its header can be read and gives 0, which is different from the
    // missing file tried next.
    client.Write("sender.rls", RuleFile({}));
    EXPECT_THAT(client.Run("--explain --subject 'cheap' --sender 'x@shop.biz'").out,
                HasSubstr("  sender 0, read to the end (1 line)\n"));

    // The subject's row with +70 is still shown, but the total is 0, the same as the plug-in's own
    // score, and the status turns to 1.
    std::filesystem::remove(client.PathOf("sender.rls"));
    const ProgramRun missing = client.Run("--explain --subject 'cheap' --sender 'Shop <x@shop.biz>'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.out, HasSubstr("     +70  subject.rls line 3"));
    EXPECT_THAT(missing.out, HasSubstr("  error: cannot open " + client.PathOf("sender.rls")));
    EXPECT_THAT(missing.out, HasSubstr("  total 0: the plug-in scores 0 when a rule file cannot be read\n"));
    // The whole error output is compared, so both the host's own message and the plug-in's warning
    // must come exactly once.
    EXPECT_EQ(missing.err, "tarvisk-host: cannot open " + client.PathOf("sender.rls") +
                               ": No such file or directory; a message scores 0 while a rule file cannot be read\n"
                               "warning (1 message): Fichero sender.rls no encontrado en " +
                               client.Folder() + "\n")
        << "the warning is the plug-in's, shown once";
    EXPECT_THAT(missing.out, HasSubstr("1 message scored (1 of them 0: cannot open " + client.PathOf("sender.rls")));
}

// --rules reads the two files once for the run; the explanations must be those of reading them for
// every message, as the plug-in's folder is read, whatever the files hold.
TEST(Explain, OnRulesReadOnceGivesWhatReadingThemForEveryMessageGives) {
    const std::string subjectRules =
        RuleFile({FormatSubjectLine(1, "offre", false, "30"), FormatSubjectLine(6, "", false, "9"), "not a rule",
                  FormatSubjectLine(4, "Re", true, "-5")});
    const std::string senderRules = RuleFile({FormatSenderLine(0, "", 9, ".org", false, "20")});
    // An empty string means that the file is not written at all. The case of an empty subject.rls
    // therefore holds the single byte 1A instead, and the Ctrl-Z case has a rule for 50 points
    // after that byte, so the two ways of reading must agree on what follows it.
    struct Case {
        const char* what;
        std::string subject;  // no file when empty
        std::string sender;
    } cases[] = {
        {"the example rules", testing::ReadWholeFile(kExamples + "/subject.rls"),
         testing::ReadWholeFile(kExamples + "/sender.rls")},
        {"rules with LF line ends and a line that is no rule", subjectRules, senderRules},
        {"a wrong header", testing::FileWithHeader("# wrong", {FormatSubjectLine(1, "offre", false, "30")}),
         senderRules},
        {"a Ctrl-Z line", subjectRules + "\x1A" + FormatSubjectLine(1, "a", false, "50") + "\r\n", senderRules},
        {"an empty subject.rls", "\x1A", senderRules},
        {"no sender.rls", subjectRules, ""},
    };
    // The mbox adds a part that is no message, so skipped input is compared along with the rules.
    const std::string mail = kExampleMail + " " + kFixtures + "/three.mbox";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
        testing::TempFolder rules;
        // The pairs hold pointers into the case, so the file contents are not copied. Both folders
        // get the same bytes under the same names.
        for (auto [name, bytes] : {std::pair{"subject.rls", &c.subject}, std::pair{"sender.rls", &c.sender}}) {
            if (!bytes->empty()) {
                client.Write(name, *bytes);
                rules.Write(name, *bytes);
            }
        }
        for (const char* mode : {"--explain ", "--stats "}) {
            const ProgramRun everyMessage = client.Run(mode + mail);
            const ProgramRun once = client.Run(mode + std::string("--rules ") + rules.Folder() + " " + mail);
            // Past the first line, which names the plug-in or the folder, and with the folders alike.
            const auto body = [](const std::string& out, const std::string& folder) {
                // Drops the first line but keeps its line break. The loop ends because the text
                // put in does not contain the folder's path, so each turn leaves one fewer.
                std::string text = out.substr(out.find('\n'));
                for (size_t at; (at = text.find(folder)) != std::string::npos;) {
                    text.replace(at, folder.size(), "FOLDER/");
                }
                return text;
            };
            EXPECT_EQ(body(once.out, rules.Folder()), body(everyMessage.out, client.Folder())) << mode;
            EXPECT_EQ(once.status, everyMessage.status) << mode;
        }
    }
}

TEST(Stats, CountsEachRuleDeadAndNoisyFirst) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    // One message meets "first" and collects 60, 1 for "t", -1 for "irst" and 5 for .com, 65 in
    // all. The threshold of 60 only sorts messages into columns; it does not stop the scoring, so
    // the rules after "first" still count.
    client.Write("subject.rls",
                 RuleFile({FormatSubjectLine(1, "first", false, "60"), FormatSubjectLine(1, "never", false, "50"),
                           FormatSubjectLine(6, "", false, "1"), FormatSubjectLine(1, "t", false, "1"),
                           FormatSubjectLine(1, "irst", false, "-1")}));
    client.Write("sender.rls", RuleFile({FormatSenderLine(0, "", 9, ".com", false, "5")}));
    const std::string mail = kFixtures + "/three.mbox " + kFixtures + "/encoded.eml";

    const ProgramRun table = client.Run("--stats --threshold 60 " + mail);
    EXPECT_EQ(table.status, 1) << "a part of three.mbox is no message";
    // Rules that added nothing come first. The order of the others fits the number of hits on the
    // wrong side: below the threshold for positive points, at or above it for negative ones. "t",
    // "irst" and .com have 1 each and keep their file order; "first" has 0 and comes last.
    EXPECT_THAT(table.out,
                HasSubstr(" added    >=60  below  points  rule\n"
                          "     0       0      0      50  subject.rls line 3    Contains \"never\", any case\n"
                          "     0       0      0       1  subject.rls line 4    IsBlank\n"
                          "     2       1      1       1  subject.rls line 5    Contains \"t\", any case\n"
                          "     1       1      0      -1  subject.rls line 6    Contains \"irst\", any case\n"
                          "     2       1      1       5  sender.rls line 2     user No Condition, domain "
                          "EndsWith \".com\", any case\n"
                          "     1       1      0      60  subject.rls line 2    Contains \"first\", any case\n"
                          "3 messages scored, 1 skipped (1 not a mail message), 1 at or above 60; 2 of 6 "
                          "rules never added points\n"));

    // Without --threshold 60 the message with 65 points no longer counts as having reached the
    // threshold, so that column is 0 throughout and "irst" moves to the end. Fields with commas or
    // quotes are quoted, with inner quotes doubled, and no summary line follows that would break a
    // CSV reader.
    const ProgramRun csv = client.Run("--stats --csv " + mail);
    EXPECT_EQ(csv.status, 1);
    EXPECT_EQ(csv.out,
              "file,line,rule,points,added,reached_threshold\r\n"
              "subject.rls,3,\"Contains \"\"never\"\", any case\",50,0,0\r\n"
              "subject.rls,4,IsBlank,1,0,0\r\n"
              "subject.rls,5,\"Contains \"\"t\"\", any case\",1,2,0\r\n"
              "sender.rls,2,\"user No Condition, domain EndsWith \"\".com\"\", any case\",5,2,0\r\n"
              "subject.rls,2,\"Contains \"\"first\"\", any case\",60,1,0\r\n"
              "subject.rls,6,\"Contains \"\"irst\"\", any case\",-1,1,0\r\n");
}

// The chart of --stats: one histogram per input, each saying how many of its messages reached the
// threshold, and the rules that hit most; a file that cannot be written is refused before any mail
// is read.
TEST(Stats, PlotsTheScoresOfEachInputAndTheRulesThatHitMost) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    // The message from the command line scores 60 and 1, so 61. With the one from the mbox, that
    // makes the 2 hits of "first" that reached 60.
    client.Write("subject.rls",
                 RuleFile({FormatSubjectLine(1, "first", false, "60"), FormatSubjectLine(1, "t", false, "1")}));
    client.Write("sender.rls", RuleFile({}));
    // The inputs by names of their own, run from the client folder, so that the series' titles are
    // the same wherever the tree is; one too long for its panel is written in rows, broken at blanks.
    const std::string longName = "spam that we filed by hand over the last three months of the year.mbox";
    client.Write(longName, testing::ReadWholeFile(kFixtures + "/three.mbox"));
    client.Write("encoded.eml", testing::ReadWholeFile(kFixtures + "/encoded.eml"));
    const std::string plot = client.PathOf("stats.svg");
    // The shell changes into the client folder first, so the inputs can be named without a path.
    // The chart's own path is given in full by PathOf. The long name has blanks and needs its
    // quotes.
    const ProgramRun run =
        client.Run("--stats --threshold 60 --plot " + plot + " '" + longName + "' encoded.eml --subject first",
                   "cd " + client.PathOf("") + " &&");
    EXPECT_EQ(run.status, 1) << "a part of the mbox is no message";
    if (!testing::CanReadSvg()) {
        GTEST_SKIP() << "no Python to parse the SVG with";
    }
    const auto texts = testing::SvgTexts(plot);
    // Has to stop the test here, because the optional is dereferenced right after.
    ASSERT_TRUE(texts.has_value()) << testing::ReadWholeFile(plot);
    // Other texts, such as the numbers on the axes, may be there too, and the order does not
    // matter.
    EXPECT_THAT(*texts, IsSupersetOf(std::vector<std::string>{
                            "Statistics: 4 messages scored, 1 skipped (1 not a mail message)",
                            "1 of 2 messages at or above 60 (50%)",
                            "0 of 1 message at or above 60 (0%)",
                            "command line (1 message)",
                            "encoded.eml (1 message)",
                            "1 of 1 message at or above 60 (100%)",
                            "threshold 60",
                            "score (points)",
                            "The rules that added points",
                            "Contains \"first\", any case",
                            "Contains \"first\", any case: 2 of them reached 60",
                        }));
    // A title in several rows is several texts in the SVG. As rows are broken at blanks, joining
    // them with a blank gives the name back.
    std::string all;
    for (const std::string& text : *texts) {
        all += text + " ";
    }
    EXPECT_THAT(all, HasSubstr(longName + " (2 messages)"));
    // A plain file in the place of a folder makes afile/stats.svg impossible to create; the second
    // path is a folder itself. Both must be refused.
    client.Write("afile", "");
    // Scoring a sender writes to the log, so a log that is the same after each refusal shows that
    // no sender was scored.
    const std::string log = client.Read("Tarvisk.log");
    for (const std::string& where : {client.PathOf("afile/stats.svg"), client.PathOf("")}) {
        const ProgramRun refused = client.Run("--stats --plot " + where + " " + kFixtures + "/three.mbox");
        EXPECT_EQ(refused.status, 1);
        EXPECT_THAT(refused.err, HasSubstr("tarvisk-host: --plot " + where));
        EXPECT_EQ(refused.out, "") << "no mail read";
        EXPECT_EQ(client.Read("Tarvisk.log"), log);
    }
}

}  // namespace
}  // namespace tarvisk
