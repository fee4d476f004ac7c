// An mbox read in blocks: a postmark line, a blank line or a header line that a block boundary
// cuts in two is read as if it came whole, and the places of a long body's lines are counted right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/MailReader.h"
#include "tests/support/TempFolder.h"

namespace tarvisk::mail {
namespace {

struct Subjects final : MailSink {
    bool Message(const MailMessage& message) override {
        subjects.push_back(message.subject);
        return true;
    }
    void Skipped(const std::string& where, SkipReason, const std::string& details) override {
        subjects.push_back("skipped " + where + ": " + details);
    }
    std::vector<std::string> subjects;
};

TEST(MailStream, ReadsLinesThatABlockBoundaryCuts) {
    InitializeMail();
    constexpr size_t kBlock = 64 * 1024;  // the size of the host's reads
    const std::string postmark = "From a@example.org  Thu Aug 22 13:17:22 2002\n";
    const std::string first = postmark + "Subject: one\n\n";
    // The second message's blank line, postmark line and header lines each fall across the boundary
    // for some cut; so does a body line that begins "From " and is no postmark.
    for (size_t cut = 0; cut < 80; ++cut) {
        SCOPED_TRACE(cut);
        const std::string tail = "\nFrom the desk\n\n" + postmark + "Subject: two\n\nbody\n";
        std::string bytes = first + std::string(kBlock - first.size() - cut, 'x') + "\n" + tail;
        testing::TempFolder folder;
        folder.Write("m", bytes);
        Subjects read;
        EXPECT_TRUE(ReadMail(folder.PathOf("m"), read));
        EXPECT_EQ(read.subjects, (std::vector<std::string>{"one", "two"}));
    }
}

TEST(MailStream, CountsTheLinesAndBytesOfBodiesThatSpanManyBlocks) {
    InitializeMail();
    const std::string postmark = "From a@example.org  Thu Aug 22 13:17:22 2002\n";
    constexpr size_t kBodyLines = 100000;  // about three blocks
    std::string bytes = postmark + "Subject: one\n\n";
    for (size_t i = 0; i < kBodyLines; ++i) {
        bytes += i % 7 == 0 ? "From the desk\n" : "line\n";
    }
    const size_t partAt = bytes.size();
    bytes += postmark + "\nno header\n";
    testing::TempFolder folder;
    folder.Write("m", bytes);
    Subjects read;
    EXPECT_TRUE(ReadMail(folder.PathOf("m"), read));
    EXPECT_EQ(read.subjects, (std::vector<std::string>{
                                 "one", "skipped " + folder.PathOf("m") + " #2 (byte " + std::to_string(partAt) +
                                            ", line " + std::to_string(kBodyLines + 4) + "): no mail header in it"}));
}

}  // namespace
}  // namespace tarvisk::mail
