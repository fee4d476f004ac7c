// SpamAssassin's user_prefs: blocklist_from / blacklist_from and welcomelist_from / whitelist_from
// with address globs, and "header NAME Subject =~ /.../" rules with their "score NAME n". Globs and
// /i patterns ignore case.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "importers/ImportParts.h"

namespace tarvisk::importers::import {

namespace {

// SpamAssassin calls a message spam at 5 points; here 100 points (SpamScoreLimit) do.
constexpr double kPointsPerScore = 20.0;
// A score line replaces this value; with it, a rule comes to 1.0 x 20 = 20 points.
constexpr double kDefaultScore = 1.0;  // what SpamAssassin gives a rule without a score line

// One header line, held back until the whole input is read, because the score line that belongs to
// its name may come later.
struct HeaderRule {
    size_t line;
    std::string name;
    std::string pattern;  // between the slashes
    std::string flags;
    // False when the line is no Subject =~ /.../ test; pattern and flags are then empty, and the
    // rule is reported instead of converted.
    bool wellFormed;
};

// The words of a line between blanks, in place: a line may be megabytes long.
std::vector<std::string_view> Words(std::string_view line) {
    // The views point into line, so they must not outlive it.
    std::vector<std::string_view> words;
    for (size_t at = line.find_first_not_of(" \t\r"); at != std::string_view::npos;) {
        // The last word has no blank behind it and the search gives npos; the size of the line
        // then stands in as its end, and the next search finds nothing and ends the loop.
        const size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = line.find_first_not_of(" \t\r", end);
    }
    return words;
}

// The subject test of a regular expression that is a plain literal: optionally anchored by "^" and
// "$", or a whole word between "\b"s; "\." and the like stand for the character. None for anything
// that only a regular expression can say.
std::optional<PartTest> LiteralTest(std::string_view regex) {
    bool word = false;
    // More than four characters leave at least one between the two marks: "\bcash\b" becomes
    // "cash". A bare "\b\b" is not cut and fails below as an escaped letter.
    if (regex.size() > 4 && regex.substr(0, 2) == "\\b" && regex.substr(regex.size() - 2) == "\\b") {
        word = true;
        regex = regex.substr(2, regex.size() - 4);
    }
    const bool start = !word && !regex.empty() && regex.front() == '^';
    // The size test keeps back() away from an empty view. With both anchors "^Win$" leaves "Win"
    // and becomes Equals; "^Win" alone becomes StartsWith.
    const bool end = !word && regex.size() > (start ? 1u : 0u) && regex.back() == '$';
    regex = regex.substr(start ? 1 : 0, regex.size() - (start ? 1 : 0) - (end ? 1 : 0));
    std::string literal;
    for (size_t i = 0; i < regex.size(); ++i) {
        const char c = regex[i];
        if (c == '\\') {
            // The bounds test comes first, so that a backslash at the very end is refused and
            // nothing is read behind it. "cost\$" ends that way too, once its "$" has been taken
            // for the anchor.
            if (i + 1 >= regex.size() || std::isalnum(static_cast<unsigned char>(regex[i + 1])) != 0) {
                return std::nullopt;  // \b, \d, \s and the like are classes, not characters
            }
            literal.push_back(regex[++i]);
        } else if (std::string_view(".[]()*+?{}|^$").find(c) != std::string_view::npos) {
            return std::nullopt;
        } else {
            literal.push_back(c);
        }
    }
    // "^", "$" and "^$" leave no text to look for, and neither does an empty pattern.
    if (literal.empty()) {
        return std::nullopt;
    }
    if (word) {
        return PartTest{Match::ContainsWord, std::move(literal)};
    }
    const Match match = start && end ? Match::Equals
                        : start      ? Match::StartsWith
                        : end        ? Match::EndsWith
                                     : Match::Contains;
    return PartTest{match, std::move(literal)};
}

// None means that the line is no header command or has fewer than three words. Any other header
// line comes back, if need be with wellFormed false, so that the caller can report it by name.
std::optional<HeaderRule> ReadHeaderRule(size_t line, std::string_view text) {
    // header NAME Subject =~ /pattern/flags
    const std::vector<std::string_view> words = Words(text);
    if (words.size() < 3 || words[0] != "header") {
        return std::nullopt;
    }
    HeaderRule rule{line, std::string(words[1]), {}, {}, false};
    const size_t tilde = text.find("=~");
    const std::string_view header = words[2];
    if (header != "Subject" || tilde == std::string_view::npos) {
        return rule;
    }
    std::string_view rest = text.substr(tilde + 2);
    // With nothing but blanks behind "=~" the whole rest is dropped, and the empty() test below
    // then guards front().
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    // The last slash closes the pattern, so slashes inside it stay: "/a\/b/i" gives the pattern
    // "a\/b" and the flags "i". A last slash at 0 is the opening one, with no closing slash after
    // it.
    const size_t last = rest.rfind('/');
    if (rest.empty() || rest.front() != '/' || last == 0 || last == std::string_view::npos) {
        return rule;
    }
    rule.pattern = std::string(rest.substr(1, last - 1));
    std::string_view flags = rest.substr(last + 1);
    // Blanks left in front of a removed comment would otherwise count as flags other than "i".
    while (!flags.empty() && (flags.back() == ' ' || flags.back() == '\t' || flags.back() == '\r')) {
        flags.remove_suffix(1);
    }
    rule.flags = std::string(flags);
    rule.wellFormed = true;
    return rule;
}

// The points of a score, held to what a rule line can hold: a score far out of range is a rule
// that blocks or allows for certain, and a line of -2147483648 points would be read as no rule.
int32_t ScaledPoints(double score) {
    const double points = std::round(score * kPointsPerScore);
    return static_cast<int32_t>(
        std::clamp(points, static_cast<double>(kLeastPoints), static_cast<double>(kMostPoints)));
}

}  // namespace

void ImportSpamAssassin(ImportInput& input, Builder& builder) {
    std::vector<HeaderRule> headers;
    std::map<std::string, double> scores;
    ForEachLine(input, [&](size_t lineNumber, std::string_view line) {
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const std::vector<std::string_view> words = Words(line);
        if (words.empty()) {
            return;
        }
        const std::string command(words[0]);
        const bool block = command == "blocklist_from" || command == "blacklist_from";
        const bool allow = command == "welcomelist_from" || command == "whitelist_from";
        if (block || allow) {
            for (size_t i = 1; i < words.size(); ++i) {
                std::optional<PartTest> user;
                std::optional<PartTest> domain;
                const std::string what = Text(command + " " + std::string(words[i]));
                if (AddressGlobRule(words[i], user, domain)) {
                    builder.Sender(lineNumber, user, domain, false, block ? kBlockPoints : kAllowPoints, what);
                } else {
                    builder.NotConverted(lineNumber, NoteKind::Shape,
                                         what +
                                             ": only joe@example.com, *@example.com, "
                                             "*@*.example.com and *.example.com can be rules");
                }
            }
        } else if (command == "header") {
            if (std::optional<HeaderRule> rule = ReadHeaderRule(lineNumber, line)) {
                headers.push_back(std::move(*rule));
            }
        } else if (command == "score" && words.size() >= 3) {
            // A score too large for a double reads as infinite, and its points are then held to the
            // rule lines' bounds like any other huge score.
            const std::string number(words[2]);
            char* end = nullptr;
            const double score = std::strtod(number.c_str(), &end);
            if (end != number.c_str() && !std::isnan(score)) {
                scores[std::string(words[1])] = score;
            } else {
                builder.NotConverted(lineNumber, NoteKind::Unreadable,
                                     "score " + Text(words[1]) + ": " + Quoted(words[2]) + " is no number");
            }
        } else {
            builder.NotConverted(lineNumber, NoteKind::Command,
                                 Quoted(command) + " is not a sender list or a subject rule");
        }
    });
    for (HeaderRule& rule : headers) {
        const std::string what = "header " + Text(rule.name);
        if (!rule.wellFormed) {
            builder.NotConverted(rule.line, NoteKind::Test, what + ": only Subject =~ /.../ tests can be rules");
            continue;
        }
        std::optional<PartTest> test = LiteralTest(rule.pattern);
        if (!test || rule.flags.find_first_not_of("i") != std::string::npos) {
            builder.NotConverted(rule.line, NoteKind::Expression,
                                 what + ": /" + Text(rule.pattern) + "/" + Text(rule.flags) +
                                     " is a regular expression, not a plain text or a whole word");
            continue;
        }
        std::string().swap(rule.pattern);  // the test holds it now, and a pattern may be megabytes
        const auto score = scores.find(rule.name);
        const double value = score == scores.end() ? kDefaultScore : score->second;
        const int32_t points = ScaledPoints(value);
        const bool anyCase = rule.flags == "i";
        builder.Subject(rule.line, std::move(*test), !anyCase, points, what);
        char scoreText[32];
        std::snprintf(scoreText, sizeof scoreText, "%g", value);
        builder.Remark(rule.line, what + ": SpamAssassin's score " + scoreText + " x " +
                                      std::to_string(static_cast<int>(kPointsPerScore)) + " = " +
                                      std::to_string(points) + " points (5 SpamAssassin points make 100 here)" +
                                      (score == scores.end() ? "; it had no score line, so SpamAssassin's 1.0" : ""));
    }
}

}  // namespace tarvisk::importers::import
