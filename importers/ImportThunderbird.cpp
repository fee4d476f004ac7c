// Thunderbird's msgFilterRules.dat: one key="value" per line; a filter begins at name= and holds
// enabled=, type=, action=/actionValue= pairs and one condition= of "AND|OR (attribute,operator,
// value)" terms (or ALL). Thunderbird compares without regard to case.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "importers/ImportParts.h"

namespace tarvisk::importers::import {

namespace {

// An action= line with the actionValue= that follows it; value stays empty for an action without
// one.
struct Action {
    std::string name;
    std::string value;
};

// One filter as gathered from its lines. The line is that of name=, and whatever is reported about
// the filter or its terms points there.
struct Filter {
    size_t line = 0;
    std::string name;
    bool enabled = true;
    std::vector<Action> actions;
    std::string condition;
};

// One parenthesised test of a condition, with the word in front of it; the first term has such a
// word too.
struct Term {
    std::string join;  // "AND" or "OR"
    std::string attribute;
    std::string op;
    std::string value;
};

// The value between the quotes of key="value", with \" and \\ unescaped.
std::string Unescaped(std::string_view quoted) {
    std::string value;
    for (size_t i = 0; i < quoted.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (quoted[i] == '\\' && i + 1 < quoted.size()) {
            ++i;
        }
        value.push_back(quoted[i]);
    }
    return value;
}

// Reads the filters one by one, each handed to convert once the next one begins or the file ends,
// so that only the filter at hand is held.
void ForEachFilter(ImportInput& input, const std::function<void(Filter&)>& convert) {
    std::optional<Filter> filter;
    ForEachLine(input, [&](size_t lineNumber, std::string_view line) {
        const size_t equals = line.find("=\"");
        // The closing quote must not be the opening one: name=" has 6 characters where equals + 3
        // is 7, and the length below would wrap around. name="" has 7 and gives an empty value.
        if (equals == std::string_view::npos || line.back() != '"' || line.size() < equals + 3) {
            return;
        }
        const std::string_view key = line.substr(0, equals);
        std::string value = Unescaped(line.substr(equals + 2, line.size() - equals - 3));
        if (key == "name") {
            // A name= line is the only sign that the filter before it is complete.
            if (filter) {
                convert(*filter);
            }
            filter = Filter{lineNumber, value, true, {}, {}};
        } else if (!filter) {
            return;  // version= and logging= come before the first filter
        } else if (key == "enabled") {
            filter->enabled = value == "yes";
        } else if (key == "action") {
            filter->actions.push_back({value, {}});
        } else if (key == "actionValue" && !filter->actions.empty()) {
            // The value goes to the latest action, since a filter may hold several pairs; one that
            // precedes every action is passed over.
            filter->actions.back().value = value;
        } else if (key == "condition") {
            filter->condition = std::move(value);
        }
    });
    // No name= line follows the last filter, so it is handed over here.
    if (filter) {
        convert(*filter);
    }
}

// The terms of a condition; none when it cannot be read.
std::optional<std::vector<Term>> ReadTerms(std::string_view condition) {
    std::vector<Term> terms;
    size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < condition.size() && condition[at] == ' ') {
            ++at;
        }
    };
    // Reads one field and steps past its stop character; false when that character is not there. A
    // quoted field may hold commas and parentheses: in (subject,contains,"a, b)") the value is "a,
    // b)". A bare one ends at the first stop.
    const auto readUntil = [&](char stop, std::string& out) {
        skipBlanks();
        if (at < condition.size() && condition[at] == '"') {
            // This is a second unescaping: the first, for the whole line, turned \" into the plain
            // quotes that are looked for here.
            for (++at; at < condition.size() && condition[at] != '"'; ++at) {
                if (condition[at] == '\\' && at + 1 < condition.size()) {
                    ++at;
                }
                out.push_back(condition[at]);
            }
            // Steps over the closing quote. If there was none, at is now one past the end, which
            // the >= test below catches.
            ++at;
            skipBlanks();
        } else {
            while (at < condition.size() && condition[at] != stop) {
                out.push_back(condition[at++]);
            }
        }
        if (at >= condition.size() || condition[at] != stop) {
            return false;
        }
        ++at;
        return true;
    };
    for (skipBlanks(); at < condition.size(); skipBlanks()) {
        Term term;
        const size_t open = condition.find('(', at);
        if (open == std::string_view::npos) {
            return std::nullopt;
        }
        // Whatever stands between the last term and the next "(" is the joining word, so leftover
        // text ends up in it and makes it differ from "AND" and "OR".
        std::string_view join = condition.substr(at, open - at);
        while (!join.empty() && join.back() == ' ') {
            join.remove_suffix(1);
        }
        term.join = std::string(join);
        at = open + 1;
        // The three reads share the position at, so they must run in this order, and the first
        // failure gives up the whole condition.
        if (!readUntil(',', term.attribute) || !readUntil(',', term.op) || !readUntil(')', term.value)) {
            return std::nullopt;
        }
        terms.push_back(std::move(term));
    }
    return terms;
}

// The points of a filter's actions: +100 for junk, -100 for "not junk"; none for other actions.
std::optional<int32_t> FilterPoints(const Filter& filter) {
    // The first action that says junk or not junk decides, and those before it that say neither
    // are skipped: a filter that marks as read and then deletes gives kBlockPoints.
    for (const Action& action : filter.actions) {
        if ((action.name == "JunkScore" && action.value == "100") || action.name == "Delete" ||
            (action.name == "Move to folder" && IsJunkFolder(action.value))) {
            return kBlockPoints;
        }
        if (action.name == "JunkScore" && action.value == "0") {
            return kAllowPoints;
        }
    }
    return std::nullopt;
}

// One term as a rule; false with why when the rule files cannot say it.
void ConvertTerm(Builder& builder, size_t line, Term term, int32_t points, const std::string& filterName) {
    // Built before anything else because the branches below move the value out of term, and the
    // reports still need it.
    const std::string what = "filter " + Quoted(filterName) + " (" + Text(term.attribute) + "," + Text(term.op) + "," +
                             Text(term.value) + ")";
    // Checked ahead of the attribute, so that a negated test is refused with this reason whatever
    // it looks at.
    if (term.op == "doesn't contain" || term.op == "isn't") {
        builder.NotConverted(line, NoteKind::Test,
                             what +
                                 ": a rule cannot test that a text is missing; as a rule of its own it "
                                 "would hold for nearly every message");
        return;
    }
    if (term.attribute == "subject") {
        std::optional<PartTest> test;
        if (term.op == "contains") {
            test = PartTest{Match::Contains, std::move(term.value)};
        } else if (term.op == "is") {
            test = PartTest{Match::Equals, std::move(term.value)};
        } else if (term.op == "begins with") {
            test = PartTest{Match::StartsWith, std::move(term.value)};
        } else if (term.op == "ends with") {
            test = PartTest{Match::EndsWith, std::move(term.value)};
        } else if (term.op == "is empty") {
            // This test has no text by nature, which is why the check for an empty pattern below
            // leaves it out.
            test = PartTest{Match::IsBlank, ""};
        }
        // An empty text in the other tests would hold for every subject or, with "is", for empty
        // ones, so it is reported like an unknown operator.
        if (!test || (test->match != Match::IsBlank && test->pattern.empty())) {
            builder.NotConverted(line, NoteKind::Test,
                                 what + ": the operator " + Quoted(term.op) + " has no subject condition");
            return;
        }
        builder.Subject(line, std::move(*test), false, points, what);
        return;
    }
    if (term.attribute == "from") {
        std::optional<PartTest> user;
        std::optional<PartTest> domain;
        const size_t at = term.value.find('@');
        const std::string localPart = at == std::string::npos ? "" : term.value.substr(0, at);
        const std::string domainPart = at == std::string::npos ? term.value : term.value.substr(at + 1);
        if (term.op == "is empty") {
            user = PartTest{Match::IsBlank, ""};
            domain = PartTest{Match::IsBlank, ""};
        } else if (at == std::string::npos) {
            // Without "@" the value may be in the name, the user or the domain: only the domain's
            // own tests can stand for it.
            if (term.op == "contains" || term.op == "ends with") {
                domain = PartTest{term.op == "contains" ? Match::Contains : Match::EndsWith, domainPart};
            }
        } else if (term.value.find('@', at + 1) == std::string::npos) {
            // A second "@" leaves no clear border between user and domain; both tests then stay
            // empty and the term is reported.
            if (term.op == "is") {
                user = PartTest{Match::Equals, localPart};
                domain = PartTest{Match::Equals, domainPart};
            } else if (term.op == "contains" || term.op == "ends with" || term.op == "begins with") {
                // Around "@" the user part ends and the domain begins.
                if (!localPart.empty()) {
                    // The side that touches the outer end of the address is complete where the
                    // operator fixes that end. "begins with joe@ex" needs the user to equal "joe"
                    // and the domain to start with "ex"; "contains oe@ex" needs a user ending in
                    // "oe" and the same domain start.
                    user = PartTest{term.op == "begins with" ? Match::Equals : Match::EndsWith, localPart};
                }
                // An empty side puts no demand on its part: "ends with @example.com" tests the
                // domain alone.
                if (!domainPart.empty()) {
                    domain = PartTest{term.op == "ends with" ? Match::Equals : Match::StartsWith, domainPart};
                }
            }
        }
        // An empty user text is refused as well, as in "is @example.com", where the user would
        // have to equal nothing.
        if ((!user && !domain) || (user && user->match != Match::IsBlank && user->pattern.empty())) {
            builder.NotConverted(line, NoteKind::Shape,
                                 what +
                                     ": the sender rules test the address's user and domain, and this "
                                     "test does not map onto them");
            return;
        }
        builder.Sender(line, user, domain, false, points, what);
        return;
    }
    builder.NotConverted(line, NoteKind::Test,
                         what + ": only the subject and the sender can be tested, not " + Quoted(term.attribute));
}

}  // namespace

// Takes each filter through its state, its actions and its condition in turn. The first obstacle
// yields one report and drops the filter, so its terms are converted only when all three have
// passed.
void ImportThunderbird(ImportInput& input, Builder& builder) {
    ForEachFilter(input, [&builder](Filter& filter) {
        const std::string name = "filter " + Quoted(filter.name);
        if (!filter.enabled) {
            builder.NotConverted(filter.line, NoteKind::Action, name + ": disabled");
            return;
        }
        const std::optional<int32_t> points = FilterPoints(filter);
        if (!points) {
            builder.NotConverted(filter.line, NoteKind::Action,
                                 name +
                                     ": its actions neither mark junk, delete, nor move to a junk "
                                     "or spam folder");
            return;
        }
        std::optional<std::vector<Term>> terms = ReadTerms(filter.condition);
        // An unreadable condition and one without terms are reported alike, since neither leaves
        // anything to make a rule from.
        if (!terms || terms->empty()) {
            builder.NotConverted(filter.line, NoteKind::Unreadable,
                                 name + ": its condition " + Quoted(filter.condition) + " tests no subject or sender");
            return;
        }
        std::string().swap(filter.condition);  // the terms hold it now, and a value may be megabytes
        const bool allAnd = std::all_of(terms->begin(), terms->end(), [](const Term& t) { return t.join == "AND"; });
        // Split into rules of their own, terms joined by AND would each count without the others.
        // A single term has nothing to be joined to, so its "AND" does no harm.
        if (terms->size() > 1 && allAnd) {
            builder.NotConverted(filter.line, NoteKind::Test,
                                 name + ": " + std::to_string(terms->size()) +
                                     " conditions joined by AND; a rule tests one text (subject, or "
                                     "the sender's user and domain)");
            return;
        }
        // Under OR each term is enough by itself, so each becomes a rule with the filter's full
        // points; one that cannot be converted is reported without stopping the rest.
        for (Term& term : *terms) {
            ConvertTerm(builder, filter.line, std::move(term), *points, filter.name);
        }
    });
}

}  // namespace tarvisk::importers::import
