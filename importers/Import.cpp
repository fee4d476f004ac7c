/*
 * Takes the source of another mail tool from its first bytes to a finished report. ImportSource
 * picks the format, ImportRules runs the importer for it, and that importer works through a
 * Builder, which turns each test into a Windows-1252 rule, offers it to the sink and records a
 * note. GlobTest and AddressGlobRule reduce wildcards to the comparisons a rule has. Builder and
 * ImportRules share one ImportResult: the Builder fills its counters and notes, then the notes are
 * sorted for ImportSummary to print.
 */
#include "importers/Import.h"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <utility>

#include "importers/ImportParts.h"
#include "reports/ReportText.h"
#include "reports/RuleCheck.h"
#include "reports/RuleWords.h"
#include "rules/Cp1252.h"

namespace tarvisk::importers {

using reports::kShownPerKind;
using reports::MoreNotListed;
using reports::SenderRuleInWords;
using reports::Signed;
using reports::SubjectRuleInWords;

namespace import {

namespace {

int32_t SubjectCondition(Match match) {
    switch (match) {
        case Match::Equals:
            return kSubjectEquals;
        case Match::Contains:
            return kSubjectContains;
        case Match::ContainsWord:
            return kSubjectContainsWord;
        case Match::StartsWith:
            return kSubjectStartsWith;
        case Match::EndsWith:
            return kSubjectEndsWith;
        case Match::IsBlank:
            return kSubjectIsBlank;
    }
    // Every enumerator returns above, so only a value outside the enumeration gets here. Leaving
    // out a default case lets the compiler warn when Match gains an enumerator.
    return kSubjectContains;
}

int32_t SenderCondition(Match match) {
    switch (match) {
        case Match::Equals:
            return kSenderEquals;
        case Match::Contains:
            return kSenderContains;
        case Match::ContainsWord:
            return kSenderContainsWord;
        case Match::StartsWith:
            return kSenderStartsWith;
        case Match::EndsWith:
            return kSenderEndsWith;
        case Match::IsBlank:
            return kSenderIsBlank;
    }
    return kSenderContains;
}

// The pattern in Windows-1252, or none when that code page lacks one of its characters or the
// pattern holds what a rule line cannot: a line end or the field separator.
std::optional<std::string> Cp1252Pattern(std::string_view utf8) {
    std::string converted = ToWindows1252(utf8);
    // A character that the code page lacks shows up as an additional '?'. Comparing the counts
    // keeps patterns that hold a real one: "a?b" has one before and one after and passes, while a
    // text with none before and one after is refused.
    if (std::count(converted.begin(), converted.end(), '?') != std::count(utf8.begin(), utf8.end(), '?') ||
        converted.find_first_of("\r\n") != std::string::npos || converted.find(FieldSeparator) != std::string::npos) {
        return std::nullopt;
    }
    return converted;
}

// A pattern as a note shows it: cut after kNoteTextSize bytes.
std::string ShortPattern(const std::string& pattern) {
    if (pattern.size() <= kNoteTextSize) {
        return pattern;
    }
    // The pattern is in Windows-1252 by now, one byte to a character, so a cut at any byte is
    // clean; Text, which cuts UTF-8, has to look for a boundary.
    return pattern.substr(0, kNoteTextSize) + "... (" + std::to_string(pattern.size()) + " bytes)";
}

const std::string kCannotHold =
    " has characters that the rule files cannot hold (a line end, the field separator, or one that Windows-1252 "
    "lacks)";
const std::string kDuplicate = ": left out, already in the tables or imported before";

}  // namespace

std::optional<PartTest> GlobTest(std::string_view glob) {
    const bool starAtStart = !glob.empty() && glob.front() == '*';
    // The size test makes a lone "*" count as a star at the start only, so the second cut below
    // never takes a character from an empty core.
    const bool starAtEnd = glob.size() > 1 && glob.back() == '*';
    std::string_view core = glob.substr(starAtStart ? 1 : 0);
    core = core.substr(0, core.size() - (starAtEnd ? 1 : 0));
    // What is left must be plain text. "*abc*" leaves "abc" and becomes Contains; "a*b" keeps its
    // star, and "*" or "**" leaves nothing, so these give no test.
    if (core.empty() || core.find_first_of("*?") != std::string_view::npos) {
        return std::nullopt;
    }
    const Match match = starAtStart && starAtEnd ? Match::Contains
                        : starAtStart            ? Match::EndsWith
                        : starAtEnd              ? Match::StartsWith
                                                 : Match::Equals;
    return PartTest{match, std::string(core)};
}

// Use user and domain only after a true result: "joe@a*b" fills user before its domain part is
// refused. An empty user after true means that any local part matches.
bool AddressGlobRule(std::string_view glob, std::optional<PartTest>& user, std::optional<PartTest>& domain) {
    user.reset();
    domain.reset();
    const size_t at = glob.find('@');
    if (at == std::string_view::npos) {
        // "*.example.com": the address ends with it, so the domain does.
        if (glob.size() > 2 && glob.substr(0, 2) == "*." && glob.find_first_of("*?@", 1) == std::string_view::npos) {
            domain = PartTest{Match::EndsWith, std::string(glob.substr(1))};
            return true;
        }
        return false;
    }
    const std::string_view localPart = glob.substr(0, at);
    const std::string_view domainPart = glob.substr(at + 1);
    // The split was made at the first "@", so another one in the domain part means that this is
    // not a single address.
    if (domainPart.empty() || domainPart.find_first_of("?@") != std::string_view::npos) {
        return false;
    }
    if (localPart != "*") {
        if (localPart.empty() || localPart.find_first_of("*?") != std::string_view::npos) {
            return false;
        }
        user = PartTest{Match::Equals, std::string(localPart)};
    }
    // "*@*.example.com" gives EndsWith ".example.com" and "*@example.com" gives Equals
    // "example.com". A star anywhere else, as in "*@*" or "*@mail.*", ends in the refusal below.
    if (domainPart.size() > 2 && domainPart.substr(0, 2) == "*." &&
        domainPart.find_first_of("*", 1) == std::string_view::npos) {
        domain = PartTest{Match::EndsWith, std::string(domainPart.substr(1))};
    } else if (domainPart.find('*') == std::string_view::npos) {
        domain = PartTest{Match::Equals, std::string(domainPart)};
    } else {
        return false;
    }
    return true;
}

std::string Text(std::string_view utf8) {
    if (utf8.size() <= kNoteTextSize) {
        return ToWindows1252(utf8);
    }
    size_t cut = kNoteTextSize;
    // utf8[cut] is the first byte left out; if it is a continuation byte, the cut would split a
    // character. With a three-byte character at bytes 199 to 201, cut goes from 200 back to 199
    // and the whole character is dropped. The index is valid because the text is longer than
    // kNoteTextSize.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a character
    }
    return ToWindows1252(utf8.substr(0, cut)) + "... (" + std::to_string(utf8.size()) + " bytes)";
}

std::string Quoted(std::string_view utf8) {
    std::string quoted;
    quoted.append(1, '"').append(Text(utf8)).append(1, '"');
    return quoted;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower;
}

bool IsJunkFolder(std::string_view text) {
    const std::string lower = AsciiLower(text);
    return lower.find("junk") != std::string::npos || lower.find("spam") != std::string::npos;
}

void Builder::Subject(size_t line, PartTest test, bool caseMatters, int32_t points, const std::string& what) {
    std::optional<std::string> pattern = Cp1252Pattern(test.pattern);
    if (!pattern) {
        NotConverted(line, NoteKind::Characters, what + ": " + Quoted(test.pattern) + kCannotHold);
        return;
    }
    // Swapping with a temporary releases the memory, where clear() may keep the capacity. It has
    // to come after the refusal above, which still quotes the pattern.
    std::string().swap(test.pattern);  // the rule holds it now, and a pattern may be megabytes
    TSubjectFormat rule;
    rule.Condition = SubjectCondition(test.match);
    rule.Pattern = test.match == Match::IsBlank ? "" : std::move(*pattern);
    rule.CaseMatters = caseMatters;
    rule.Points = points;
    // The sink must see the rule before its pattern is shortened for the note below, or it would
    // store the cut text.
    const bool taken = sink_.AddSubject(rule);
    result_.subjectRules += taken ? 1u : 0u;
    result_.duplicates += taken ? 0u : 1u;
    const NoteKind kind = taken ? NoteKind::SubjectRule : NoteKind::Duplicate;
    // Asked before Note, which raises the count that Listed reads. Past the limit the text would
    // be thrown away, so an empty one is passed just to have the note counted.
    if (!Listed(kind)) {
        Note(line, true, kind, {});
        return;
    }
    rule.Pattern = ShortPattern(rule.Pattern);
    // A duplicate is noted as converted too, so the summary does not label it "not converted"; its
    // own counter and the words at the end tell it apart.
    Note(line, true, kind,
         what + " -> subject " + SubjectRuleInWords(rule) + ", " + Signed(points) + (taken ? "" : kDuplicate));
}

void Builder::Sender(size_t line,
                     const std::optional<PartTest>& user,
                     const std::optional<PartTest>& domain,
                     bool caseMatters,
                     int32_t points,
                     const std::string& what) {
    TSenderFormat rule;
    // The user and domain parts go through the same steps, by way of pointers to the rule's fields
    // for each.
    for (const auto& [test, condition, pattern] : {std::tuple{&user, &rule.UserCondition, &rule.UserPattern},
                                                   std::tuple{&domain, &rule.DomainCondition, &rule.DomainPattern}}) {
        if (!*test) {
            *condition = kSenderNoCondition;
            continue;
        }
        std::optional<std::string> converted = Cp1252Pattern((*test)->pattern);
        if (!converted) {
            NotConverted(line, NoteKind::Characters, what + ": " + Quoted((*test)->pattern) + kCannotHold);
            // One part that cannot be written drops the whole rule. Going on with the other part
            // alone would make a rule that matches more senders than the source asked for.
            return;
        }
        *condition = SenderCondition((*test)->match);
        *pattern = (*test)->match == Match::IsBlank ? "" : std::move(*converted);
    }
    rule.CaseMatters = caseMatters;
    rule.Points = points;
    const bool taken = sink_.AddSender(rule);
    result_.senderRules += taken ? 1u : 0u;
    // Allow rules are counted within senderRules as well, so ConvertedCount must not add them
    // again.
    result_.allowRules += taken && points < 0 ? 1u : 0u;
    result_.duplicates += taken ? 0u : 1u;
    const NoteKind kind = taken ? NoteKind::SenderRule : NoteKind::Duplicate;
    if (!Listed(kind)) {
        Note(line, true, kind, {});
        return;
    }
    rule.UserPattern = ShortPattern(rule.UserPattern);
    rule.DomainPattern = ShortPattern(rule.DomainPattern);
    Note(line, true, kind,
         what + " -> sender " + SenderRuleInWords(rule) + ", " + Signed(points) + (taken ? "" : kDuplicate));
}

void Builder::NotConverted(size_t line, NoteKind kind, const std::string& why) {
    ++result_.notConverted;
    Note(line, false, kind, why);
}

// Leaves the rule counters alone: the rule it speaks of is counted by Subject or Sender.
void Builder::Remark(size_t line, const std::string& text) {
    Note(line, true, NoteKind::Points, text);
}

bool Builder::Listed(NoteKind kind) const {
    const auto seen = seen_.find(kind);
    return seen == seen_.end() || seen->second.count < kShownPerKind;
}

void Builder::Note(size_t line, bool converted, NoteKind kind, std::string text) {
    Seen& seen = seen_[kind];
    // Notes may arrive out of line order, so the smallest line is kept: 9, then 4, then 12 gives
    // 4. The first note sets the value outright, since std::min with the initial 0 would stay at
    // 0.
    seen.firstLine = seen.count == 0 ? line : std::min(seen.firstLine, line);
    // Compares the count before this note, so exactly kShownPerKind notes are stored, in step with
    // Listed.
    if (seen.count++ < kShownPerKind) {
        result_.notes.push_back({line, converted, std::move(text), kind});
        return;
    }
    ImportResult::Omitted& omitted = result_.omitted[kind];
    ++omitted.count;
    omitted.firstLine = seen.firstLine;
}

}  // namespace import

ImportResult ImportRules(ImportFormat format, ImportInput& input, ImportSink& sink) {
    ImportResult result;
    import::Builder builder(sink, result);
    switch (format) {
        case ImportFormat::Thunderbird:
            import::ImportThunderbird(input, builder);
            break;
        case ImportFormat::SpamAssassin:
            import::ImportSpamAssassin(input, builder);
            break;
        case ImportFormat::Sieve:
            import::ImportSieve(input, builder);
            break;
    }
    // A stable sort keeps notes of the same line in the order they were made.
    std::stable_sort(result.notes.begin(), result.notes.end(),
                     [](const ImportNote& a, const ImportNote& b) { return a.line < b.line; });
    return result;
}

std::string ImportSummary(std::string_view source, ImportFormat format, const ImportResult& result) {
    const size_t made = result.ConvertedCount();
    std::string text = ToWindows1252(source);
    text.append(" (").append(ImportFormatName(format)).append("): ");
    text.append(reports::Counted(made, "rule", "rules")).append(" converted, ");
    if (result.duplicates > 0) {
        text.append(reports::Counted(result.duplicates, "duplicate", "duplicates")).append(" left out, ");
    }
    text.append(std::to_string(result.notConverted)).append(" not converted\r\n");
    for (const ImportNote& note : result.notes) {
        text.append("  line ").append(std::to_string(note.line)).append(note.converted ? ": " : ": not converted: ");
        text.append(note.text).append("\r\n");
    }
    // Goes through the kinds in the order of the NoteKind enumerators, since the map is sorted by
    // its key.
    for (const auto& [kind, omitted] : result.omitted) {
        text.append("  ").append(MoreNotListed(omitted.count, omitted.firstLine)).append("\r\n");
    }
    return text;
}

std::string AllowRulesCaution(size_t allowRules) {
    // The empty text lets a caller append the result without checking the count first.
    if (allowRules == 0) {
        return {};
    }
    return "Note: " +
           std::string(allowRules == 1 ? "the allow rule" : "the " + std::to_string(allowRules) + " allow rules") +
           " (negative points) cannot save a message whose subject alone reaches 100: the sender is then not "
           "scored.\r\n";
}

ImportedSource ImportSource(ByteSource& source, ImportSink& sink) {
    ImportInput input(source);
    ImportedSource imported;
    imported.format = DetectImportFormat(input.Head());
    if (imported.format) {
        imported.result = ImportRules(*imported.format, input, sink);
    }
    return imported;
}

}  // namespace tarvisk::importers
