// Reading mail as it comes: mboxes read to their end whatever lies inside, Maildirs whose bad files
// are skipped one by one, and inputs that would hang or never end refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "mail/MailReader.h"
#include "tests/support/TempFolder.h"

namespace tarvisk::mail {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// Has no slash at its end, so each use adds "/name" itself. The macro has to be set by the build,
// as no file here defines it.
const std::string kFixtures = TARVISK_MAIL_FIXTURES;

// What reading gave: each message's subject, and "where: details" for each skip.
struct Collected final : MailSink {
    // Returning true asks for the next message, so a Collected hears its input to the end.
    bool Message(const MailMessage& message) override {
        subjects.push_back(message.subject);
        origins.push_back(message.origin);
        return true;
    }
    void Skipped(const std::string& where, SkipReason, const std::string& details) override {
        skipped.push_back(where + ": " + details);
    }
    std::vector<std::string> subjects;
    // Where each message came from: the file's path alone for a file that is one message, and the
    // path with " #n" for a message of an mbox.
    std::vector<std::string> origins;
    std::vector<std::string> skipped;
};

// GoogleTest builds a new Mail object for each test, so files that one test writes into folder_
// are not there for the next. InitializeMail runs again before each test and so has to bear
// repeated calls within one process.
class Mail : public ::testing::Test {
  protected:
    void SetUp() override { InitializeMail(); }

    // Reads path to its end into a sink that never stops. The result must be true even where the
    // whole input is refused: a skip is reported to the sink, and false is kept for a sink that
    // asked to stop.
    Collected Read(const std::string& path) const {
        Collected collected;
        EXPECT_TRUE(ReadMail(path, collected));
        return collected;
    }

    testing::TempFolder folder_;
};

// A message of two header lines, the blank line that ends the header, and the body. The subject
// goes in as raw bytes, unencoded and unfolded. Expected places in the tests below count on this
// exact shape: with the default body, Message("one") is 40 bytes in 4 lines, so a change here
// moves those numbers.
std::string Message(const std::string& subject, const std::string& body = "Body.\n") {
    return "From: a@example.org\nSubject: " + subject + "\n\n" + body;
}

// Writes all of bytes to the open file descriptor fd.
void WriteAll(int fd, std::string_view bytes) {
    // write may take fewer bytes than it was given, as a pipe can, so the loop drops what was
    // taken and offers the rest. A failed write leaves only this function, through ASSERT_GT, and
    // the caller goes on.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        ASSERT_GT(n, 0);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// One line of 45 bytes, its line end included. The byte and line numbers expected below include
// it.
const std::string kPostmark = "From a@example.org  Thu Aug 22 13:17:22 2002\n";

TEST_F(Mail, DecodesEncodedWordsInTheSubjectAndTheDisplayName) {
    MailMessage message;
    ASSERT_TRUE(ParseMessage(testing::ReadWholeFile(kFixtures + "/encoded.eml"), message));
    // The expected bytes are Windows-1252, where 0x80 is the euro sign. The literal is split after
    // \xE9 because a hex escape takes every hex digit that follows, and the "c" of "cial" is one.
    // The "e" after \xE9 in the sender needs the same split.
    EXPECT_EQ(message.subject,
              "Prix sp\xE9"
              "cial 50 \x80 \x96 ? offre encore");
    EXPECT_EQ(message.sender,
              "Ren\xE9"
              "e L\xF6we <renee@example.fr>");
}

// Header text in 8 bits that names no charset: UTF-8 when it is valid UTF-8, else Windows-1252
// (its curly quotes and euro sign kept, where Latin-1 would lose them), whatever the locale.
TEST_F(Mail, ReadsUnlabelledEightBitTextAsUtf8ElseWindows1252) {
    // In the first case C3 A9 is valid UTF-8 and becomes the single byte E9, as E2 80 9C becomes
    // 93. In the second, E9 is followed by a blank, which no UTF-8 sequence allows, so the whole
    // text is taken as Windows-1252 and its bytes come out unchanged.
    struct Case {
        const char* raw;
        const char* subject;
    } cases[] = {
        {"Caf\xC3\xA9 \xE2\x80\x9Cgratis\xE2\x80\x9D", "Caf\xE9 \x93gratis\x94"},
        {"Caf\xE9 \x93gratis\x94 \x80", "Caf\xE9 \x93gratis\x94 \x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        MailMessage message;
        ASSERT_TRUE(ParseMessage(Message(c.raw), message));
        EXPECT_EQ(message.subject, c.subject);
    }
}

TEST_F(Mail, ReadsTheDateInUniversalTimeAndZeroWhenThereIsNone) {
    // 20:31:57 at -0400 is 00:31:57 on 22 August in universal time, which gives 1029976317. A
    // missing date and an unreadable one both give 0, and neither keeps the message from being
    // read.
    const std::pair<std::string, int64_t> cases[] = {
        {"Date: Wed, 21 Aug 2002 20:31:57 -0400\n", 1029976317},
        {"Date: Mon, 22 Dec 2025 08:00:00 GMT\n", 1766390400},
        {"", 0},
        {"Date: not a date at all\n", 0},
    };
    for (const auto& [header, date] : cases) {
        MailMessage message;
        ASSERT_TRUE(ParseMessage(header + Message("x"), message)) << header;
        EXPECT_EQ(message.date, date) << header;
    }
}

TEST_F(Mail, ReadsAnMboxToItsEndWhateverLiesInside) {
    // The value alone fills the limit, so the field name and line end push the header past it
    // whatever else the message holds.
    const std::string bigHeader = "X-Big: " + std::string(kMaxHeaderBytes, 'x') + "\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> subjects;
        std::vector<std::string> skipped;
    } cases[] = {
        {"a body line that starts with From after a blank line",
         kPostmark + Message("one", "Hi,\n\nFrom the desk of the CEO:\nbuy\n") + "\n" + kPostmark + Message("two"),
         {"one", "two"},
         {}},
        {"a part with no header",
         kPostmark + Message("one") + "\n" + kPostmark + "\nno header\n\n" + kPostmark + Message("three"),
         {"one", "three"},
         {"m #2 (byte 86, line 7): no mail header in it"}},
        {"CR LF line ends and no line end at the end",
         "From a@b Mon Dec 22 08:00:00 2026\r\nSubject: one\r\n\r\nx\r\n\r\nFrom a@b Mon Dec 22 08:00:00 "
         "2026\r\nSubject: two\r\n\r\nlast",
         {"one", "two"},
         {}},
        {"a postmark line without a blank line before it begins a message",
         kPostmark + Message("one", "x\n") + kPostmark + Message("two"),
         {"one", "two"},
         {}},
        {"a message cut short in its header, then the next postmark line",
         kPostmark + "Subject: cut\nFrom: tr@x.exa\n" + kPostmark + Message("two"),
         {"two"},
         {"m #1 (byte 0, line 1): its header is cut short: the postmark line of the next message (line 4) comes "
          "before the blank line that ends it"}},
        {"binary junk whose first colon comes early",
         kPostmark + Message("one") + "\n" + kPostmark + "\xA1\xA1S:\xB6\xE2\x08o\x9A\n\x01\x02\xFF\n\n" + kPostmark +
             Message("three"),
         {"one", "three"},
         {"m #2 (byte 86, line 7): no mail header in it"}},
        {"binary junk as one message",
         std::string("\xA1\xA1S:\xB6\xE2\x08o\x9A\n\x01\x02\xFF\n"),
         {},
         {"m: no mail header in it"}},
        {"obsolete blanks before the colon", kPostmark + "Subject : spaced\n\nbody\n", {"spaced"}, {}},
        {"a header larger than the limit",
         kPostmark + "Subject: big\n" + bigHeader + "\nbody\n\n" + kPostmark + Message("after"),
         {"after"},
         {"m #1 (byte 0, line 1): its header is larger than 16 MiB"}},
        {"one message without a postmark", Message("single", "\n" + kPostmark + "Subject: not read\n"), {"single"}, {}},
        // what an mbox writer leaves of messages that themselves began with a postmark line
        {"an escaped postmark line first in each message",
         kPostmark + ">From ilug-admin@linux.ie  Tue Aug  6 11:51:02 2002\n" + Message("one") + "\n" + kPostmark +
             ">>From a@b Mon Dec 22 08:00:00 2026\r\n" + Message("two"),
         {"one", "two"},
         {}},
        {"an escaped line that is no postmark",
         kPostmark + ">From the desk\n" + Message("one") + "\n" + kPostmark +
             Message(">From a@b Mon Dec 22 08:00:00 2026"),
         {">From a@b Mon Dec 22 08:00:00 2026"},
         {"m #1 (byte 0, line 1): no mail header in it"}},
        {"a header cut inside a field name at the end",
         kPostmark + "Subject: cut\nFrom: a@example.org\nX-Trunc",
         {"cut"},
         {}},
        {"an empty file", "", {}, {"m: no mail header in it"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder_.Write("m", c.bytes);
        // The skip texts begin with the temporary folder's path, so its length is cut from each to
        // leave what the cases expect, from "m" on.
        const std::string prefix = folder_.PathOf("");
        Collected collected = Read(folder_.PathOf("m"));
        for (std::string& skip : collected.skipped) {
            skip.erase(0, prefix.size());
        }
        EXPECT_EQ(collected.subjects, c.subjects);
        EXPECT_EQ(collected.skipped, c.skipped);
    }
}

// Files are read ahead of the sink in a thread of their own: a sink that stops, or throws, still
// hears nothing past that message, and the reading ends with it.
TEST_F(Mail, HearsNothingPastTheMessageWhereTheSinkStopsOrThrows) {
    // Messages and skips go into one list, so the comparison also checks the order in which they
    // were heard.
    struct Stopping final : MailSink {
        explicit Stopping(bool throwing) : throws(throwing) {}
        bool Message(const MailMessage& message) override {
            // Recorded before the stop or the throw, so message 300 itself is the last entry
            // expected.
            heard.push_back(message.subject);
            if (message.subject == "message 300" && throws) {
                throw std::runtime_error("sink failed");
            }
            return message.subject != "message 300";
        }
        void Skipped(const std::string& where, SkipReason, const std::string&) override {
            // Keeps the text from the "#" on, which leaves out the path. A place without a "#"
            // would make substr throw std::out_of_range, which neither way of running this sink
            // accepts.
            heard.push_back(where.substr(where.find('#')));  // "#11 (byte 770, line 45)"
        }
        bool throws;
        std::vector<std::string> heard;
    };
    // Two thousand messages, in an mbox with a part of no header after every tenth, and in a Maildir.
    std::string mbox;
    std::vector<std::string> inMbox;
    std::vector<std::string> inMaildir;
    fs::create_directories(folder_.PathOf("maildir/cur"));
    for (int i = 1; i <= 2000; ++i) {
        const std::string subject = "message " + std::to_string(i);
        char name[16];
        // Padded with zeros so that name order is number order: "00002" comes before "00010",
        // where "10" would come before "2".
        std::snprintf(name, sizeof name, "%05d", i);
        folder_.Write("maildir/cur/" + std::string(name), Message(subject));
        mbox += kPostmark + Message(subject) + "\n";
        if (i <= 300) {
            inMbox.push_back(subject);
            inMaildir.push_back(subject);
        }
        if (i % 10 == 0) {
            // The part after message 300 lies past the stop, so 290 is the last message whose
            // following part is expected.
            if (i < 300) {
                inMbox.push_back("#" + std::to_string(i + i / 10) + " (byte " + std::to_string(mbox.size()) +
                                 ", line " + std::to_string(std::count(mbox.begin(), mbox.end(), '\n') + 1) + ")");
            }
            mbox += kPostmark + "\nno header\n\n";
        }
    }
    folder_.Write("m", mbox);
    for (const auto& [input, expected] :
         {std::pair{folder_.PathOf("m"), inMbox}, {folder_.PathOf("maildir"), inMaildir}}) {
        for (const bool throws : {false, true}) {
            SCOPED_TRACE(input + (throws ? ", throwing" : ", stopping"));
            Stopping sink(throws);
            if (throws) {
                // The sink's own exception has to reach the caller of ReadMail with its type kept.
                EXPECT_THROW(ReadMail(input, sink), std::runtime_error);
            } else {
                EXPECT_FALSE(ReadMail(input, sink));
            }
            EXPECT_EQ(sink.heard, expected);
        }
    }
}

TEST_F(Mail, NumbersTheMessagesOfAnMbox) {
    const Collected collected = Read(kFixtures + "/three.mbox");
    EXPECT_THAT(collected.subjects, ElementsAre("First", "Tr\xE8s bien"));
    // The part between the two messages is skipped but counted, so the second one read is #3.
    EXPECT_THAT(collected.origins, ElementsAre(kFixtures + "/three.mbox #1", kFixtures + "/three.mbox #3"));
    EXPECT_THAT(collected.skipped, ElementsAre(kFixtures + "/three.mbox #2 (byte 89, line 7): no mail header in it"));
}

TEST_F(Mail, SkipsEachBadFileOrFolderOfAMaildirAndReadsTheRest) {
    struct Case {
        const char* what;
        // Run on a Maildir that has new/ with two good messages and no cur/ yet, so a case can put
        // something else in the place of cur. The name 2.bad sorts between 1.good and 3.good, so
        // the third message shows that reading went on past the bad file. /proc/self/mem opens but
        // fails at the first read, since nothing is mapped at address 0, while a link to itself
        // already fails to open.
        std::function<void(const testing::TempFolder&)> spoil;
        const char* skipped;  // after the folder
    } cases[] = {
        {"a file that cannot be read",
         [](const testing::TempFolder& f) { fs::create_symlink("/proc/self/mem", f.PathOf("new/2.bad")); },
         "new/2.bad: cannot be read: Input/output error"},
        {"a link loop", [](const testing::TempFolder& f) { fs::create_symlink("2.bad", f.PathOf("new/2.bad")); },
         "new/2.bad: cannot be read: Too many levels of symbolic links"},
        {"a FIFO", [](const testing::TempFolder& f) { ASSERT_EQ(mkfifo(f.PathOf("new/2.bad").c_str(), 0600), 0); },
         "new/2.bad: not a regular file"},
        {"a folder", [](const testing::TempFolder& f) { fs::create_directory(f.PathOf("new/2.bad")); },
         "new/2.bad: not a regular file"},
        {"cur/ a link loop", [](const testing::TempFolder& f) { fs::create_symlink("cur", f.PathOf("cur")); },
         "cur: cannot be read: Too many levels of symbolic links"},
        {"cur/ a file", [](const testing::TempFolder& f) { f.Write("cur", ""); }, "cur: not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, as what one case leaves at new/2.bad would stand in the way of
        // the next.
        testing::TempFolder maildir;
        fs::create_directory(maildir.PathOf("new"));
        maildir.Write("new/1.good", Message("first"));
        maildir.Write("new/3.good", Message("third"));
        // A name that begins with a dot is passed over silently: it shows up neither among the
        // subjects nor among the skips.
        maildir.Write("new/.hidden", Message("hidden"));
        c.spoil(maildir);
        const Collected collected = Read(maildir.Folder());
        EXPECT_THAT(collected.subjects, ElementsAre("first", "third"));
        EXPECT_THAT(collected.skipped, ElementsAre(maildir.Folder() + c.skipped));
    }
}

TEST_F(Mail, ReadsAMaildirInNameOrder) {
    fs::create_directory(folder_.PathOf("new"));
    fs::create_directory(folder_.PathOf("cur"));
    folder_.Write("cur/2.b", Message("second"));
    folder_.Write("new/1.a", Message("first"));
    // The folder counts before the file name: all of cur/ is read before new/, so 2.b comes ahead
    // of 1.a.
    EXPECT_THAT(Read(folder_.Folder()).subjects, ElementsAre("second", "first"));
}

// Messages saved beside a Maildir's new/ and cur/ are mail too, even when those hold none.
TEST_F(Mail, ReadsTheEmlFilesBesideAMaildir) {
    fs::create_directory(folder_.PathOf("cur"));
    folder_.Write("a.eml", Message("saved"));
    folder_.Write("notes.txt", "shopping list\n");
    EXPECT_THAT(Read(folder_.Folder()).subjects, ElementsAre("saved"));
}

// Messages saved from a mail client: the folder's .eml files by name, nothing else in it.
TEST_F(Mail, ReadsAFolderOfEmlFilesInNameOrder) {
    // The ending matches in either case of letters, and it has to be the last one: c.eml.txt is
    // left out. Subfolders are not entered.
    folder_.Write("b.EML", Message("second"));
    folder_.Write("a.eml", Message("first"));
    folder_.Write("c.eml.txt", Message("not saved mail"));
    folder_.Write(".d.eml", Message("hidden"));
    folder_.Write("notes.txt", "shopping list\n");
    fs::create_directory(folder_.PathOf("sub"));
    folder_.Write("sub/e.eml", Message("in a subfolder"));
    // Its name makes it a candidate, so unlike sub/ and notes.txt it is reported as a skip.
    fs::create_directory(folder_.PathOf("f.eml"));
    const Collected collected = Read(folder_.Folder());
    EXPECT_THAT(collected.subjects, ElementsAre("first", "second"));
    EXPECT_THAT(collected.origins, ElementsAre(folder_.PathOf("a.eml"), folder_.PathOf("b.EML")));
    EXPECT_THAT(collected.skipped, ElementsAre(folder_.PathOf("f.eml") + ": not a regular file"));
}

TEST_F(Mail, RefusesWhatIsNoMailAndReadsAPipeAsItComes) {
    // Each of these inputs is refused as a whole: one skip that names the path as it was given,
    // and no message.
    struct Case {
        const char* what;
        std::string path;
        const char* skipped;
    } cases[] = {
        {"missing", folder_.PathOf("none"), "no such file or folder"},
        {"a device that never ends", "/dev/zero", "a device or socket, not mail"},
        {"a folder of no mail", folder_.Folder(), "a folder with neither .eml files nor cur/ or new/ in it"},
        {"not mail", kFixtures + "/not-mail.eml", "no mail header in it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Collected collected = Read(c.path);
        EXPECT_THAT(collected.subjects, IsEmpty());
        EXPECT_THAT(collected.skipped, ElementsAre(c.path + ": " + c.skipped));
    }

    const std::string fifo = folder_.PathOf("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The writer needs a thread of its own, because opening a FIFO for writing waits until someone
    // opens it for reading. For the same reason it is joined only after Read: joined earlier,
    // neither side would move.
    std::thread writer(
        [&] { testing::WriteWholeFile(fifo, kPostmark + Message("piped") + "\n" + kPostmark + Message("too")); });
    const Collected piped = Read(fifo);
    writer.join();
    EXPECT_THAT(piped.subjects, ElementsAre("piped", "too"));
}

// From a pipe, a message of an mbox is handed on once its header has come, while the writer waits
// for it before writing more.
TEST_F(Mail, HandsOnAMessageFromAPipeAsSoonAsItsHeaderHasCome) {
    // ReadMailStream calls this sink while the writer thread waits on it, so the lock guards
    // subjects and the condition variable wakes the writer.
    struct Heard final : MailSink {
        bool Message(const MailMessage& message) override {
            const std::lock_guard hold(lock);
            subjects.push_back(message.subject);
            changed.notify_all();
            return true;
        }
        void Skipped(const std::string&, SkipReason, const std::string& details) override { ADD_FAILURE() << details; }
        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::string> subjects;
    } heard;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Set by the writer and read only after the join, so it needs no lock.
    bool heardBeforeMore = false;
    std::thread writer([&] {
        // The header is complete here but the body is not, so a reader that waited for the end of
        // the message would have nothing to hand on.
        WriteAll(fds[1], kPostmark + Message("first", "the body, not yet ended\n"));
        {
            std::unique_lock hold(heard.lock);
            // Gives up the lock while it waits, so that the sink can take it. After 20 seconds
            // without a message it returns false and the writer goes on, so a late reader fails
            // the check below and does not hang the test.
            heardBeforeMore =
                heard.changed.wait_for(hold, std::chrono::seconds(20), [&] { return !heard.subjects.empty(); });
        }
        // Written once the lock is released, so the sink is free to take it for the second
        // message. Closing the write end afterwards is what lets the reader see the end of its
        // input.
        WriteAll(fds[1], "more body\n\n" + kPostmark + Message("second"));
        ::close(fds[1]);
    });
    EXPECT_TRUE(ReadMailStream(fds[0], "pipe", heard));
    writer.join();
    ::close(fds[0]);
    EXPECT_TRUE(heardBeforeMore);
    EXPECT_THAT(heard.subjects, ElementsAre("first", "second"));
}

TEST_F(Mail, AStreamOfBytesWithoutEndIsCutOffAtTheHeaderLimit) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([fd = fds[1]] {
        // Zeros hold neither a line end nor a blank line, so a header made of them never ends and
        // only the size limit can stop the reading.
        const std::string zeros(1 << 20, '\0');
        // Nothing but a failed write ends this loop. That comes once the read end is closed,
        // provided SIGPIPE is ignored, since its default action would end the process.
        while (::write(fd, zeros.data(), zeros.size()) > 0) {
        }
        ::close(fd);
    });
    Collected collected;
    EXPECT_TRUE(ReadMailStream(fds[0], "zeros", collected));
    ::close(fds[0]);
    // Has to follow the close of the read end: while that is open and nobody reads, the writer
    // stays blocked on a full pipe and the join would never return.
    writer.join();
    // The name handed to ReadMailStream stands where a path would, without a number, as the stream
    // does not begin with a postmark line.
    EXPECT_THAT(collected.skipped, ElementsAre("zeros: its header is larger than 16 MiB"));
}

}  // namespace
}  // namespace tarvisk::mail
