/*
 * Checks the conversion between UTF-8 and Windows-1252 and the reading of mail from single files,
 * mbox files and Maildir folders. ReadMail fills the MailReading it is given: messages holds
 * subjects and senders as Windows-1252 text, skipped names what was no message. The fixture calls
 * InitializeMail before each test and gives it an empty reading. A path that cannot be read at all
 * raises std::runtime_error instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "host/Cp1252.h"
#include "host/MailReader.h"
#include "tests/support/TempFolder.h"

namespace tarvisk::host {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string kFixtures = TARVISK_HOST_FIXTURES;

TEST(Cp1252, ConvertsWithQuestionMarksForWhatItLacks) {
    struct Case {
        const char* utf8;
        std::string cp1252;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93", "caf\xE9 \x80 \x96"},  // é € –
        {"\xCE\xA9 \xD0\x94", "? ?"},                                    // Ω Д
        {"\xF0\x9F\x8E\x89!", "?!"},                                     // an emoji
        {"bad \xC3 byte", "bad ? byte"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        // One "?" stands for a whole character, not for a byte: the emoji's four bytes become one.
        // A stray byte that is not valid UTF-8 also costs one "?".
        EXPECT_EQ(ToWindows1252(c.utf8), c.cp1252);
    }
    // Byte 81 has no character in Windows-1252, so the way back gives U+FFFD, the three bytes EF
    // BF BD.
    EXPECT_EQ(FromWindows1252("caf\xE9 \x80\x81"), "caf\xC3\xA9 \xE2\x82\xAC\xEF\xBF\xBD");
}

class Mail : public ::testing::Test {
  protected:
    void SetUp() override { InitializeMail(); }
    MailReading reading_;
};

TEST_F(Mail, DecodesEncodedWordsInTheSubjectAndTheDisplayName) {
    ReadMail(kFixtures + "/encoded.eml", reading_);
    ASSERT_EQ(reading_.messages.size(), 1u);
    // The literal is split because a hex escape takes every hex digit that follows: "\xE9c" would
    // be read as one number. The "e" after E9 in the sender needs the same.
    EXPECT_EQ(reading_.messages[0].subject,
              "Prix sp\xE9"
              "cial 50 \x80 \x96 ? offre encore");
    EXPECT_EQ(reading_.messages[0].sender,
              "Ren\xE9"
              "e L\xF6we <renee@example.fr>");
    EXPECT_THAT(reading_.skipped, ::testing::IsEmpty());
}

TEST_F(Mail, ReadsAnMboxAndSkipsWhatIsNoMessage) {
    ReadMail(kFixtures + "/three.mbox", reading_);
    ASSERT_EQ(reading_.messages.size(), 2u);
    EXPECT_EQ(reading_.messages[0].sender, "Doe, John <john@doe.com>");
    EXPECT_EQ(reading_.messages[0].subject, "First");
    EXPECT_EQ(reading_.messages[1].sender, "plain@example.com");
    EXPECT_EQ(reading_.messages[1].subject, "Tr\xE8s bien");
    // A skipped entry takes no place in messages and does not stop the reading.
    EXPECT_THAT(reading_.skipped, ElementsAre(HasSubstr("three.mbox #2")));
}

TEST_F(Mail, ReadsAMaildirInNameOrder) {
    testing::TempFolder maildir;
    std::filesystem::create_directory(maildir.PathOf("new"));
    std::filesystem::create_directory(maildir.PathOf("cur"));
    maildir.Write("cur/2.b", "From: b@x\nSubject: second\n\n.\n");
    maildir.Write("new/1.a", "From: a@x\nSubject: first\n\n.\n");
    maildir.Write("new/.hidden", "From: h@x\nSubject: hidden\n\n.\n");
    ReadMail(maildir.Folder(), reading_);
    // "2.b" comes before "1.a" because the folder counts first, cur before new. The name with a
    // leading dot is left out, and no tmp folder is needed.
    ASSERT_EQ(reading_.messages.size(), 2u);
    EXPECT_EQ(reading_.messages[0].subject, "second");
    EXPECT_EQ(reading_.messages[1].subject, "first");
}

TEST_F(Mail, RaisesForWhatCannotBeRead) {
    EXPECT_THROW(ReadMail(kFixtures + "/no-such-file.eml", reading_), std::runtime_error);
    testing::TempFolder plain;
    EXPECT_THROW(ReadMail(plain.Folder(), reading_), std::runtime_error) << "a folder that is no Maildir";
    ReadMail(kFixtures + "/not-mail.eml", reading_);
    EXPECT_THAT(reading_.messages, ::testing::IsEmpty());
    // The same reading served the two calls that threw, so exactly one entry also shows that they
    // added none.
    EXPECT_EQ(reading_.skipped.size(), 1u);
}

}  // namespace
}  // namespace tarvisk::host
