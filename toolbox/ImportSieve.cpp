// Sieve scripts (RFC 5228) of the shape mail tools write: "if" and "elsif" commands whose test is a
// header test on the subject, an address test on the sender, or anyof / allof of them, and whose
// block discards the message or files it into a junk or spam folder. Sieve compares without regard
// to case unless :comparator "i;octet" says otherwise.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/ImportParts.h"

namespace tarvisk::toolbox::import {

namespace {

// Turns a Sieve script into rules that block mail. The text is first cut into a flat token list,
// which a recursive descent parser with a single read position turns into one tree of tests and
// one flat list of actions per top-level if or elsif. Commands whose block discards or files into
// a junk folder then have their test tree walked, and each test ends as a subject rule, a sender
// rule or a note with the reason. A parse error stops the reading, but the commands read before it
// are still converted.
enum class Kind { Word, Tag, String, Number, Punct, End };

struct Token {
    Kind kind;
    std::string text;
    size_t line;
};

// Works in one pass and keeps count of the line, so that notes can point into the source. The list
// closes with an End token, which the parser relies on: its lookahead stays on that last token
// however far it reads.
std::vector<Token> Tokens(std::string_view text) {
    std::vector<Token> tokens;
    size_t line = 1;
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '\n') {
            ++line;
            ++at;
        } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++at;
        } else if (c == '#') {
            // Stops at the newline rather than after it, so that the newline branch counts the
            // line.
            at = std::min(text.find('\n', at), text.size());
        } else if (text.substr(at, 2) == "/*") {
            // The newlines inside the comment are counted here because the main loop never sees
            // them. A comment without its end runs to the end of the text, and the clamp below
            // keeps the position from passing it.
            const size_t end = std::min(text.find("*/", at + 2), text.size());
            line += static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(at),
                                                   text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            at = std::min(end + 2, text.size());
        } else if (c == '"') {
            // The token keeps the line of its opening quote, even when the string spans several
            // lines.
            Token token{Kind::String, {}, line};
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                // A backslash is dropped and the character after it is taken as it is, so an
                // escaped quote does not end the string: "a\"b" gives a"b.
                if (text[at] == '\\' && at + 1 < text.size()) {
                    ++at;
                }
                line += text[at] == '\n' ? 1u : 0u;
                token.text.push_back(text[at]);
            }
            ++at;
            tokens.push_back(std::move(token));
        } else if (std::string_view("()[]{},;").find(c) != std::string_view::npos) {
            tokens.push_back({Kind::Punct, std::string(1, c), line});
            ++at;
        } else {
            // At least one character is taken here, since every character that ends a word was
            // handled by a branch above. That makes the front() calls below valid.
            const size_t start = at;
            while (at < text.size() &&
                   std::string_view("()[]{},;\"# \t\r\n").find(text[at]) == std::string_view::npos) {
                ++at;
            }
            const std::string word(text.substr(start, at - start));
            // The first character alone decides: ":contains" is a Tag, "100K" a Number with its
            // suffix kept, "header" a Word.
            const Kind kind = word.front() == ':'                                           ? Kind::Tag
                              : std::isdigit(static_cast<unsigned char>(word.front())) != 0 ? Kind::Number
                                                                                            : Kind::Word;
            tokens.push_back({kind, word, line});
        }
    }
    tokens.push_back({Kind::End, {}, line});
    return tokens;
}

// One node of the test tree. Tags and lists are kept apart, so which list belongs to which tag is
// known only by position: the name given to a :comparator is simply the first list.
struct Test {
    std::string name;
    size_t line = 0;
    std::vector<std::string> tags;                // ":contains", ":domain", ...
    std::vector<std::vector<std::string>> lists;  // string and string-list arguments in order
    std::vector<Test> tests;                      // of anyof, allof and not
};

struct Action {
    std::string name;
    std::vector<std::string> strings;
};

// Describes only the outermost commands of a script. An if found inside a block is read but not
// kept; it just sets nested on the command around it.
struct IfCommand {
    size_t line;
    Test test;
    std::vector<Action> actions;
    bool nested = false;  // the block holds an if of its own
};

class Parser {
  public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    // The if and elsif commands of the script, in order; false when the script cannot be read.
    bool Script(std::vector<IfCommand>& ifs) {
        while (Peek().kind != Kind::End) {
            if (!Command(ifs, nullptr)) {
                return false;
            }
        }
        return true;
    }
    // After a failed Script this is the line of the token that could not be read, because the
    // parsing methods return false without stepping over it.
    size_t Line() const { return Peek().line; }

  private:
    // Clamped to the last token, so looking or stepping past the end yields End again. The token
    // list must not be empty.
    const Token& Peek() const { return tokens_[std::min(at_, tokens_.size() - 1)]; }
    const Token& Next() { return tokens_[std::min(at_++, tokens_.size() - 1)]; }
    bool IsPunct(const char* p) const { return Peek().kind == Kind::Punct && Peek().text == p; }

    // Reads a single string or a bracketed list into the same form, so callers need not tell them
    // apart. The current token must be a string or "[", which the callers check first. An empty
    // list "[]" is accepted; none means that the closing bracket was not found.
    std::optional<std::vector<std::string>> StringList() {
        std::vector<std::string> list;
        if (Peek().kind == Kind::String) {
            list.push_back(Next().text);
            return list;
        }
        Next();  // "["
        while (Peek().kind == Kind::String) {
            list.push_back(Next().text);
            if (!IsPunct(",")) {
                break;
            }
            Next();
        }
        if (!IsPunct("]")) {
            return std::nullopt;
        }
        Next();
        return list;
    }

    // Takes arguments in whatever order they come until a token that cannot belong to the test,
    // such as "{", "," or ")", which is left for the caller. Names are put in lower case here, so
    // later comparisons can use plain lower-case text.
    bool ParseTest(Test& test) {
        if (Peek().kind != Kind::Word) {
            return false;
        }
        test.line = Peek().line;
        test.name = Next().text;
        std::transform(test.name.begin(), test.name.end(), test.name.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        for (;;) {
            if (Peek().kind == Kind::Tag) {
                test.tags.push_back(Next().text);
            } else if (Peek().kind == Kind::String || IsPunct("[")) {
                std::optional<std::vector<std::string>> list = StringList();
                if (!list) {
                    return false;
                }
                test.lists.push_back(std::move(*list));
            } else if (Peek().kind == Kind::Number) {
                // A number is stored as a list of one string. That lets a test such as "size :over
                // 100K" be read to its end and refused later with its own note, instead of failing
                // the whole script.
                test.lists.push_back({Next().text});
            } else if (IsPunct("(")) {
                Next();
                // Needs at least one test between the parentheses, so "anyof ()" fails. The loop
                // condition also steps over the comma before the next test.
                do {
                    Test inner;
                    if (!ParseTest(inner)) {
                        return false;
                    }
                    test.tests.push_back(std::move(inner));
                } while (IsPunct(",") && (Next(), true));
                if (!IsPunct(")")) {
                    return false;
                }
                // Only "not" takes a bare test without parentheses. The inner test is kept as a
                // child, and the conversion later refuses "not" by its name.
                Next();
            } else if (test.name == "not" && Peek().kind == Kind::Word) {
                Test inner;
                if (!ParseTest(inner)) {
                    return false;
                }
                test.tests.push_back(std::move(inner));
            } else {
                return true;
            }
        }
    }

    bool Block(std::vector<IfCommand>& ifs, IfCommand* owner) {
        if (!IsPunct("{")) {
            return false;
        }
        Next();
        while (!IsPunct("}")) {
            // End must stop the loop, or a block without its "}" could not finish.
            if (Peek().kind == Kind::End || !Command(ifs, owner)) {
                return false;
            }
        }
        Next();
        return true;
    }

    // One command; actions go to owner, the if command whose block holds them.
    bool Command(std::vector<IfCommand>& ifs, IfCommand* owner) {
        if (Peek().kind != Kind::Word) {
            return false;
        }
        const size_t line = Peek().line;
        std::string name = Next().text;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        if (name == "if" || name == "elsif") {
            // A block inside a block cannot be expressed, so the outer command is marked here and
            // later refused as a whole.
            if (owner != nullptr) {
                owner->nested = true;
            }
            IfCommand command{line, {}, {}, false};
            if (!ParseTest(command.test)) {
                return false;
            }
            std::vector<IfCommand> inner;
            // The block writes its actions through a pointer to this local command. It is
            // therefore moved into ifs only after the block is complete, when nothing points to it
            // any more.
            if (!Block(inner, &command)) {
                return false;
            }
            if (owner == nullptr) {
                ifs.push_back(std::move(command));
            }
            return true;
        }
        if (name == "else") {
            // The actions of a top-level else go to a throwaway command, since "none of the tests
            // above matched" is not a condition a rule can have. Inside a block they go to the
            // command that owns the block.
            IfCommand ignored{line, {}, {}, false};
            std::vector<IfCommand> inner;
            return Block(inner, owner != nullptr ? owner : &ignored);
        }
        // Every other command, "require" and "stop" included, is read as a name with arguments up
        // to ";". Outside a block it has no owner and is dropped.
        Action action{name, {}};
        while (!IsPunct(";")) {
            if (Peek().kind == Kind::String || IsPunct("[")) {
                std::optional<std::vector<std::string>> list = StringList();
                if (!list) {
                    return false;
                }
                // The strings of all arguments are joined in order and tags are skipped, so the
                // last string of a fileinto is its folder: fileinto :flags "x" "Junk" gives "x",
                // "Junk".
                action.strings.insert(action.strings.end(), list->begin(), list->end());
            } else if (Peek().kind == Kind::Tag || Peek().kind == Kind::Number) {
                Next();
            } else {
                return false;
            }
        }
        Next();
        if (owner != nullptr) {
            owner->actions.push_back(std::move(action));
        }
        return true;
    }

    std::vector<Token> tokens_;
    size_t at_ = 0;
};

bool HasTag(const Test& test, std::string_view tag) {
    return std::find(test.tags.begin(), test.tags.end(), tag) != test.tags.end();
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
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
    // Without :contains or :matches the whole value is compared, as Sieve does by default. An
    // empty key then asks for an empty value.
    return PartTest{key.empty() ? Match::IsBlank : Match::Equals, key};
}

// True only when a :comparator tag is present and the first list is exactly the one string
// "i;octet". With no comparator, case does not matter.
bool CaseMatters(const Test& test) {
    const auto comparator = std::find(test.tags.begin(), test.tags.end(), ":comparator");
    return comparator != test.tags.end() && !test.lists.empty() && test.lists.front().size() == 1 &&
           test.lists.front().front() == "i;octet";
}

// The header list and the key list of a header or address test (a :comparator's name comes first).
bool HeadersAndKeys(const Test& test, std::vector<std::string>& headers, std::vector<std::string>& keys) {
    // With header :comparator "i;octet" :is "subject" "Sale" there are three lists, and the
    // headers are at index 1 and the keys at 2. Without the comparator there are two, at 0 and 1.
    // Any other count is refused.
    const size_t first = HasTag(test, ":comparator") ? 1 : 0;
    if (test.lists.size() != first + 2) {
        return false;
    }
    headers = test.lists[first];
    keys = test.lists[first + 1];
    return true;
}

// Rebuilds the test for a note, with all tags before all lists whatever their order in the script.
// Child tests are left out, so an allof has to describe its children itself.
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

// Calls itself for the children of anyof and for an allof with a single test. Each path ends in
// the Builder, with a rule or with a note that says why there is none.
void ConvertTest(Builder& builder, const Test& test, int32_t points) {
    const std::string what = Describe(test);
    std::vector<std::string> headers;
    std::vector<std::string> keys;
    if (test.name == "anyof") {
        // One match is enough for anyof, so each child can become a rule of its own.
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
            std::vector<std::string> innerHeaders;
            std::vector<std::string> innerKeys;
            // The order of these checks matters: HeadersAndKeys fills the two lists, and their
            // sizes must be known before element 0 is read.
            fits = fits && inner.name == "address" && HeadersAndKeys(inner, innerHeaders, innerKeys) &&
                   innerHeaders.size() == 1 && Lower(innerHeaders[0]) == "from" && innerKeys.size() == 1;
            if (!fits) {
                break;
            }
            std::optional<PartTest>& part = HasTag(inner, ":localpart") ? user : domain;
            // Checked before the part is assigned below, so that two :localpart tests, or two
            // :domain tests, are refused instead of the second replacing the first.
            fits = (HasTag(inner, ":localpart") || HasTag(inner, ":domain")) && !part;
            part = KeyTest(inner, innerKeys[0]);
            fits = fits && part.has_value();
            // A sender rule has one case setting for both parts, so an "i;octet" comparator on
            // either test applies to the user and the domain alike.
            caseMatters = caseMatters || CaseMatters(inner);
        }
        if (fits && user && domain) {
            builder.Sender(test.line, user, domain, caseMatters, points,
                           "allof (" + Describe(test.tests[0]) + ", " + Describe(test.tests[1]) + ")");
        } else {
            builder.NotConverted(test.line,
                                 "allof: only a :localpart and a :domain test of \"from\" together make "
                                 "one rule");
        }
        return;
    }
    if ((test.name != "header" && test.name != "address") || !HeadersAndKeys(test, headers, keys)) {
        builder.NotConverted(test.line, what +
                                            ": only header tests on the subject and address tests on the "
                                            "sender can be rules");
        return;
    }
    // The kind of test and the header must fit together: a header test on "from" would also see
    // the display name, which the sender's address does not include. A list of several headers is
    // refused too.
    const bool onSubject = test.name == "header" && headers.size() == 1 && Lower(headers[0]) == "subject";
    const bool onSender = test.name == "address" && headers.size() == 1 && Lower(headers[0]) == "from";
    if (!onSubject && !onSender) {
        builder.NotConverted(test.line, what + ": only the subject header and the sender's address can be tested");
        return;
    }
    // A Sieve test holds when any of its keys matches, so each key is converted separately: header
    // :contains "subject" ["a", "b"] makes two subject rules. A key that cannot be converted gets
    // its own note and does not stop the others.
    for (const std::string& key : keys) {
        const std::string one = test.name + " " + Quoted(headers[0]) + " " + Quoted(key);
        std::optional<PartTest> user;
        std::optional<PartTest> domain;
        bool made = false;
        if (onSubject) {
            if (const std::optional<PartTest> part = KeyTest(test, key)) {
                builder.Subject(test.line, *part, CaseMatters(test), points, what);
                continue;
            }
        } else if (HasTag(test, ":localpart")) {
            user = KeyTest(test, key);
            // A blank part is not accepted as the only condition of a sender rule.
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
            builder.Sender(test.line, user, domain, CaseMatters(test), points, what);
        } else {
            builder.NotConverted(test.line, what + ": the key " + Quoted(key) +
                                                " has no condition of the rule files (a \"*\" only at its ends, "
                                                "or a whole address)");
        }
    }
}

}  // namespace

// The Builder writes straight into result, which is returned even when the script could only be
// read in part.
ImportResult ImportSieve(std::string_view text) {
    ImportResult result;
    Builder builder(result);
    Parser parser(Tokens(text));
    std::vector<IfCommand> ifs;
    if (!parser.Script(ifs)) {
        builder.NotConverted(parser.Line(), "the script cannot be read from here on");
    }
    for (const IfCommand& command : ifs) {
        // One junk action is enough, whatever else the block does. For fileinto only the last
        // string is looked at, since that is the folder.
        const bool junk = std::any_of(command.actions.begin(), command.actions.end(), [](const Action& action) {
            return action.name == "discard" ||
                   (action.name == "fileinto" && !action.strings.empty() && IsJunkFolder(action.strings.back()));
        });
        // Tested before the junk check, so a command with an inner if is refused even when its own
        // block also discards.
        if (command.nested) {
            builder.NotConverted(command.line, "an if inside an if: the rules cannot nest");
        } else if (!junk) {
            builder.NotConverted(command.line, Describe(command.test) +
                                                   ": its block neither discards nor files "
                                                   "into a junk or spam folder");
        } else {
            ConvertTest(builder, command.test, kBlockPoints);
        }
    }
    return result;
}

}  // namespace tarvisk::toolbox::import
