/*
 * Turns the filters of other mail programs into subject and sender rules, with a note for each
 * outcome that names its source line. DetectImportFormat guesses the format, ImportRules hands the
 * text to the importer for that format and puts the notes in line order, and ImportSummary renders
 * the result as a report. The Builder methods collect rules and notes in one shared result_, where
 * a filter that can't be expressed leaves a note instead of a rule. Patterns arrive as UTF-8 and
 * are stored as Windows-1252.
 */
#include "toolbox/Import.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "toolbox/Cp1252.h"
#include "toolbox/ImportParts.h"
#include "toolbox/RuleWords.h"

namespace tarvisk::toolbox {

namespace import {

namespace {

// The switch has no default, so a compiler can warn when a new Match value is left out. The return
// after it serves only values outside the enumeration.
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
    return kSubjectContains;
}

// Kept apart from SubjectCondition because the two kinds of rule have their own sets of condition
// constants.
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
    // The conversion writes "?" for a character it can't represent, so a higher count of "?"
    // reveals a loss. A pattern with one real "?" and one Greek omega has one before and two
    // after, and is refused; "a?" has one each time and passes.
    if (std::count(converted.begin(), converted.end(), '?') != std::count(utf8.begin(), utf8.end(), '?') ||
        converted.find_first_of("\r\n") != std::string::npos || converted.find(FieldSeparator) != std::string::npos) {
        return std::nullopt;
    }
    return converted;
}

// to_string already writes the minus sign and zero gets none, so the results look like "+40", "0"
// and "-100".
std::string PointsText(int32_t points) {
    std::string text = points > 0 ? "+" : "";
    return text.append(std::to_string(points));
}

}  // namespace

// Accepts a star only at the ends: "*casino*" becomes Contains, "*casino" EndsWith, "casino*"
// StartsWith and "casino" Equals. A glob with an inner star or any "?", such as "a*b", has no
// equivalent and gives none, as do "", "*" and "**", which leave no text to match.
std::optional<PartTest> GlobTest(std::string_view glob) {
    const bool starAtStart = !glob.empty() && glob.front() == '*';
    // The size check keeps a lone "*" from counting at both ends, which would make the subtraction
    // below wrap under zero.
    const bool starAtEnd = glob.size() > 1 && glob.back() == '*';
    std::string_view core = glob.substr(starAtStart ? 1 : 0);
    core = core.substr(0, core.size() - (starAtEnd ? 1 : 0));
    if (core.empty() || core.find_first_of("*?") != std::string_view::npos) {
        return std::nullopt;
    }
    const Match match = starAtStart && starAtEnd ? Match::Contains
                        : starAtStart            ? Match::EndsWith
                        : starAtEnd              ? Match::StartsWith
                                                 : Match::Equals;
    return PartTest{match, std::string(core)};
}

bool AddressGlobRule(std::string_view glob, std::optional<PartTest>& user, std::optional<PartTest>& domain) {
    user.reset();
    domain.reset();
    const size_t at = glob.find('@');
    if (at == std::string_view::npos) {
        // "*.example.com": the address ends with it, so the domain does.
        if (glob.size() > 2 && glob.substr(0, 2) == "*." && glob.find_first_of("*?@", 1) == std::string_view::npos) {
            // Only the star is dropped. The dot stays in the pattern, so ".example.com" does not
            // match "notexample.com".
            domain = PartTest{Match::EndsWith, std::string(glob.substr(1))};
            return true;
        }
        return false;
    }
    const std::string_view localPart = glob.substr(0, at);
    const std::string_view domainPart = glob.substr(at + 1);
    // Rejects a second "@" as well, since the split was made at the first.
    if (domainPart.empty() || domainPart.find_first_of("?@") != std::string_view::npos) {
        return false;
    }
    // A user part of "*" accepts anyone, so the user test stays empty.
    if (localPart != "*") {
        if (localPart.empty() || localPart.find_first_of("*?") != std::string_view::npos) {
            return false;
        }
        user = PartTest{Match::Equals, std::string(localPart)};
    }
    if (domainPart.size() > 2 && domainPart.substr(0, 2) == "*." &&
        domainPart.find_first_of("*", 1) == std::string_view::npos) {
        domain = PartTest{Match::EndsWith, std::string(domainPart.substr(1))};
    } else if (domainPart.find('*') == std::string_view::npos) {
        domain = PartTest{Match::Equals, std::string(domainPart)};
    } else {
        // A star anywhere else in the domain, as in "*@*" or "ana@mail.*", has no counterpart
        // here.
        return false;
    }
    return true;
}

// Unlike Cp1252Pattern this accepts a lossy conversion, so it suits text for people to read but
// not patterns.
std::string Text(std::string_view utf8) {
    return ToWindows1252(utf8);
}

std::string Quoted(std::string_view utf8) {
    std::string quoted;
    quoted.append(1, '"').append(ToWindows1252(utf8)).append(1, '"');
    return quoted;
}

// Looks for the words anywhere and in any letter case, so "Junk E-mail" and "INBOX/Spam" both
// count.
bool IsJunkFolder(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower.find("junk") != std::string::npos || lower.find("spam") != std::string::npos;
}

// Adds one rule and one note, or only a note when the pattern can't be stored, so no filter
// disappears without a trace.
void Builder::Subject(size_t line, const PartTest& test, bool caseMatters, int32_t points, const std::string& what) {
    const std::optional<std::string> pattern = Cp1252Pattern(test.pattern);
    if (!pattern) {
        NotConverted(line, what + ": " + Quoted(test.pattern) +
                               " has characters that the rule files cannot hold (a line end, the field separator, "
                               "or one that Windows-1252 lacks)");
        return;
    }
    TSubjectFormat rule;
    rule.Condition = SubjectCondition(test.match);
    // A blank test compares with nothing, so any pattern that came with it is dropped.
    rule.Pattern = test.match == Match::IsBlank ? "" : *pattern;
    rule.CaseMatters = caseMatters;
    rule.Points = points;
    result_.subjectRules.push_back(rule);
    result_.notes.push_back({line, true, what + " -> subject " + SubjectRuleInWords(rule) + ", " + PointsText(points)});
}

// Fills both halves of a rule before adding it. If either pattern can't be stored, the whole rule
// is given up: keeping the other half alone would match more senders than the filter did.
void Builder::Sender(size_t line,
                     const std::optional<PartTest>& user,
                     const std::optional<PartTest>& domain,
                     bool caseMatters,
                     int32_t points,
                     const std::string& what) {
    TSenderFormat rule;
    // The tuples hold pointers into rule, so one loop body fills the user fields and then the
    // domain fields.
    for (const auto& [test, condition, pattern] : {std::tuple{&user, &rule.UserCondition, &rule.UserPattern},
                                                   std::tuple{&domain, &rule.DomainCondition, &rule.DomainPattern}}) {
        if (!*test) {
            *condition = kSenderNoCondition;
            continue;
        }
        const std::optional<std::string> converted = Cp1252Pattern((*test)->pattern);
        if (!converted) {
            NotConverted(line, what + ": " + Quoted((*test)->pattern) +
                                   " has characters that the rule files cannot hold (a line end, the field "
                                   "separator, or one that Windows-1252 lacks)");
            return;
        }
        *condition = SenderCondition((*test)->match);
        *pattern = (*test)->match == Match::IsBlank ? "" : *converted;
    }
    rule.CaseMatters = caseMatters;
    rule.Points = points;
    result_.senderRules.push_back(rule);
    result_.notes.push_back({line, true, what + " -> sender " + SenderRuleInWords(rule) + ", " + PointsText(points)});
}

void Builder::NotConverted(size_t line, const std::string& why) {
    result_.notes.push_back({line, false, why});
}

// Marked as converted so that it does not raise the count of failures. It adds no rule, so
// ConvertedCount doesn't change either.
void Builder::Remark(size_t line, const std::string& text) {
    result_.notes.push_back({line, true, text});
}

}  // namespace import

std::string_view ImportFormatName(ImportFormat format) {
    switch (format) {
        case ImportFormat::Thunderbird:
            return "Thunderbird filters";
        case ImportFormat::SpamAssassin:
            return "SpamAssassin user_prefs";
        case ImportFormat::Sieve:
            return "Sieve script";
    }
    return "";
}

// Tries the file name first, because it is the stronger sign, and then looks for telltale words in
// the text. Names are compared with their letter case, and none is returned when nothing fits.
std::optional<ImportFormat> DetectImportFormat(std::string_view fileName, std::string_view text) {
    const size_t slash = fileName.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const auto endsWith = [name](std::string_view tail) {
        return name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail;
    };
    if (name == "msgFilterRules.dat") {
        return ImportFormat::Thunderbird;
    }
    if (name == "user_prefs" || endsWith(".cf")) {
        return ImportFormat::SpamAssassin;
    }
    if (endsWith(".sieve") || endsWith(".siv")) {
        return ImportFormat::Sieve;
    }
    if (text.find("condition=\"") != std::string_view::npos) {
        return ImportFormat::Thunderbird;
    }
    for (std::string_view word : {"blacklist_from", "blocklist_from", "whitelist_from", "welcomelist_from"}) {
        if (text.find(word) != std::string_view::npos) {
            return ImportFormat::SpamAssassin;
        }
    }
    // Comes last because these words also turn up in ordinary text and could claim a file of
    // another format.
    if (text.find("require") != std::string_view::npos || text.find("if ") != std::string_view::npos) {
        return ImportFormat::Sieve;
    }
    return std::nullopt;
}

// Counts rules and not notes, since remarks are marked as converted too.
size_t ImportResult::ConvertedCount() const {
    return subjectRules.size() + senderRules.size();
}

size_t ImportResult::NotConvertedCount() const {
    return static_cast<size_t>(
        std::count_if(notes.begin(), notes.end(), [](const ImportNote& n) { return !n.converted; }));
}

ImportResult ImportRules(ImportFormat format, std::string_view text) {
    ImportResult result;
    switch (format) {
        case ImportFormat::Thunderbird:
            result = import::ImportThunderbird(text);
            break;
        case ImportFormat::SpamAssassin:
            result = import::ImportSpamAssassin(text);
            break;
        case ImportFormat::Sieve:
            result = import::ImportSieve(text);
            break;
    }
    // The sort is stable, so several notes about one line keep the order in which they were added.
    std::stable_sort(result.notes.begin(), result.notes.end(),
                     [](const ImportNote& a, const ImportNote& b) { return a.line < b.line; });
    return result;
}

// Builds a Windows-1252 report with CR LF line ends. Only the source name is converted here; note
// texts are appended as they are, so they must already be in that code page.
std::string ImportSummary(std::string_view source, ImportFormat format, const ImportResult& result) {
    const size_t made = result.ConvertedCount();
    const size_t left = result.NotConvertedCount();
    std::string text = ToWindows1252(source);
    text.append(" (").append(ImportFormatName(format)).append("): ");
    // Only a count of one takes the singular: "1 rule", but "0 rules".
    text.append(std::to_string(made)).append(made == 1 ? " rule" : " rules").append(" converted, ");
    text.append(std::to_string(left)).append(" not converted\r\n");
    for (const ImportNote& note : result.notes) {
        text.append("  line ").append(std::to_string(note.line)).append(note.converted ? ": " : ": not converted: ");
        text.append(note.text).append("\r\n");
    }
    return text;
}

}  // namespace tarvisk::toolbox
