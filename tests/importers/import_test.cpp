// The importers on hand-written files of each format, written from the formats' documentation:
// every rule made, and every line that is not converted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "importers/Import.h"
#include "importers/ImportedRuleLines.h"
#include "reports/RuleWords.h"
#include "tests/support/TempFolder.h"

namespace tarvisk::importers {
namespace {

using reports::SenderRuleInWords;
using reports::SubjectRuleInWords;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The folder of the sample files, given by the build as a macro so that the tests do not depend on
// the directory they are started from.
const std::string kFixtures = TARVISK_IMPORT_FIXTURES;

// Every rule the converter hands over, in words with its points.
class RulesInWords final : public ImportSink {
  public:
    // Each rule is kept as it comes, with no search for duplicates, so a rule handed over twice
    // would appear twice. The lists also keep the order of arrival, which the ElementsAre checks
    // depend on.
    bool AddSubject(const TSubjectFormat& rule) override {
        subject.push_back(SubjectRuleInWords(rule) + ": " + std::to_string(rule.Points));
        return true;
    }
    bool AddSender(const TSenderFormat& rule) override {
        sender.push_back(SenderRuleInWords(rule) + ": " + std::to_string(rule.Points));
        return true;
    }
    std::vector<std::string> subject;
    std::vector<std::string> sender;
};

// Keeps the converter's report together with the rules it handed over, so that a test can take
// both apart in one structured binding.
struct Imported {
    ImportResult result;
    RulesInWords rules;
};

// The input reads through the source, so the source is declared first and outlives it. An
// ImportError passes straight through and the collected rules are lost with it; a test that needs
// the rules after a failure has to hold its own sink.
Imported Import(ImportFormat format, std::string_view text) {
    MemorySource source(text);
    ImportInput input(source);
    Imported imported;
    imported.result = ImportRules(format, input, imported.rules);
    return imported;
}

// Gives one entry for each note, so a line with three conditions that cannot be converted appears
// three times. Notes are listed only up to a limit for each kind; for long inputs
// result.notConverted holds the full count.
std::vector<size_t> NotConvertedLines(const ImportResult& result) {
    std::vector<size_t> lines;
    for (const ImportNote& note : result.notes) {
        if (!note.converted) {
            lines.push_back(note.line);
        }
    }
    return lines;
}

// Detection is checked with EXPECT, so a wrong guess is reported and the import still runs with
// the expected format. The later checks then show whether conversion is at fault too.
Imported ImportFixture(const std::string& name, ImportFormat expected) {
    const std::string text = tarvisk::testing::ReadWholeFile(kFixtures + "/" + name);
    EXPECT_EQ(DetectImportFormat(text), expected);
    return Import(expected, text);
}

TEST(Import, ThunderbirdFilters) {
    const auto [result, rules] = ImportFixture("msgFilterRules.dat", ImportFormat::Thunderbird);
    // The comma in "offer, today" belongs to the pattern, although commas also separate the parts
    // of a condition in this format.
    EXPECT_THAT(rules.subject, ElementsAre("Contains \"viagra\", any case: 100", "StartsWith \"[SPAM]\", any case: 100",
                                           "IsBlank: 100", "EndsWith \"offer, today\", any case: 100"));
    // An address that is matched whole becomes two conditions, one on the user and one on the
    // domain. Mail to be kept gets -100 where junk gets 100.
    EXPECT_THAT(rules.sender, ElementsAre("user Equals \"pills\", domain Equals \"pharma.example\", any case: 100",
                                          "user No Condition, domain Equals \"spam.example\", any case: 100",
                                          "user No Condition, domain Contains \"bulk\", any case: 100",
                                          "user Equals \"anna\", domain Equals \"friends.example\", any case: -100"));
    // doesn't contain, body and X-Mailer; AND; a folder not for junk; disabled; a name; Ω.
    EXPECT_THAT(NotConvertedLines(result), ElementsAre(21, 21, 21, 26, 32, 38, 43, 43));
    const std::string summary = ImportSummary("msgFilterRules.dat", ImportFormat::Thunderbird, result);
    // The first 8 is the four subject rules plus the four sender rules; the second is the eight
    // entries in the list above, not the number of lines.
    EXPECT_THAT(summary, HasSubstr("msgFilterRules.dat (Thunderbird filters): 8 rules converted, 8 not converted\r\n"));
    EXPECT_THAT(summary, HasSubstr("line 26: not converted: filter \"Cheap and from afar\": 2 conditions joined by "
                                   "AND"));
    EXPECT_THAT(summary, HasSubstr("line 38: not converted: filter \"Old\": disabled\r\n"));
}

TEST(Import, SpamAssassinUserPrefs) {
    const auto [result, rules] = ImportFixture("user_prefs", ImportFormat::SpamAssassin);
    EXPECT_THAT(rules.subject, ElementsAre("Contains \"viagra\", any case: 70", "ContainsWord \"free\", any case: 40",
                                           "StartsWith \"[SPAM]\", case matters: 20"));
    // The lists of senders need no score: a blocked address gives 100 points and an allowed one
    // -100. A pattern for a whole domain leaves the user without a condition.
    EXPECT_THAT(rules.sender, ElementsAre("user Equals \"joe\", domain Equals \"spam.example\", any case: 100",
                                          "user No Condition, domain Equals \"bulk.example\", any case: 100",
                                          "user No Condition, domain EndsWith \".ads.example\", any case: 100",
                                          "user No Condition, domain EndsWith \".tracker.example\", any case: 100",
                                          "user Equals \"boss\", domain Equals \"work.example\", any case: -100",
                                          "user No Condition, domain Equals \"friends.example\", any case: -100"));
    // required_score; joe@* and *spam*@x.example; a regular expression; a From header.
    EXPECT_THAT(NotConvertedLines(result), ElementsAre(2, 8, 8, 15, 17));
    const std::string summary = ImportSummary("user_prefs", ImportFormat::SpamAssassin, result);
    EXPECT_THAT(summary, HasSubstr("SpamAssassin's score 3.5 x 20 = 70 points"));
    // A test without a score line counts as 1 SpamAssassin point, hence 20 points here. The note
    // says so, as the user never wrote that number.
    EXPECT_THAT(summary, HasSubstr("header LOCAL_TAG: SpamAssassin's score 1 x 20 = 20 points (5 SpamAssassin points "
                                   "make 100 here); it had no score line"));
}

TEST(Import, SpamAssassinExpressionsAreNamedWhole) {
    const struct {
        std::string rule;
        std::string note;
    } cases[] = {
        {"/v[i1]agra/i", "header A: /v[i1]agra/i is a regular expression"},
        {"/viagra/m", "header A: /viagra/m is a regular expression"},  // plain text, but a flag other than i
    };
    for (const auto& c : cases) {
        const auto [result, rules] = Import(ImportFormat::SpamAssassin, "header A Subject =~ " + c.rule + "\n");
        EXPECT_TRUE(rules.subject.empty()) << c.rule;
        // ASSERT stops the test here, because the next line reads the first note and there would
        // be none if the rule had been dropped silently.
        ASSERT_EQ(result.notes.size(), 1u) << c.rule;
        EXPECT_THAT(result.notes[0].text, HasSubstr(c.note));
    }
}

// A score is multiplied by 20 and then held between -2147483647 and 2147483647. For example,
// -107374182.4 x 20 = -2147483648 is one too low and becomes -2147483647, while -107374182.3 x 20
// = -2147483646 fits and stays as it is.
TEST(Import, SpamAssassinScoresAreHeldToWhatRuleLinesHold) {
    const struct {
        std::string score;
        std::string rule;  // none: not converted
    } cases[] = {
        {"-1e300", "Contains \"x\", case matters: -2147483647"},  // not -2147483648, which no reader takes
        {"1e300", "Contains \"x\", case matters: 2147483647"},
        {"-1e999", "Contains \"x\", case matters: -2147483647"},      // past a double's range
        {"-268803888", "Contains \"x\", case matters: -2147483647"},  // as the importers fuzz target found it
        {"-107374182.4", "Contains \"x\", case matters: -2147483647"},
        {"-107374182.3", "Contains \"x\", case matters: -2147483646"},
        {"nan", ""},
    };
    for (const auto& c : cases) {
        // The score line has no line end, so this also shows that the last line of an input is
        // read without one.
        const auto [result, rules] = Import(ImportFormat::SpamAssassin, "header A Subject =~ /x/\nscore A " + c.score);
        if (c.rule.empty()) {
            EXPECT_THAT(NotConvertedLines(result), ElementsAre(2)) << c.score;
            EXPECT_THAT(rules.subject, ElementsAre("Contains \"x\", case matters: 20")) << "the default score";
        } else {
            EXPECT_THAT(rules.subject, ElementsAre(c.rule)) << c.score;
        }
    }
}

TEST(Import, SieveScript) {
    const auto [result, rules] = ImportFixture("spam.sieve", ImportFormat::Sieve);
    // Sieve has no points, so each condition that leads to junk is given 100, enough to reach the
    // threshold without help from another rule.
    EXPECT_THAT(rules.subject,
                ElementsAre("Contains \"viagra\", any case: 100", "Contains \"cialis\", any case: 100",
                            "StartsWith \"[SPAM]\", any case: 100", "Equals \"URGENT\", case matters: 100"));
    // The sender conditions come from tests on whole addresses, on their parts and on globs; a
    // part that the test does not name becomes No Condition.
    EXPECT_THAT(rules.sender, ElementsAre("user No Condition, domain Equals \"spam.example\", any case: 100",
                                          "user Equals \"pills\", domain Equals \"pharma.example\", any case: 100",
                                          "user Contains \"noreply\", domain No Condition, any case: 100",
                                          "user Equals \"bob\", domain Equals \"bulk.example\", any case: 100",
                                          "user No Condition, domain EndsWith \".ads.example\", any case: 100"));
    // The "to" header; a "?" in a glob; a folder not for junk; not.
    EXPECT_THAT(NotConvertedLines(result), ElementsAre(20, 21, 22, 23));
}

TEST(Import, UnreadableSieveIsReportedNotGuessed) {
    // The block is never closed, so its discard does not count and no rule is made. The text ends
    // with two line ends, which would make it easy to name a line after the last one.
    const auto [result, rules] = Import(ImportFormat::Sieve, "if header :contains \"subject\" \"a\" { discard;\n\n");
    EXPECT_TRUE(rules.subject.empty());
    EXPECT_THAT(NotConvertedLines(result), ElementsAre(1)) << "the line where the script ends, not one past it";

    // A string never closed takes in the rest of the script: nothing of it converts.
    for (const std::string unclosed : {"\"a { discard; }\n", "text:\na { discard; }\n"}) {
        const std::string script = "if header :is \"subject\" \"x\" { discard; }\n\nif header :is \"subject\" " +
                                   unclosed + "if size :over 1M { discard; }\n";
        // The sink is created outside the try block so that it can be examined after the
        // exception.
        RulesInWords sink;
        MemorySource source(script);
        ImportInput input(source);
        try {
            ImportRules(ImportFormat::Sieve, input, sink);
            // Reached only when no exception came; without it the test would pass silently in that
            // case.
            ADD_FAILURE() << unclosed;
        } catch (const ImportError& error) {
            EXPECT_THAT(error.what(), HasSubstr("line 3: the ")) << unclosed;
            EXPECT_THAT(error.what(), HasSubstr("never closed")) << unclosed;
        }
        EXPECT_TRUE(sink.subject.empty()) << unclosed;
    }
}

TEST(Import, SieveMultiLineStringsAreRead) {
    // Blanks and a comment after "text:"; ".." for a line that begins with "."; CR LF or LF.
    const std::string script =
        "if header :contains \"subject\" text: # a key\r\n..dot\r\n.\r\n{ discard; }\n"
        "if header :is \"subject\" \"next\" { reject text:\nNo.\n..\n.\n; }\n"
        "if header :contains \"subject\" \"after\" { discard; }\n";
    // In the first text the line "..dot" stands for ".dot". In the second, ".." stands for a line
    // with a single dot and does not end the text; only the lone "." after it does.
    const auto [result, rules] = Import(ImportFormat::Sieve, script);
    // The third rule converts only if both texts ended where they should. Had one run on, it would
    // have swallowed this rule.
    EXPECT_THAT(rules.subject, ElementsAre("Contains \"after\", any case: 100"));
    ASSERT_THAT(NotConvertedLines(result), ElementsAre(1, 5));
    EXPECT_THAT(result.notes[0].text, HasSubstr("\".dot"));
    EXPECT_THAT(result.notes[0].text, HasSubstr("cannot hold (a line end")) << "the key holds its line end";
    EXPECT_THAT(result.notes[1].text, HasSubstr("neither discards")) << "reject's text is read past";
}

TEST(Import, SieveMatchTypesThatNoConditionHas) {
    const auto [result, rules] =
        Import(ImportFormat::Sieve,
               "require [\"regex\", \"relational\"];\n"
               "if header :regex \"subject\" \"^foo.*bar$\" { discard; }\n"
               "if allof (address :localpart :regex \"from\" \"a+\", address :domain :is \"from\" \"b\") { discard; }\n"
               "if header :count \"gt\" \"subject\" \"1\" { discard; }\n");
    EXPECT_TRUE(rules.subject.empty());
    EXPECT_TRUE(rules.sender.empty());
    ASSERT_THAT(NotConvertedLines(result), ElementsAre(2, 3, 4));
    EXPECT_THAT(result.notes[0].text, HasSubstr("a :regex key is a regular expression"));
    // The kind is checked beside the text because notes are grouped and limited by kind.
    EXPECT_EQ(result.notes[0].kind, NoteKind::Expression);
    EXPECT_THAT(result.notes[1].text, HasSubstr("a :regex key is a regular expression"));
    EXPECT_THAT(result.notes[2].text, HasSubstr(":count compares in a way that no condition does"));
}

TEST(Import, PatternsThatNoRuleLineCanHoldAreReported) {
    // The two keys stand in one list, so each must be judged by itself and get its own note.
    const auto [sieve, rules] =
        Import(ImportFormat::Sieve,
               "if header :contains \"subject\" [\"two\nlines\", \"\xE2\x80\x9E\xC3\x85\x03\"] { discard; }");
    EXPECT_TRUE(rules.subject.empty()) << "a line end and the field separator";
    EXPECT_THAT(NotConvertedLines(sieve), ElementsAre(1, 1));
    EXPECT_THAT(sieve.notes[0].text, HasSubstr("cannot hold (a line end, the field separator"));
}

TEST(Import, FormatFromTheContentWhateverTheName) {
    // Texts that contain a NUL are built with an explicit length, since a plain C string would end
    // at that byte. Control bytes are judged by their share: 2 in a text of 8 bytes rule it out,
    // while 1 among 105 does not.
    const struct {
        std::string text;
        // Empty when no format can be named, be it for lack of known lines or because two formats
        // have equally many.
        std::optional<ImportFormat> format;
    } cases[] = {
        // "required_score" begins with Sieve's "require".
        {"# prefs\nrequired_score 10\nheader R1 Subject =~ /viagra/i\nscore R1 5\n", ImportFormat::SpamAssassin},
        {"header R1 Subject =~ /viagra/i\nscore R1 5\n", ImportFormat::SpamAssassin},
        {"  whitelist_from a@b.example\r\nbayes_auto_learn 0\r\n", ImportFormat::SpamAssassin},
        {"version=\"9\"\nlogging=\"no\"\nname=\"x\"\ncondition=\"OR (subject,contains,a)\"\n",
         ImportFormat::Thunderbird},
        // Sieve's comments may name SpamAssassin's settings, and its tests span lines.
        {"# after whitelist_from and score\nrequire \"fileinto\";\nif anyof (\n  header :contains \"subject\" \"a\",\n"
         "  address :is \"from\" \"b@c\") {\n  discard;\n}\n",
         ImportFormat::Sieve},
        {"/* junk */\nif header :is \"subject\" \"x\" { discard; }", ImportFormat::Sieve},
        {"", std::nullopt},
        {"# only a comment\n\n", std::nullopt},
        {"nothing here\nif only\n", std::nullopt},
        {std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0",
                     10) +
             "score",
         std::nullopt},
        {"score R1 5\nif header :is \"subject\" \"x\" { discard; }\n", std::nullopt},  // as many lines of each
        // Binary data whose lines look like a brace or a tag: a NUL, or many control bytes.
        {std::string("{\n\0 :a\n", 7), std::nullopt},
        {"{\n :a\x01\x02\n", std::nullopt},
        {"{\n :a\x01" + std::string(99, 'x'), ImportFormat::Sieve},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectImportFormat(c.text), c.format) << c.text;
    }
    std::string random(100 * 1024, '\0');
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps at 32 bits by definition.
    uint32_t state = 1;
    for (char& c : random) {
        state = state * 1103515245u + 12345u;
        // The top eight bits are taken because the low bits of such a generator repeat after a
        // short period.
        c = static_cast<char>(state >> 24);
    }
    EXPECT_EQ(DetectImportFormat(random), std::nullopt) << "100 KiB of random bytes";
}

// Hands out its text a few bytes at a time, as a pipe may.
class TrickleSource final : public ByteSource {
  public:
    // Holds only a view, so the text must outlive the source.
    explicit TrickleSource(std::string_view text) : text_(text) {}
    size_t Read(char* buffer, size_t size) override {
        // Takes the smallest of the room in the buffer, 7 bytes and what is left. A text of 10
        // bytes therefore comes as 7, then 3, then 0, and the 0 marks the end.
        const size_t count = std::min({size, size_t{7}, text_.size()});
        std::copy_n(text_.data(), count, buffer);
        text_.remove_prefix(count);
        return count;
    }

  private:
    std::string_view text_;
};

TEST(Import, InputLinesAcrossBlocks) {
    // Lines cut across the 64 KiB blocks, one far longer than a block, CR LF, no line end at the end.
    const std::string longLine(200 * 1024, 'x');
    // The 65535 letters and the CR fill the first 64 KiB block exactly, so its LF is the first
    // byte of the next one. A reader that looks for CR LF inside one block would leave the CR on
    // the line.
    const std::string text = std::string(65535, 'a') + "\r\nb\n" + longLine + "\n\nlast";
    MemorySource whole(text);
    TrickleSource trickle(text);
    // Both sources hold the same text, so any difference in the result comes from the size of the
    // reads. The casts give the two types the common pointer type that the list needs.
    for (ByteSource* source : {static_cast<ByteSource*>(&whole), static_cast<ByteSource*>(&trickle)}) {
        ImportInput input(*source);
        // The head must be full even when the source gives 7 bytes at a time, and looking at it
        // must not use up the lines read afterwards.
        EXPECT_EQ(input.Head().size(), ImportInput::kHeadSize);
        std::vector<std::string> lines;
        for (std::string_view line; input.NextLine(line);) {
            lines.emplace_back(line);
        }
        // The line ends are gone, CR included, the empty line is kept, and the text after the last
        // line end counts as a line.
        EXPECT_EQ(lines, (std::vector<std::string>{std::string(65535, 'a'), "b", longLine, "", "last"}));
    }

    // One line end makes two lines, the second of them empty. Only the third call reports the end.
    MemorySource ended("a\n");
    ImportInput endedInput(ended);
    std::string_view line;
    ASSERT_TRUE(endedInput.NextLine(line));
    ASSERT_TRUE(endedInput.NextLine(line)) << "an empty line after the last line end, numbered as such";
    EXPECT_EQ(line, "");
    EXPECT_FALSE(endedInput.NextLine(line));
}

TEST(Import, EachKindIsListedForItsFirstLinesAndTheRestCounted) {
    std::string prefs;
    for (int i = 0; i < 1000; ++i) {
        // Each round adds an allowed address that converts and, on the next line, a glob that does
        // not. Odd lines up to 1999 are therefore rules and even lines up to 2000 are refusals.
        prefs += "whitelist_from u" + std::to_string(i) + "@friends.example\nblacklist_from *x" + std::to_string(i) +
                 "*@a.example\n";
    }
    // A pattern of 1 MiB that is otherwise plain, so it converts in spite of its length. It has no
    // score line, which adds the single note about points.
    prefs += "header BIG Subject =~ /" + std::string(1 << 20, 'v') + "/i\n";
    const auto [result, rules] = Import(ImportFormat::SpamAssassin, prefs);
    EXPECT_EQ(rules.sender.size(), 1000u);
    // The 1000 sender rules and the one long subject rule. Both counts include what the notes no
    // longer list.
    EXPECT_EQ(result.ConvertedCount(), 1001u);
    EXPECT_EQ(result.notConverted, 1000u);
    std::map<NoteKind, size_t> listed;
    for (const ImportNote& note : result.notes) {
        ++listed[note.kind];
        EXPECT_LT(note.text.size(), 1000u) << "a long pattern is cut in its note";
    }
    // At most 20 notes of a kind are kept, so the 1000 sender rules and the 1000 refusals leave 20
    // each and the summary counts the other 980. A kind with a single note is not affected by the
    // others.
    EXPECT_EQ(
        listed,
        (std::map<NoteKind, size_t>{
            {NoteKind::SubjectRule, 1}, {NoteKind::SenderRule, 20}, {NoteKind::Points, 1}, {NoteKind::Shape, 20}}));
    const std::string summary = ImportSummary("user_prefs", ImportFormat::SpamAssassin, result);
    EXPECT_THAT(summary,
                HasSubstr("user_prefs (SpamAssassin user_prefs): 1001 rules converted, 1000 not converted\r\n"));
    EXPECT_THAT(summary, HasSubstr("  line 2: not converted: blacklist_from *x0*@a.example: only"));
    // The line named here is that of the first note of the same kind, so the reader can see what
    // the unlisted ones look like.
    EXPECT_THAT(summary, HasSubstr("  ... and 980 more like line 1, not listed\r\n"));
    EXPECT_THAT(summary, HasSubstr("  ... and 980 more like line 2, not listed\r\n"));
    EXPECT_THAT(summary, HasSubstr("vvv... (1048576 bytes)"));
}

TEST(Import, RulesAlreadyInTheTablesOrImportedBeforeAreLeftOut) {
    ImportedRuleLines lines;
    // The points are written with a leading zero on purpose. Duplicates are found by what a line
    // means and not by its text, so this line has to match an imported rule of -100.
    const std::string boss = FormatSenderLine(4, "boss", 4, "work.example", false, "-0100");
    lines.AddExistingSender(boss);  // the same rule as -100
    // A line that cannot be read has no meaning to compare, so both copies must stay: the import
    // may not drop anything from the user's own table.
    lines.AddExistingSubject("unreadable");
    lines.AddExistingSubject("unreadable");
    // The lambda holds lines by reference, so both imports add to the same tables and the second
    // one sees what the first one added.
    const auto import = [&lines](ImportFormat format, std::string_view text) {
        MemorySource source(text);
        ImportInput input(source);
        return ImportRules(format, input, lines);
    };
    // The score of 5 gives 5 x 20 = 100 points, the same as a Sieve discard. Only because the
    // points agree is the later Sieve rule for "casino" a duplicate.
    const ImportResult prefs = import(ImportFormat::SpamAssassin,
                                      "whitelist_from boss@work.example\n"
                                      "blacklist_from a@b.example a@b.example\n"
                                      "header C Subject =~ /casino/i\n"
                                      "score C 5\n");
    const ImportResult sieve = import(ImportFormat::Sieve, "if header :contains \"subject\" \"casino\" { discard; }\n");
    // Existing lines come first and unchanged, and new ones are added behind them. In the sender
    // table the line for "boss" also keeps its original "-0100".
    EXPECT_EQ(lines.Subject(),
              (std::vector<std::string>{"unreadable", "unreadable", FormatSubjectLine(1, "casino", false, "100")}));
    EXPECT_EQ(lines.Sender(), (std::vector<std::string>{boss, FormatSenderLine(4, "a", 4, "b.example", false, "100")}));
    EXPECT_EQ(prefs.ConvertedCount(), 2u);
    EXPECT_EQ(prefs.duplicates, 2u);
    EXPECT_EQ(prefs.allowRules, 0u) << "the allow rule was there already";
    EXPECT_EQ(sieve.ConvertedCount(), 0u);
    const std::string summary = ImportSummary("user_prefs", ImportFormat::SpamAssassin, prefs);
    EXPECT_THAT(summary, HasSubstr("2 rules converted, 2 duplicates left out, 0 not converted\r\n"));
    EXPECT_THAT(summary, HasSubstr("  line 1: whitelist_from boss@work.example -> sender user Equals \"boss\", domain "
                                   "Equals \"work.example\", any case, -100: left out, already in the tables"));
    // With a count of one the summary uses the singular, and it mentions duplicates only when
    // there are some, as the summaries of the other tests show.
    EXPECT_THAT(ImportSummary("s.sieve", ImportFormat::Sieve, sieve),
                HasSubstr("0 rules converted, 1 duplicate left out, 0 not converted\r\n"));
}

TEST(Import, AllowRulesCautionOnce) {
    // Without allow rules there is nothing to caution about, and the text is empty.
    EXPECT_EQ(AllowRulesCaution(0), "");
    EXPECT_THAT(AllowRulesCaution(2), HasSubstr("the 2 allow rules (negative points) cannot save a message whose "
                                                "subject alone reaches 100"));
    const auto [result, rules] = ImportFixture("user_prefs", ImportFormat::SpamAssassin);
    // The two are the address of "boss" and the whole domain friends.example, each with -100
    // points.
    EXPECT_EQ(result.allowRules, 2u);
}

}  // namespace
}  // namespace tarvisk::importers
