// A header block read for its three fields gives exactly what a whole GMime message gives: the
// same subject and sender bytes, the same date, and the same answer on whether it is a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "mail/GMimeBounds.h"
#include "mail/MailReader.h"

namespace tarvisk::mail {
namespace {

using namespace std::string_literals;

struct Fields {
    bool message = false;
    std::string subject;
    std::string sender;
    int64_t date = 0;
    bool operator==(const Fields&) const = default;
};

void PrintTo(const Fields& fields, std::ostream* out) {
    *out << (fields.message ? "message" : "no message") << " subject=\"" << fields.subject << "\" sender=\""
         << fields.sender << "\" date=" << fields.date;
}

Fields Quick(const std::string& bytes, bool wantDate = true) {
    MailMessage message;
    Fields fields;
    fields.message = ParseMessage(bytes, message, wantDate);
    if (fields.message) {
        fields = {true, message.subject, message.sender, message.date};
    }
    return fields;
}

// The fields without the date, as a reader that does not want dates gets them.
Fields Undated(Fields fields) {
    fields.date = 0;
    return fields;
}

Fields Whole(const std::string& bytes) {
    MailMessage message;
    Fields fields;
    fields.message = ParseWholeMessage(bytes, message);
    if (fields.message) {
        fields = {true, message.subject, message.sender, message.date};
    }
    return fields;
}

class MailHeaders : public ::testing::Test {
  protected:
    void SetUp() override { InitializeMail(); }
};

TEST_F(MailHeaders, GiveWhatTheWholeMessageGivesForEveryShapeOfBlock) {
    const std::string blocks[] = {
        "From: Ana <ana@example.org>\nSubject: Hello\nDate: Wed, 21 Aug 2002 20:31:57 -0400\n\nbody\n",
        // the last of a repeated header counts, whatever it holds
        "Subject: first\nSubject: second\nFrom: a@x.org\nFrom: b@y.org\nDate: Mon, 22 Dec 2025 08:00:00 GMT\n"
        "Date: no date\n\n",
        // folded lines, CR LF and encoded words
        "Subject: =?iso-8859-1?q?Prix_sp=E9cial?=\r\n =?utf-8?b?4oKs?= \r\n\tend\r\nFrom: =?utf-8?q?Ren=C3=A9e?=\r\n"
        " <renee@example.fr>\r\n\r\n",
        // more From headers than are cut out, each of them listed
        "From: a@x.org\nFrom: B <b@x.org>\nfrom: c@x.org\nFrom: d@x.org\nFROM: e@x.org\n\n",
        "SUBJECT:no blank\nfrom:\"Bank <security@example.org>\" <s@casino.top>, other@x.org\n\n",
        // only Content headers: no message header at all
        "Content-Type: text/plain\nContent-Transfer-Encoding: 8bit\n\n",
        "\nSubject: after the end\n",
        // shapes left to the whole message
        "Subject : a blank before the colon\nFrom: a@x.org\n\n",
        " folded first\nSubject: x\n\n",
        "no colon on this line\nSubject: x\n\n",
        "Subject: x\nno colon after a header\nFrom: a@x.org\n\n",
        ":no name\nSubject: x\n\n",
        "Subject: cut short\nFrom: a@x.org",
        "Subject: cut short at a line end\n",
        "Subject: a zero\0byte\nFrom: a@x.org\n\n"s,
        "X-Ctl\x01: v\nSubject: x\n\n",
        "Subject: a lone\rCR\nFrom: a@x.org\r\r\n\n",
        "From: (an unclosed comment\nSubject: x\n\n",
        "From: \nSubject: empty sender\n\n",
        "From: a@x.org, (broken\nSubject: x\n\n",
        "Subject: 8-bit \xE9\xFF bytes\nFrom: \xC3\xA9t\xE9 <e@x.org>\n\n",
        "",
    };
    for (const std::string& block : blocks) {
        EXPECT_EQ(Quick(block), Whole(block)) << block;
        EXPECT_EQ(Quick(block, false), Undated(Whole(block))) << block;
    }
}

// Each encoded word is decoded by itself, and the blanks between adjacent ones go; the bytes of one
// charset are joined before conversion only, so that a character split across two words comes out
// whole. Expected texts are Windows-1252.
TEST_F(MailHeaders, DecodeEachEncodedWordByItself) {
    struct Case {
        const char* what;
        const char* raw;
        const char* decoded;
    } cases[] = {
        {"padded base64 words", "=?utf-8?B?SGk=?= =?utf-8?B?IHZpYWdyYQ==?=", "Hi viagra"},
        {"an unpadded word", "=?utf-8?B?SGk?=", "Hi"},
        {"unpadded words", "=?utf-8?B?SGk?= =?utf-8?B?IHZpYWdyYQ?=", "Hi viagra"},
        {"Q words", "=?iso-8859-1?Q?Caf=E9?= =?iso-8859-1?q?_gratis?=", "Caf\xE9 gratis"},
        {"a Q word cut after its =", "=?utf-8?Q?a=?= =?utf-8?Q?b?=", "a=b"},
        {"a character split across B words", "=?utf-8?B?ww==?= =?utf-8?B?qQ==?=", "\xE9"},
        {"a character split across Q words", "=?utf-8?Q?=E2=82?= =?utf-8?Q?=AC_?= =?utf-8?Q?5?=", "\x80 5"},
        {"a character split across a B and a Q word", "=?utf-8?B?ww==?=\t=?utf-8?Q?=A9?=", "\xE9"},
        {"one charset in two spellings and a language", "=?UTF-8?B?SGk=?= =?utf-8*en?b?IHRoZXJl?=", "Hi there"},
        {"mixed charsets", "=?iso-8859-1?Q?Caf=E9?= =?utf-8?B?IMOp?= =?koi8-r?B?8NLJ18XU?=", "Caf\xE9 \xE9??????"},
        {"no joining across another charset", "=?utf-8?B?ww==?= =?us-ascii?Q?x?= =?utf-8?B?qQ==?=", "?x?"},
        {"folded between the words", "=?utf-8?B?SGk=?=\r\n =?utf-8?B?IHZpYWdyYQ==?=", "Hi viagra"},
        {"an empty word",
         "=?utf-8?B?"
         "?= =?utf-8?B?SGk=?=",
         "Hi"},
        {"text around the words keeps its blanks", "Fwd =?utf-8?B?SGk=?= =?utf-8?B?IHZp?= agra", "Fwd Hi vi agra"},
        {"words glued to text", "x=?utf-8?B?SGk=?==?utf-8?B?IHZp?=y", "xHi viy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string block = "Subject: "s + c.raw + "\nFrom: " + c.raw + " <a@example.org>\n\n";
        const Fields fields = Quick(block);
        EXPECT_EQ(fields.subject, c.decoded);
        EXPECT_EQ(fields.sender, c.decoded + " <a@example.org>"s);
        EXPECT_EQ(fields, Whole(block));
    }
    // The sender of the example, whose display name lost "Smith".
    EXPECT_EQ(Quick("From: =?utf-8?B?Qm9iIA==?= =?utf-8?B?U21pdGg=?= <a@example.org>\n\n").sender,
              "Bob Smith <a@example.org>");
}

// Where GMime's address parser finds no address in the From header (it stops at a ";" in the
// display name) but the header holds one between "<" and ">", the header's decoded text is handed
// over as it stands, and the plug-in cuts the address from its last "<".
TEST_F(MailHeaders, HandOverTheFromTextWhereTheParseFindsNoAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"Sales; Team <e@casino.top>", "Sales; Team <e@casino.top>"},
        {"=?utf-8?Q?A;B?= <e@casino.top>", "A;B <e@casino.top>"},
        {"Sales;\r\n Team\t<e@casino.top>", "Sales; Team\t<e@casino.top>"},
        {"=?utf-8?Q?Caf=C3=A9;?= <e@casino.top> (x)", "Caf\xE9; <e@casino.top> (x)"},
        // an address found, or none in angle brackets: as GMime shows it
        {"\"Sales; Team\" <e@casino.top>", "Sales; Team <e@casino.top>"},
        {"Sales; Team", "Sales"},
        {"Sales; Team <nobody>", "Sales"},
    };
    for (const auto& [raw, sender] : cases) {
        SCOPED_TRACE(raw);
        const std::string block = "Subject: s\nFrom: "s + raw + "\n\n";
        EXPECT_EQ(Quick(block).sender, sender);
        EXPECT_EQ(Quick(block), Whole(block));
        // also where the header is read as a whole message: the block cut short
        const std::string cut = "From: "s + raw + "\nSubject: s";
        EXPECT_EQ(Quick(cut).sender, sender);
    }
}

// A header that the input ends inside a field name is read as it stands, as one that ends inside a
// value is.
TEST_F(MailHeaders, ReadAHeaderCutInsideAFieldName) {
    for (const std::string block : {"Subject: x\nFrom: a@example.org\nX-Trunc", "Subject: x\nFrom: a@example.org\nX",
                                    "Subject: x\r\nFrom: a@example.org\r\nX-Trunc: v"}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(Quick(block), (Fields{true, "x", "a@example.org", 0}));
        EXPECT_EQ(Quick(block), Whole(block));
    }
}

// Encoded words that do not end ("=?a?Q?x" with no "?=" after it) read as they stand, however many:
// GMime looks for the end of each to the end of the header, which took a minute for a megabyte of
// them, so they reach it spelt otherwise, to the same text.
TEST_F(MailHeaders, ReadEncodedWordsThatDoNotEndAsTheyStand) {
    const std::pair<std::string, std::string> cases[] = {
        {"Re: =?a?Q?x", "Re: =?a?Q?x"},
        {"=?utf-8?Q?ok?= =?a?Q?x", "ok =?a?Q?x"},
        {"=?utf-8?Q?ok?=  \t=?a?Q?x y", "ok  \t=?a?Q?x y"},
        {"=?utf-8?Q?ok?=\r\n =?a?Q?x", "ok =?a?Q?x"},
        {"=?utf-8?Q?ok?==?a?Q?x", "ok=?a?Q?x"},
        {"=?utf-8?Q?a?= =?a?Q?x =?utf-8?Q?c?=", "ax =?utf-8?Q?c"},
        {std::string(20000, 'x').replace(0, 0, "=?a?Q?"), "=?a?Q?" + std::string(20000, 'x')},
    };
    for (const auto& [raw, subject] : cases) {
        SCOPED_TRACE(raw.substr(0, 40));
        const std::string block = "Subject: " + raw + "\nFrom: a@example.org\n\n";
        EXPECT_EQ(Quick(block).subject, subject);
        EXPECT_EQ(Quick(block), Whole(block));
    }
    std::string many;
    for (int i = 0; i < 20000; ++i) {
        many += "=?a?Q?x";
    }
    EXPECT_EQ(Quick("Subject: " + many + "\n\n").subject, many);
}

// GMime keeps every charset name it is handed for the life of the process, so it is handed the
// common ones and kMaxCharsetNames others at most: past those, a word of a new charset is read as
// one of a charset that cannot be converted, and those met before still convert.
TEST_F(MailHeaders, HandGMimeABoundedSetOfCharsetNames) {
    const auto subjectOf = [](const std::string& raw) {
        const std::string block = "Subject: " + raw + "\n\n";
        EXPECT_EQ(Quick(block), Whole(block));
        return Quick(block).subject;
    };
    // 0x82 is "\xE9" in code pages 437 and 850, and reads as Windows-1252's own 0x82 when not converted.
    EXPECT_EQ(subjectOf("=?ibm437?Q?=82?="), "\xE9");
    for (size_t i = 1; i < kMaxCharsetNames; i += 100) {
        std::string words;
        for (size_t n = i; n < std::min(i + 100, kMaxCharsetNames); ++n) {
            words += "=?x-made-up-" + std::to_string(n) + "?Q?a?=\r\n ";
        }
        subjectOf(words);
    }
    EXPECT_EQ(subjectOf("=?ibm850?Q?=82?="), "\x82");
    EXPECT_EQ(subjectOf("=?IBM437*en?Q?=82?= =?iso-8859-7?Q?=E1?="), "\xE9?");  // alpha has no Windows-1252 form
    EXPECT_EQ(subjectOf("=?x-made-up-1?Q?a?= =?ibm850?Q?b?="), "ab");
}

// From values of the common shapes, which are shown without GMime's address list, and of shapes next
// to them, which are not: every display name, blank and address below, in every arrangement.
TEST_F(MailHeaders, ShowTheSenderAsTheWholeMessageDoesForEveryNameAndAddress) {
    const std::string names[] = {
        "",
        "Ana",
        "Ana Maria",
        "Ana  Maria",
        "J. R. Smith",
        "O'Brien-Smith",
        "\"Last, First\"",
        "\" spaced \"",
        "\"a\\\"b\"",
        "\"\"",
        "\"Bank <x@y.org>\"",
        "(comment)",
        "Ana (c)",
        ".lead",
        "Ana .b",
        "Ana. B..c",
        "x@y",
        "\"Ana\" Maria",
        "Ana \"Maria\"",
        "=?utf-8?q?Jos=C3=A9?=",
        "\"=?utf-8?q?Jos=C3=A9?=\"",
    };
    const std::string blanks[] = {"", " ", "  ", "\t"};
    const std::string addresses[] = {
        "ana@example.org",
        "Ana.Maria@Example.ORG",
        "a+tag@x.co.uk",
        "a..b@x.org",
        ".a@x.org",
        "a.@x.org",
        "a@localhost",
        "a@xn--bcher-kva.example",
        "a@XN--bcher-kva.example",
        "a@[1.2.3.4]",
        "\"q u\"@x.org",
        "a@-x.org",
        "a@x..org",
        "a@x.org.",
        "a@b@c.org",
        "",
        "a%b{c}@x.org",
        "a@x_y.org",
        "a @ x.org",
    };
    const std::string ends[] = {"\n", "\r\n", " \n", ", b@y.org\n", " (c)\n", "\n more\n"};
    const auto expectSame = [](const std::string& value) {
        const std::string block = "Subject: s\nFrom:" + value + "\n";
        EXPECT_EQ(Quick(block, false), Undated(Whole(block))) << block;
    };
    for (const std::string& address : addresses) {
        for (const std::string& end : ends) {
            expectSame(" " + address + end);
            expectSame(address + end);
            expectSame(" <" + address + ">" + end);
        }
        for (const std::string& name : names) {
            for (const std::string& blank : blanks) {
                expectSame(" " + name + blank + "<" + address + ">\n");
                expectSame(blank + name + " <" + address + ">  \r\n");
            }
        }
    }
    // Two From headers: GMime's message lists the addresses of both.
    expectSame(" Ana <a@x.org>\nFrom: b@y.org\n");
    expectSame(" =?utf-8?q?Jos=C3=A9?= <j@x.es>\nFrom: Ana <a@x.org>\n");
}

// Blocks put together at random from lines of every kind, with and without a blank line and a body.
TEST_F(MailHeaders, GiveWhatTheWholeMessageGivesForRandomBlocks) {
    const std::string lines[] = {
        "Subject: plain\n",
        "Subject:  two  blanks\tand a tab \t\n",
        "Subject: =?not encoded\n",
        "Subject: a=?utf-8?q?inside?=word\n",
        "Subject: =?iso-8859-1?q?Caf=E9?= =?utf-8?b?w6k=?=\n",
        "subject:tight\r\n",
        "Subject:\n",
        "Subject: \t \r\n",
        " folded\n",
        "\tfolded by a tab\r\n",
        "  \n",
        "From: Ana <ana@example.org>\n",
        "From: \"Last, First\" <f@x.org>, g@y.org\n",
        "From: (open comment\n",
        "From: <>\n",
        "From: Group: a@x.org, b@y.org;\n",
        "From: =?utf-8?q?Jos=C3=A9?= <jose@x.es>\n",
        "Date: Wed, 21 Aug 2002 20:31:57 -0400\n",
        "Date: 21 Aug 2002\n",
        "Date: =?us-ascii?q?Mon,_22_Dec_2025_08:00:00_GMT?=\n",
        "Content-Type: text/plain\n",
        "X-Mailer: x\n",
        "Subject : blank\n",
        "no colon\n",
        ":\n",
        "\r\n",
        "\n",
        "From the desk of the CEO\n",
        "Subject: a\rb\n",
        "X\x7F: y\n",
        "Subject: \xE9\x80\n",
    };
    std::mt19937 random(24);
    std::uniform_int_distribution<size_t> line(0, std::size(lines) - 1);
    std::uniform_int_distribution<int> count(0, 7);
    std::uniform_int_distribution<int> ending(0, 3);
    for (int i = 0; i < 4000; ++i) {
        std::string block;
        for (int n = count(random); n > 0; --n) {
            block += lines[line(random)];
        }
        switch (ending(random)) {
            case 0:
                break;  // cut short
            case 1:
                block += "\n";
                break;
            default:
                block += "\nbody\nSubject: not a header\n";
        }
        ASSERT_EQ(Quick(block), Whole(block)) << block;
        ASSERT_EQ(Quick(block, false), Undated(Whole(block))) << block;
    }
}

}  // namespace
}  // namespace tarvisk::mail
