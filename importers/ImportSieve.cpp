// Sieve scripts (RFC 5228) of the shape mail tools write: "if" and "elsif" commands whose test is a
// header test on the subject, an address test on the sender, or anyof / allof of them, and whose
// block discards the message or files it into a junk or spam folder. Sieve compares without regard
// to case unless :comparator "i;octet" says otherwise.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "importers/ImportParts.h"
#include "importers/SieveScript.h"

namespace tarvisk::importers::import {

namespace {

using sieve::Action;
using sieve::IfCommand;
using sieve::Test;

// The tag is compared as it stands, with its colon and in lower case as the callers here write it.
bool HasTag(const Test& test, std::string_view tag) {
    return std::find(test.tags.begin(), test.tags.end(), tag) != test.tags.end();
}

// The match type's test of one key; none when the key's shape has no condition.
std::optional<PartTest> KeyTest(const Test& test, const std::string& key) {
    if (HasTag(test, ":contains")) {
        // An empty key is contained in every text, so a rule made from it would match all mail.
        return key.empty() ? std::nullopt : std::optional<PartTest>(PartTest{Match::Contains, key});
    }
    if (HasTag(test, ":matches")) {
        return GlobTest(key);
    }
    // Neither :contains nor :matches means comparison of the whole value. An empty key then asks
    // for an empty value, which has a match of its own.
    return PartTest{key.empty() ? Match::IsBlank : Match::Equals, key};
}

// The comparator's name is expected as the first list, the same place that HeadersAndKeys skips.
// With :comparator "i;octet" :is "subject" "Hi" the lists are "i;octet", "subject" and "Hi", and
// the answer is true; without the tag, or with another name, case is ignored.
bool CaseMatters(const Test& test) {
    const auto comparator = std::find(test.tags.begin(), test.tags.end(), ":comparator");
    return comparator != test.tags.end() && !test.lists.empty() && test.lists.front().size() == 1 &&
           test.lists.front().front() == "i;octet";
}

// The header list and the key list of a header or address test (a :comparator's name comes first).
bool HeadersAndKeys(const Test& test, std::vector<std::string>& headers, std::vector<std::string>& keys) {
    const size_t first = HasTag(test, ":comparator") ? 1 : 0;
    // Two lists are needed, or three with a comparator. Otherwise headers and keys stay as the
    // caller passed them.
    if (test.lists.size() != first + 2) {
        return false;
    }
    headers = test.lists[first];
    keys = test.lists[first + 1];
    return true;
}

// Puts a test into words for the notes, for example: header :contains "subject" "a","b". Inner
// tests are left out, which is why ConvertTest puts the text of an allof together itself.
std::string Describe(const Test& test) {
    std::string text = Text(test.name);
    for (const std::string& tag : test.tags) {
        text.append(" ").append(Text(tag));
    }
    for (const auto& list : test.lists) {
        text.append(" ");
        for (size_t i = 0; i < list.size(); ++i) {
            text.append(i == 0 ? "" : ",").append(Quoted(list[i]));
        }
    }
    return text;
}

// Notes test as not converted when its match type compares otherwise than by the text of its keys:
// a regular expression, or the relational extension's counts and orders.
bool NotedItsMatchType(Builder& builder, const Test& test, size_t line, const std::string& what) {
    if (HasTag(test, ":regex")) {
        builder.NotConverted(line, NoteKind::Expression,
                             what + ": a :regex key is a regular expression, not a plain text or a glob");
        return true;
    }
    for (const std::string_view tag : {":count", ":value", ":list"}) {
        if (HasTag(test, tag)) {
            builder.NotConverted(line, NoteKind::Test,
                                 what + ": " + std::string(tag) + " compares in a way that no condition does");
            return true;
        }
    }
    return false;
}

void ConvertTest(Builder& builder, const Test& test, int32_t points) {
    const std::string what = Describe(test);
    std::vector<std::string> headers;
    std::vector<std::string> keys;
    if (test.name == "anyof") {
        for (const Test& inner : test.tests) {
            ConvertTest(builder, inner, points);
        }
        return;
    }
    if (test.name == "allof") {
        if (test.tests.size() == 1) {
            ConvertTest(builder, test.tests.front(), points);
            return;
        }
        // A user part test and a domain part test of the sender make one sender rule.
        std::optional<PartTest> user;
        std::optional<PartTest> domain;
        bool caseMatters = false;
        bool fits = test.tests.size() == 2;
        for (const Test& inner : test.tests) {
            if (NotedItsMatchType(builder, inner, test.line, "allof (" + Describe(inner) + ", ...)")) {
                return;
            }
            std::vector<std::string> innerHeaders;
            std::vector<std::string> innerKeys;
            fits = fits && inner.name == "address" && HeadersAndKeys(inner, innerHeaders, innerKeys) &&
                   innerHeaders.size() == 1 && AsciiLower(innerHeaders[0]) == "from" && innerKeys.size() == 1;
            if (!fits) {
                break;
            }
            std::optional<PartTest>& part = HasTag(inner, ":localpart") ? user : domain;
            fits = (HasTag(inner, ":localpart") || HasTag(inner, ":domain")) && !part;
            part = KeyTest(inner, innerKeys[0]);
            fits = fits && part.has_value();
            caseMatters = caseMatters || CaseMatters(inner);
        }
        if (fits && user && domain) {
            builder.Sender(test.line, user, domain, caseMatters, points,
                           "allof (" + Describe(test.tests[0]) + ", " + Describe(test.tests[1]) + ")");
        } else {
            builder.NotConverted(test.line, NoteKind::Test,
                                 "allof: only a :localpart and a :domain test of \"from\" together make "
                                 "one rule");
        }
        return;
    }
    if (NotedItsMatchType(builder, test, test.line, what)) {
        return;
    }
    if ((test.name != "header" && test.name != "address") || !HeadersAndKeys(test, headers, keys)) {
        builder.NotConverted(test.line, NoteKind::Test,
                             what +
                                 ": only header tests on the subject and address tests on the "
                                 "sender can be rules");
        return;
    }
    const bool onSubject = test.name == "header" && headers.size() == 1 && AsciiLower(headers[0]) == "subject";
    const bool onSender = test.name == "address" && headers.size() == 1 && AsciiLower(headers[0]) == "from";
    if (!onSubject && !onSender) {
        builder.NotConverted(test.line, NoteKind::Test,
                             what + ": only the subject header and the sender's address can be tested");
        return;
    }
    for (const std::string& key : keys) {
        // Where a test has several keys, each rule's note names only its own.
        const std::string one = test.name + " " + Quoted(headers[0]) + " " + Quoted(key);
        std::optional<PartTest> user;
        std::optional<PartTest> domain;
        bool made = false;
        if (onSubject) {
            if (std::optional<PartTest> part = KeyTest(test, key)) {
                builder.Subject(test.line, std::move(*part), CaseMatters(test), points, keys.size() == 1 ? what : one);
                continue;
            }
        } else if (HasTag(test, ":localpart")) {
            user = KeyTest(test, key);
            made = user.has_value() && user->match != Match::IsBlank;
        } else if (HasTag(test, ":domain")) {
            domain = KeyTest(test, key);
            made = domain.has_value() && domain->match != Match::IsBlank;
        } else if (HasTag(test, ":matches")) {
            made = AddressGlobRule(key, user, domain);
        } else if (!HasTag(test, ":contains") && key.find('@') != std::string::npos) {
            made = AddressGlobRule(key, user, domain) && user && user->match == Match::Equals &&
                   domain->match == Match::Equals;
        }
        if (made) {
            builder.Sender(test.line, user, domain, CaseMatters(test), points, keys.size() == 1 ? what : one);
        } else {
            builder.NotConverted(test.line, NoteKind::Shape,
                                 what + ": the key " + Quoted(key) +
                                     " has no condition of the rule files (a \"*\" only at its ends, "
                                     "or a whole address)");
        }
    }
}

}  // namespace

// Reads the script into its if commands, then converts the test of each one whose block treats the
// message as junk. Sieve yields blocking rules alone, at kBlockPoints; other commands get a note
// with the reason.
void ImportSieve(ImportInput& input, Builder& builder) {
    // Commands span lines, so the script is read whole.
    std::string text = input.Rest();
    std::vector<IfCommand> ifs;
    size_t stoppedAt = 0;
    const bool whole = sieve::ReadScript(text, ifs, stoppedAt);
    // Swapping with a temporary frees the memory at once, where clear() may keep the capacity.
    std::string().swap(text);  // the commands hold their strings
    // No return here: the commands that ifs holds are still converted.
    if (!whole) {
        builder.NotConverted(stoppedAt, NoteKind::Unreadable, "the script cannot be read from here on");
    }
    for (const IfCommand& command : ifs) {
        // One such action is enough, so fileinto "Junk" followed by stop counts. The folder is
        // taken from the last string, and the check for an empty list must come first, since
        // back() needs an element.
        const bool junk = std::any_of(command.actions.begin(), command.actions.end(), [](const Action& action) {
            return action.name == "discard" ||
                   (action.name == "fileinto" && !action.strings.empty() && IsJunkFolder(action.strings.back()));
        });
        // Checked before the actions, so a nested command is reported as such whatever its block
        // does, and its test never reaches ConvertTest.
        if (command.nested) {
            builder.NotConverted(command.line, NoteKind::Test, "an if inside an if: the rules cannot nest");
        } else if (!junk) {
            builder.NotConverted(command.line, NoteKind::Action,
                                 Describe(command.test) +
                                     ": its block neither discards nor files "
                                     "into a junk or spam folder");
        } else {
            ConvertTest(builder, command.test, kBlockPoints);
        }
    }
}

}  // namespace tarvisk::importers::import
