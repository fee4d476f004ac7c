// What a run of tarvisk-host tells beyond the scores: a log the plug-in cannot write, output that
// cannot be written or is no longer read, the plug-in's dialogs once each, and scoring on rules of
// the user's own choosing with --rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "rules/RuleFormat.h"
#include "tests/support/ClientFolder.h"
#include "tests/support/RuleFiles.h"

namespace tarvisk {
namespace {

using testing::ClientFolder;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ProgramRun;
using testing::RuleFile;
namespace fs = std::filesystem;

// count messages with the subject "offre" (30 points) from a@b.fr.
std::string Mbox(size_t count) {
    // Numbering the subjects from 0 makes each message distinct: Mbox(3) gives "offre 0", "offre
    // 1" and "offre 2". Tests rely on these numbers to wait for one row or to match one message
    // only. The empty line after the body sets off the next "From " line.
    std::string mbox;
    for (size_t i = 0; i < count; ++i) {
        mbox +=
            "From a@b.fr Mon Dec 22 08:00:00 2026\nFrom: a@b.fr\nSubject: offre " + std::to_string(i) + "\n\nbody\n\n";
    }
    return mbox;
}

// GoogleTest builds a new fixture for each test, so a test may delete or rewrite these files
// without touching the next one. Cases looped inside one test do share the folder and must put
// back what they change.
class HostRun : public ::testing::Test {
  protected:
    HostRun() {
        // With these two files each message of three.mbox scores 30: the subject rule gives the
        // points, and the sender rule adds 0. The second file is there so that scoring finds both
        // files.
        client_.Write("subject.rls", RuleFile({FormatSubjectLine(1, "offre", false, "30")}));
        client_.Write("sender.rls", RuleFile({FormatSenderLine(0, "", 9, ".fr", false, "0")}));
        client_.Write("three.mbox", Mbox(3));
    }

    size_t LogLines() const {
        const std::string log = client_.Log();
        return static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
    }

    ClientFolder client_{TARVISK_HOST_PATH, TARVISK_PLUGIN_PATH};
};

TEST_F(HostRun, SaysOnceWhenTheLogCannotBeWritten) {
    const struct {
        const char* what;
        std::function<void(const ClientFolder&)> obstruct;
        bool told;
    } cases[] = {
        {"a folder named Tarvisk.log", [](const ClientFolder& f) { fs::create_directory(f.PathOf("Tarvisk.log")); },
         true},
        {"a link into a missing folder",
         [](const ClientFolder& f) { fs::create_symlink(f.PathOf("missing/Tarvisk.log"), f.PathOf("Tarvisk.log")); },
         true},
        {"a link to a full disk",
         [](const ClientFolder& f) { fs::create_symlink("/dev/full", f.PathOf("Tarvisk.log")); }, true},
        {"a link to /dev/null, which takes every line",
         [](const ClientFolder& f) { fs::create_symlink("/dev/null", f.PathOf("Tarvisk.log")); }, false},
        {"a missing sender.rls, which ends scoring after the log",
         [](const ClientFolder& f) { fs::remove(f.PathOf("sender.rls")); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have left a file, a folder or a link here, and remove_all takes
        // any of them. It removes a link itself and does not follow it, so /dev/null and /dev/full
        // are untouched.
        fs::remove_all(client_.PathOf("Tarvisk.log"));
        // Written before obstruct runs, because one of the cases deletes it and would otherwise
        // have its work undone.
        client_.Write("sender.rls", RuleFile({FormatSenderLine(0, "", 9, ".fr", false, "0")}));
        c.obstruct(client_);
        const ProgramRun run = client_.Run(client_.PathOf("three.mbox"));
        const std::string told = client_.PathOf("Tarvisk.log") + " cannot be written";
        if (c.told) {
            // The rows still come out, but with 0 where the subject rule alone would give 30.
            EXPECT_THAT(run.out, HasSubstr("     0  a@b.fr"));
            EXPECT_EQ(run.status, 1);
            EXPECT_THAT(run.err, HasSubstr(told));
            // The first and the last place of the text are the same only if it occurs once. Two
            // absent results would be equal too, which is why the check above must come first.
            EXPECT_EQ(run.err.find(told), run.err.rfind(told)) << "once per run";
            // Under --explain the rules add up to 30 while the score is 0. That gap must be put
            // down to the log and not to a rule file that changed during the run.
            const ProgramRun explained = client_.Run("--explain " + client_.PathOf("three.mbox"));
            EXPECT_EQ(explained.status, 1);
            EXPECT_THAT(explained.err, HasSubstr(told));
            EXPECT_THAT(explained.err, Not(HasSubstr("did a rule file change"))) << "the log, not the rules";
        } else {
            EXPECT_THAT(run.err, Not(HasSubstr(told)));
        }
    }
}

TEST_F(HostRun, ReportsOutputThatCannotBeWritten) {
    // big.mbox fills the output's buffer many times over, so that the write that fails comes long
    // before the end; its reason is kept all the same.
    client_.Write("big.mbox", Mbox(3000));
    // --help and --version score no mail, so they show that the check on output does not depend on
    // a mailbox being read.
    for (const std::string& arguments :
         {client_.PathOf("three.mbox"), client_.PathOf("big.mbox"), std::string("--help"), std::string("--version")}) {
        // /dev/full opens normally and then refuses each write for lack of space, so the fault
        // shows only when output is really written. For the short outputs that may be as late as
        // the last flush.
        const ProgramRun full = client_.Run(arguments + " >/dev/full");
        EXPECT_EQ(full.status, 1) << arguments;
        EXPECT_THAT(full.err, HasSubstr("cannot write the output: No space left on device")) << arguments;
    }
    // Here the shell closes standard output before the host starts, so there is no descriptor to
    // write to and the reason differs from the one for a full disk.
    const ProgramRun closed = client_.Run(client_.PathOf("three.mbox") + " >&-");
    EXPECT_EQ(closed.status, 1);
    EXPECT_THAT(closed.err, HasSubstr("cannot write the output: Bad file descriptor"));
}

TEST_F(HostRun, StopsPromptlyWhenTheReaderGoesAway) {
    constexpr size_t kMessages = 20000;
    client_.Write("big.mbox", Mbox(kMessages));
    // The caller ignores SIGPIPE, as some shells and language runtimes leave it.
    const ProgramRun run = client_.Run(client_.PathOf("big.mbox") + " | head -1", "trap '' PIPE;");
    EXPECT_THAT(run.out, HasSubstr("Quorvantis"));
    // The rows go to head, so the log is what tells how far scoring went. The limit is 20000 / 5 =
    // 4000 lines, which leaves room for rows that were already buffered when head ended.
    EXPECT_LT(LogLines(), kMessages / 5) << "the host went on scoring after head had gone";
    EXPECT_EQ(run.err, "") << "ended by the signal, with nothing to say";
}

// From a pipe each message's row goes out as soon as its header has come: the writer waits for the
// first row (20 s at most) before it writes the next message.
TEST_F(HostRun, ShowsTheRowOfAMessageFromAPipeBeforeTheNextComes) {
    client_.Write("one.mbox", Mbox(1));
    const std::string rows = client_.PathOf("rows");
    // The text ends in a pipe sign, so the host started after it reads this group as standard
    // input. The loop gives up after 400 rounds of 0.05 s, which keeps a host that holds its rows
    // back from hanging the test.
    const std::string writer = "{ cat " + client_.PathOf("one.mbox") + "; i=0; until grep -q 'offre 0' " + rows +
                               " || [ $i -ge 400 ]; do sleep 0.05; i=$((i+1)); done; grep -c offre " + rows + " >" +
                               client_.PathOf("seen") +
                               "; printf 'From a@b.fr Mon Dec 22 08:00:00 2026\\nSubject: offre "
                               "next\\n\\n'; } |";
    const ProgramRun run = client_.Run("- >" + rows, writer);
    EXPECT_EQ(run.status, 0) << run.err;
    // The count is taken before the second message is written, so 1 means that the first row had
    // already reached the file. A host that waited for more input would leave 0 here.
    EXPECT_EQ(client_.Read("seen"), "1\n");
    EXPECT_THAT(client_.Read("rows"), HasSubstr("offre next"));
}

TEST_F(HostRun, ShowsProgressOnlyOnATerminal) {
    // Mail that keeps coming for longer than the half second before the first redraw, however fast
    // the host reads: a pipe that pauses between two mailboxes.
    client_.Write("big.mbox", Mbox(2000));
    // The parentheses make both cat commands and the pause one stream, so the host sees a single
    // input that stays open during the sleep.
    const std::string slowMail = "(cat " + client_.PathOf("big.mbox") + "; sleep 1; cat " + client_.PathOf("big.mbox") +
                                 ") | " + client_.PathOf("tarvisk-host") + " -";
    // The order of the redirections matters: standard error first takes the place of the captured
    // output, and only then is standard output thrown away.
    const testing::CommandRun plain = testing::RunCommand(slowMail + " 2>&1 >/dev/null");  // standard error only
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, "");
    // script(1) gives the host a terminal and keeps what it wrote there.
    const testing::CommandRun terminal = testing::RunCommand("script -qec \"" + slowMail + " >/dev/null\" " +
                                                             client_.PathOf("typescript") + " >/dev/null");
    // The -e option makes script return the status of the command it ran, so this checks the host
    // and not script itself.
    EXPECT_EQ(terminal.status, 0);
    // Carriage return and the escape sequence that clears to the end of the line show that
    // progress is redrawn in place.
    EXPECT_THAT(client_.Read("typescript"), ::testing::ContainsRegex("\r\x1B\\[K[0-9]+ messages, [0-9]+ a second, "));
}

TEST_F(HostRun, ShowsEachDialogOnceInUtf8WithItsCount) {
    // The rule in this file is sound and only its header is wrong. The host can therefore read it,
    // and the complaint about it has to come from the plug-in.
    client_.Write("subject.rls",
                  testing::FileWithHeader("# wrong header", {FormatSubjectLine(1, "offre", false, "30")}));
    fs::remove(client_.PathOf("sender.rls"));
    const ProgramRun run = client_.Run(client_.PathOf("three.mbox"));
    // The whole of standard error is compared, so the order counts as well: first the host's own
    // fault, then each dialog with the number of messages that raised it.
    EXPECT_EQ(run.err, "tarvisk-host: cannot open " + client_.PathOf("sender.rls") +
                           ": No such file or directory; a message scores 0 while a rule file cannot be read\n"
                           "error (3 messages): El fichero de reglas subjects.rls tiene una versi\xC3\xB3n incorrecta\n"
                           "    Actualice el plugin a la \xC3\xBAltima versi\xC3\xB3n\n"
                           "warning (3 messages): Fichero sender.rls no encontrado en " +
                           client_.Folder() + "\n");
}

TEST_F(HostRun, FailsAndSaysSoWhenARuleFileCannotBeRead) {
    // "offre 2" reaches 100 on its subject alone, so a missing sender.rls costs it nothing.
    const std::string subjectRules =
        RuleFile({FormatSubjectLine(1, "offre", false, "30"), FormatSubjectLine(1, "offre 2", false, "100")});
    // The leading space lets the path be appended directly to the options of each case.
    const std::string mail = " " + client_.PathOf("three.mbox");
    client_.Write("afile", "");
    const std::string missing = ": No such file or directory";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string arguments;
        std::string fault;
        // How many of the three messages score 0 because of the fault. Without sender.rls it is 2,
        // since "offre 0" and "offre 1" have only 30 points from the subject, while "offre 2"
        // matches both rules.
        int unscored;
    } cases[] = {
        {"no subject.rls", [&] { fs::remove(client_.PathOf("subject.rls")); }, mail,
         "cannot open " + client_.PathOf("subject.rls") + missing, 3},
        {"no sender.rls", [&] { fs::remove(client_.PathOf("sender.rls")); }, "--threshold 100" + mail,
         "cannot open " + client_.PathOf("sender.rls") + missing, 2},
        {"sender.rls a folder",
         [&] {
             fs::remove(client_.PathOf("sender.rls"));
             fs::create_directory(client_.PathOf("sender.rls"));
         },
         "--stats" + mail, "cannot read " + client_.PathOf("sender.rls") + ": Is a directory", 2},
        {"--rules not there", [] {}, "--stats --rules " + client_.PathOf("none") + mail,
         "cannot open " + client_.PathOf("none/subject.rls") + missing, 3},
        {"--rules a file", [] {}, "--explain --rules " + client_.PathOf("afile") + mail,
         "cannot open " + client_.PathOf("afile/subject.rls") + ": Not a directory", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files have to be whole before arrange breaks one of them. This line restores the
        // subject rules, and the end of the loop restores the sender file for the next case.
        client_.Write("subject.rls", subjectRules);
        c.arrange();
        const ProgramRun run = client_.Run(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.out,
                    HasSubstr("3 messages scored (" + std::to_string(c.unscored) + " of them 0: " + c.fault + ")"));
        EXPECT_THAT(run.err,
                    HasSubstr("tarvisk-host: " + c.fault + "; a message scores 0 while a rule file cannot be read\n"));
        // One case leaves a folder under this name, which has to go before a file can be written
        // there.
        fs::remove_all(client_.PathOf("sender.rls"));
        client_.Write("sender.rls", RuleFile({}));
    }
}

TEST_F(HostRun, ScoresOnTheRulesOfAnotherFolderWithoutPluginLogOrDialogs) {
    testing::TempFolder rules;
    rules.Write("subject.rls", RuleFile({FormatSubjectLine(1, "offre", false, "70")}));
    const std::string mail = client_.PathOf("three.mbox");
    // The named plug-in does not exist, so these runs can succeed only if --rules keeps the host
    // from needing it.
    const std::string elsewhere = "--plugin " + client_.PathOf("none.TBP") + " --rules " + rules.Path().string();

    const ProgramRun explained = client_.Run("--explain " + elsewhere + " " + mail);
    EXPECT_EQ(explained.status, 1) << "sender.rls is missing";
    EXPECT_THAT(explained.out, HasSubstr("Rules in " + rules.Folder() + "\n"));
    EXPECT_THAT(explained.out, HasSubstr("     +70  subject.rls line 2    Contains \"offre\", any case\n"));
    EXPECT_THAT(explained.out, HasSubstr("  error: cannot open " + rules.PathOf("sender.rls")));
    EXPECT_THAT(explained.err, Not(HasSubstr("warning"))) << "no dialog for the missing sender.rls";

    // A file with a header and no rules is enough: the same mail and options that ended with
    // status 1 now end with 0.
    rules.Write("sender.rls", RuleFile({}));
    const ProgramRun stats = client_.Run("--stats " + elsewhere + " " + mail);
    EXPECT_EQ(stats.status, 0) << stats.err;
    EXPECT_THAT(stats.out, HasSubstr("     3       0      3      70  subject.rls line 2"));

    const ProgramRun check = client_.Run("--check " + elsewhere);
    EXPECT_THAT(check.out, HasSubstr(rules.PathOf("subject.rls") + ": 2 lines, 1 rule\n"));

    // Both folders are checked, since a log could be written beside the client or beside the rules
    // that were read.
    EXPECT_FALSE(client_.HasLog());
    EXPECT_FALSE(fs::exists(rules.PathOf("Tarvisk.log")));
}

}  // namespace
}  // namespace tarvisk
