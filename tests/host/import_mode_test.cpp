// tarvisk-host --import: the rule files it writes from other mail tools' files, after the rules of
// --rules DIR, and its summary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "rules/RuleFormat.h"
#include "tests/support/ClientFolder.h"
#include "tests/support/RuleFiles.h"

namespace tarvisk {
namespace {

using testing::ClientFolder;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ProgramRun;

// Converts filter files of other mail tools with --import and checks the subject.rls and
// sender.rls that come out, the summary, the errors and the exit status. The rules of the --rules
// folder go first, then the imported ones in the order of the inputs, and a rule that is already
// there is left out. Much of the checking is about what must not change: folders that rules are
// read from, the files that --out held when a run fails, and an output folder that should not come
// into being. Inputs are fixtures or short files written into a client folder by the test.
const std::string kImportFixtures = TARVISK_IMPORT_FIXTURES;

TEST(ImportMode, WritesTheExistingRulesThenTheImportedOnes) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    std::filesystem::create_directory(client.PathOf("current"));
    const std::string existing = FormatSubjectLine(1, "old", false, "5");
    // Only subject.rls is given. The 8 rules with 7 imported in the summary are this one and the
    // seven new ones for the subject.
    testing::WriteWholeFile(client.PathOf("current/subject.rls"), testing::RuleFile({existing}));
    const ProgramRun run =
        client.Run("--import " + kImportFixtures + "/user_prefs " + kImportFixtures + "/spam.sieve --rules " +
                   client.PathOf("current") + " --out " + client.PathOf("out"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("user_prefs (SpamAssassin user_prefs): 9 rules converted, 5 not converted\n"));
    EXPECT_THAT(run.out,
                HasSubstr("spam.sieve (Sieve script): 8 rules converted, 1 duplicate left out, 4 not converted\n"))
        << "*@*.ads.example is in both";
    EXPECT_THAT(run.out, HasSubstr("(8 rules, 7 imported)"));
    const std::string subject = testing::ReadWholeFile(client.PathOf("out/subject.rls"));
    // A search backwards from position 0 can match only at the start, so this is a test for a
    // prefix. The prefix has the header in it, which must therefore come once and before the rule.
    EXPECT_EQ(subject.rfind(testing::RuleFile({existing}), 0), 0u) << "the existing rule first";
    // The points depend on the source: user_prefs is the first input here and gives 70, while the
    // Sieve script imported by itself gives this word 100 in a later test.
    EXPECT_THAT(subject, HasSubstr(FormatSubjectLine(1, "viagra", false, "70") + "\r\n"));
    EXPECT_THAT(testing::ReadWholeFile(client.PathOf("out/sender.rls")),
                HasSubstr(FormatSenderLine(4, "boss", 4, "work.example", false, "-100") + "\r\n"));
    // Importing scores no mail, so no log may appear.
    EXPECT_FALSE(client.HasLog());
}

TEST(ImportMode, ReadsTheCurrentRulesAsLearnDoesUnderAWrongFirstLine) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    std::filesystem::create_directory(client.PathOf("current"));
    const std::string existing = FormatSenderLine(4, "ana", 4, "example.org", false, "-50");
    // The folder has no subject.rls, and that is no error: the run still ends with status 0. The
    // wrong header only causes a warning.
    testing::WriteWholeFile(client.PathOf("current/sender.rls"), "# an older header\r\n\r\n" + existing + "\r\n");
    const ProgramRun run = client.Run("--import " + kImportFixtures + "/user_prefs --rules " +
                                      client.PathOf("current") + " --out " + client.PathOf("out"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("sender.rls: line 1 is not the header; its rules are read all the same"));
    EXPECT_EQ(testing::ReadWholeFile(client.PathOf("out/sender.rls")).rfind(testing::RuleFile({existing}), 0), 0u)
        << "the header written, the rule kept first, the empty line left out";
}

TEST(ImportMode, UnreadableOrUnknownFilesAreReportedAndTheRestWritten) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    testing::WriteWholeFile(client.PathOf("notes.txt"), "nothing to import");
    // The two bad inputs come before the good one, so the rules are written only if the host goes
    // on past them. The status is still 1, to tell a script that something was left behind.
    const ProgramRun run = client.Run("--import " + client.PathOf("missing") + " " + client.PathOf("notes.txt") + " " +
                                      kImportFixtures + "/msgFilterRules.dat --out=" + client.PathOf("out"));
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("missing"));
    EXPECT_THAT(run.err, HasSubstr("notes.txt: not Thunderbird filters"));
    EXPECT_THAT(run.out, HasSubstr("8 rules converted, 8 not converted"));
    EXPECT_TRUE(std::filesystem::exists(client.PathOf("out/sender.rls")));

    EXPECT_EQ(client.Run("--import " + client.PathOf("notes.txt")).status, 2) << "--out is needed";
    // Unlike a bad input, a --rules folder that does not exist ends the run before anything is
    // written. Going on would give a file without the current rules, which could then be taken for
    // the complete set.
    const ProgramRun noRules = client.Run("--import " + kImportFixtures + "/msgFilterRules.dat --rules " +
                                          client.PathOf("no/such") + " --out " + client.PathOf("out2"));
    EXPECT_EQ(noRules.status, 1);
    EXPECT_THAT(noRules.err, HasSubstr("--rules " + client.PathOf("no/such") + " is not a folder"));
    EXPECT_FALSE(std::filesystem::exists(client.PathOf("out2")));
    EXPECT_EQ(client.Run("--out " + client.PathOf("out")).status, 2) << "--out goes with --learn or --import";
}

TEST(ImportMode, NeverWritesWhereRulesAreReadAndKeepsWhatOutHeld) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    // The client folder has its own pair of rule files, different from the ones in current, so
    // that both kinds of folder can be checked: the one beside the plug-in and the one named by
    // --rules.
    const std::string clientSubject = testing::RuleFile({FormatSubjectLine(1, "client", false, "5")});
    const std::string clientSender = testing::RuleFile({FormatSenderLine(0, "", 4, "client.example", false, "9")});
    client.Write("subject.rls", clientSubject);
    client.Write("sender.rls", clientSender);
    std::filesystem::create_directory(client.PathOf("current"));
    client.Write("current/subject.rls", testing::RuleFile({FormatSubjectLine(1, "current", false, "5")}));
    const std::string sieve = kImportFixtures + "/spam.sieve";

    // The client folder is tried in the forms that Folder and Path give, so that the check does
    // not depend on one way of writing the path.
    for (const std::string& out : {client.Folder(), client.Path().string(), client.PathOf("current")}) {
        const ProgramRun run =
            client.Run("--import " + sieve + " --rules " + client.PathOf("current") + " --out " + out);
        EXPECT_EQ(run.status, 1) << out;
        EXPECT_THAT(run.err, HasSubstr("--out " + out + " is where the current rules are")) << out;
    }
    EXPECT_EQ(client.Read("subject.rls"), clientSubject);
    EXPECT_EQ(client.Read("sender.rls"), clientSender);
    // The folder had no sender.rls to begin with; one found here would mean that half of the pair
    // was written before the refusal.
    EXPECT_FALSE(std::filesystem::exists(client.PathOf("current/sender.rls")));

    // Rule files already in --out are kept byte for byte before they are replaced; an older .bak
    // gives way.
    std::filesystem::create_directory(client.PathOf("out"));
    // Has no header and a bare LF at its end, so a backup that was parsed and written anew would
    // differ from it.
    const std::string oldSubject = "old subject rules\n";
    client.Write("out/subject.rls", oldSubject);
    // A backup without a sender.rls beside it. Nothing is there to be kept, so this file must stay
    // as it is.
    client.Write("out/sender.rls.bak", "an older backup");
    const ProgramRun run = client.Run("--import " + sieve + " --out " + client.PathOf("out"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out,
                HasSubstr("kept the rule file that was there as " + client.PathOf("out") + "/subject.rls.bak\n"));
    EXPECT_EQ(client.Read("out/subject.rls.bak"), oldSubject);
    EXPECT_EQ(client.Read("out/sender.rls.bak"), "an older backup") << "no sender.rls was there to keep";
    EXPECT_THAT(client.Read("out/subject.rls"), HasSubstr(FormatSubjectLine(1, "viagra", false, "100")));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(client.PathOf("out"))) {
        names.insert(entry.path().filename().string());
    }
    // Comparing the full set of names catches any leftover, whatever it is called.
    EXPECT_EQ(names, (std::set<std::string>{"sender.rls", "sender.rls.bak", "subject.rls", "subject.rls.bak"}))
        << "no .tmp left";
}

// Both files or neither: a write that fails on the second file leaves the pair that was there,
// no temporary and no .bak, with the summary printed and the error naming the file.
TEST(ImportMode, AFailedWriteLeavesThePairThatWasThere) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    std::filesystem::create_directories(client.PathOf("current"));
    // The 200 rules only have to take 21 bytes each to pass 4096 bytes together. They go into
    // sender.rls, while subject.rls stays small enough to be written, so the failure comes at the
    // second file.
    std::vector<std::string> many;
    for (int i = 0; i < 200; ++i) {
        many.push_back(FormatSenderLine(0, "", 4, "sender" + std::to_string(i) + ".example", false, "9"));
    }
    client.Write("current/sender.rls", testing::RuleFile(many));  // more than the limit below
    std::filesystem::create_directories(client.PathOf("out"));
    // Contents that the host would not write itself, so that a replaced file can be told from an
    // untouched one.
    client.Write("out/subject.rls", "old subject rules\n");
    client.Write("out/sender.rls", "old sender rules\n");
    const ProgramRun run = client.Run("--import " + kImportFixtures + "/spam.sieve --rules " +
                                          client.PathOf("current") + " --out " + client.PathOf("out"),
                                      testing::FileSizeLimit(4096));
    EXPECT_EQ(run.status, 1);
    // The conversion itself worked, so its summary is printed; only the line that reports the
    // written files has to be absent.
    EXPECT_THAT(run.out, HasSubstr("spam.sieve (Sieve script): "));
    EXPECT_THAT(run.out, Not(HasSubstr("Wrote")));
    EXPECT_THAT(run.err, HasSubstr("cannot write " + client.PathOf("out") +
                                   "/sender.rls: File too large; the rule "
                                   "files in " +
                                   client.PathOf("out") + " are as they were"));
    EXPECT_EQ(client.Read("out/subject.rls"), "old subject rules\n");
    EXPECT_EQ(client.Read("out/sender.rls"), "old sender rules\n");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(client.PathOf("out"))) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"sender.rls", "subject.rls"})) << "no .tmp, no .bak";
}

TEST(ImportMode, WritesNothingWhenNothingConverts) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    std::filesystem::create_directory(client.PathOf("out"));
    const std::string held = testing::RuleFile({FormatSubjectLine(1, "held", false, "5")});
    client.Write("out/subject.rls", held);
    // Six bytes that are no text in a known format. The literal is cut after \x7f because the E
    // that follows would be read as part of the hex escape.
    client.Write("junk.bin", std::string("\x7f"
                                         "ELF\x02\x01",
                                         6));
    // A valid script, but its test is on a header that is neither the subject nor the sender, so
    // there is no table its rule could go into.
    client.Write("other.sieve",
                 "require \"fileinto\";\nif header :contains \"x-spam\" \"yes\" { fileinto \"Junk\"; }\n");
    for (const char* input : {"junk.bin", "other.sieve"}) {
        // The --rules folder has a rule that could be copied, yet out2 must not appear: existing
        // rules alone are no reason to write.
        const ProgramRun run = client.Run("--import " + client.PathOf(input) + " --rules " + client.PathOf("out") +
                                          " --out " + client.PathOf("out2"));
        EXPECT_EQ(run.status, 1) << input;
        EXPECT_THAT(run.err, HasSubstr("no rule converted; nothing written")) << input;
        EXPECT_FALSE(std::filesystem::exists(client.PathOf("out2"))) << input;
    }
    // Now --out is a folder with rules in it. They must stay as they are, and no backup may be
    // made for a write that does not take place.
    const ProgramRun run = client.Run("--import " + client.PathOf("junk.bin") + " --out " + client.PathOf("out"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(client.Read("out/subject.rls"), held);
    EXPECT_FALSE(std::filesystem::exists(client.PathOf("out/subject.rls.bak")));
}

TEST(ImportMode, AScriptThatCannotBeReadWritesNothing) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    client.Write("open.sieve",
                 "if header :is \"subject\" \"a\" { discard; }\nif header :is \"subject\" \"b { discard; }\n");
    const ProgramRun run = client.Run("--import " + client.PathOf("open.sieve") + " --out " + client.PathOf("out"));
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("open.sieve: line 2: the string that begins here is never closed"));
    EXPECT_FALSE(std::filesystem::exists(client.PathOf("out")));
}

TEST(ImportMode, HugeScoresMakeRulesThatTheReadersTake) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    // The score is far outside the range of an int and has to be brought to its edge. The i after
    // the pattern becomes a rule for any case.
    client.Write("prefs", "header FRIEND Subject =~ /hello/i\nscore FRIEND -1e300\n");
    const ProgramRun run = client.Run("--import " + client.PathOf("prefs") + " --out " + client.PathOf("out"));
    EXPECT_EQ(run.status, 0) << run.err;
    // Both files are written even when one table is empty, so sender.rls is there with 0 rules.
    EXPECT_THAT(run.out, HasSubstr("/subject.rls (1 rule, 1 imported) and "));
    EXPECT_THAT(run.out, HasSubstr("/sender.rls (0 rules, 0 imported)\n"));
    // The lowest value written is -2147483647, one above the smallest 32-bit int.
    EXPECT_EQ(client.Read("out/subject.rls"), testing::RuleFile({FormatSubjectLine(1, "hello", false, "-2147483647")}));
    // Reads the result back with the host's own check, which would fail if the number were out of
    // range for the rule reader.
    const ProgramRun check = client.Run("--check --rules " + client.PathOf("out"));
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

TEST(ImportMode, FormatsByContentDuplicatesLeftOutAndTheAllowCautionOnce) {
    ClientFolder client(TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH);
    std::filesystem::create_directory(client.PathOf("current"));
    // The same rule as the first address of whitelist_from in p2, so that address counts as a
    // duplicate of an existing rule and not of an imported one.
    testing::WriteWholeFile(client.PathOf("current/sender.rls"),
                            testing::RuleFile({FormatSenderLine(4, "boss", 4, "work.example", false, "-100")}));
    // Named as neither format would be; "required_score" once made it a Sieve script.
    testing::WriteWholeFile(client.PathOf("p2"),
                            "# prefs\nrequired_score 10\nheader R1 Subject =~ /casino/i\nscore R1 5\n"
                            "whitelist_from boss@work.example friend@home.example\n");
    testing::WriteWholeFile(client.PathOf("p3.txt"), "whitelist_from other@home.example\n");
    // Neither the .dat ending nor the name says Sieve. The script gives two rules, and casino is
    // already there from p2 with the same 100 points, so only poker is new.
    testing::WriteWholeFile(client.PathOf("rules.dat"),
                            "if header :contains \"subject\" [\"casino\", \"poker\"] { discard; }\n");
    // The order of the inputs decides which file is charged with a duplicate: p2 comes first and
    // keeps casino, rules.dat loses it.
    const ProgramRun run = client.Run("--import " + client.PathOf("p2") + " " + client.PathOf("p3.txt") + " " +
                                      client.PathOf("rules.dat") + " --rules " + client.PathOf("current") + " --out " +
                                      client.PathOf("out"));
    EXPECT_EQ(run.status, 0) << run.err;
    // casino and friend are converted and boss is the duplicate, which leaves required_score as
    // the line that is not converted.
    EXPECT_THAT(run.out, HasSubstr("p2 (SpamAssassin user_prefs): 2 rules converted, 1 duplicate left out, "
                                   "1 not converted\n"));
    EXPECT_THAT(run.out,
                HasSubstr("rules.dat (Sieve script): 1 rule converted, 1 duplicate left out, 0 not converted\n"));
    EXPECT_THAT(run.out, HasSubstr("-> subject Contains \"casino\", any case, +100: left out, already in the tables"));
    EXPECT_EQ(
        testing::ReadWholeFile(client.PathOf("out/subject.rls")),
        testing::RuleFile({FormatSubjectLine(1, "casino", false, "100"), FormatSubjectLine(1, "poker", false, "100")}));
    // The existing rule stays in front, followed by the addresses of p2 and then of p3.txt.
    EXPECT_EQ(testing::ReadWholeFile(client.PathOf("out/sender.rls")),
              testing::RuleFile({FormatSenderLine(4, "boss", 4, "work.example", false, "-100"),
                                 FormatSenderLine(4, "friend", 4, "home.example", false, "-100"),
                                 FormatSenderLine(4, "other", 4, "home.example", false, "-100")}));
    // The 2 are friend and other. The file has three rules with negative points, but boss was
    // there before and does not count as imported.
    const std::string caution = "the 2 allow rules (negative points) cannot save a message whose subject alone";
    EXPECT_THAT(run.out, HasSubstr(caution));
    // The first and the last place found are the same only if the text occurs once, although allow
    // rules came from two inputs.
    EXPECT_EQ(run.out.find(caution), run.out.rfind(caution)) << "once for the whole run";

    // The script alone gives only rules with positive points, so the caution would have nothing to
    // refer to.
    const ProgramRun blocking =
        client.Run("--import " + client.PathOf("rules.dat") + " --out " + client.PathOf("out2"));
    EXPECT_THAT(blocking.out, Not(HasSubstr("allow rule"))) << "no allow rule, no caution";
}

}  // namespace
}  // namespace tarvisk
