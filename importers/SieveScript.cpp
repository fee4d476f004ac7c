/*
 * Turns the text of a Sieve script into a flat list of its top-level if and elsif commands, each
 * with its test, its actions and a mark when another if stands in its block. ReadScript first has
 * Tokens split the whole text, then runs a Parser whose methods call each other recursively and
 * share one position in the tokens. The two kinds of failure differ: a string that never closes
 * throws ImportError before any command is stored, while a token that does not fit makes the
 * parser return false, with the commands completed before it kept and its line handed to the
 * caller.
 */
#include "importers/SieveScript.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "importers/ImportParts.h"

namespace tarvisk::importers::sieve {

namespace {

// A Tag keeps its leading colon, and a Number is a word that begins with a digit, so 100K stays
// one token. End closes the list and the parser stops on it.
enum class Kind { Word, Tag, String, Number, Punct, End };

// The text of a String is its content without quotes and escapes, so only kind tells the string
// ";" from the punctuation. The line is the one where the token begins, even if a string spans
// several.
struct Token {
    Kind kind;
    std::string text;
    size_t line;
};

// The text of a line from at to its LF (included, when there is one).
std::string_view LineFrom(std::string_view text, size_t at) {
    const size_t end = text.find('\n', at);
    return text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at + 1);
}

// The string of a multi-line "text:" whose lines begin at at (after the line of "text:"): every
// line up to the one that holds only ".", where a line that begins with ".." stands for one that
// begins with "." (a writer doubles it). False when no such line ends it.
bool MultiLineString(std::string_view text, size_t& at, size_t& line, std::string& string) {
    while (at < text.size()) {
        std::string_view got = LineFrom(text, at);
        at += got.size();
        line += got.back() == '\n' ? 1u : 0u;
        std::string_view content = got.substr(0, got.find_first_of("\r\n"));
        // The second condition looks past a CR: ".\r\n" ends the string, but ".\rabc\n" has more
        // after its CR and is content.
        if (content == "." && got.find_first_not_of("\r\n", 1) == std::string_view::npos) {
            return true;
        }
        if (got.substr(0, 2) == "..") {
            got.remove_prefix(1);
        }
        string.append(got);
    }
    return false;
}

// ReadScript does not catch this, and tokens are made before parsing starts, so no if command of
// the script is returned, not even one that stands before the open string.
[[noreturn]] void NeverClosed(size_t line, std::string_view what) {
    throw ImportError("line " + std::to_string(line) + ": " + std::string(what) +
                      " that begins here is never closed, so the rest of the script cannot be read");
}

std::vector<Token> Tokens(std::string_view text) {
    std::vector<Token> tokens;
    size_t line = 1;
    size_t lastLine = 1;  // the line of the last byte that was not blank
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            line += c == '\n' ? 1u : 0u;
            ++at;
            continue;
        }
        lastLine = line;
        if (c == '#') {
            // Stops on the LF, not after it, so that the blank branch above counts the line.
            at = std::min(text.find('\n', at), text.size());
        } else if (text.substr(at, 2) == "/*") {
            const size_t end = std::min(text.find("*/", at + 2), text.size());
            // The comment is skipped in one step, so its line ends must be counted here or later
            // tokens would carry too small a line.
            line += static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(at),
                                                   text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            at = std::min(end + 2, text.size());
        } else if (c == '"') {
            Token token{Kind::String, {}, line};
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                // A backslash gives way to the byte after it, so a\"b reads as a"b and the escaped
                // quote does not end the loop. A backslash as the last byte has nothing to escape,
                // and the string is then reported as never closed.
                if (text[at] == '\\' && at + 1 < text.size()) {
                    ++at;
                }
                line += text[at] == '\n' ? 1u : 0u;
                token.text.push_back(text[at]);
            }
            if (at == text.size()) {
                NeverClosed(token.line, "the string");
            }
            ++at;
            tokens.push_back(std::move(token));
        } else if (std::string_view("()[]{},;").find(c) != std::string_view::npos) {
            tokens.push_back({Kind::Punct, std::string(1, c), line});
            ++at;
        } else {
            const size_t start = at;
            // Takes at least one byte, because the branches above have handled each of these stop
            // characters; so the outer loop moves on and word.front() below has a character to
            // read.
            while (at < text.size() &&
                   std::string_view("()[]{},;\"# \t\r\n").find(text[at]) == std::string_view::npos) {
                ++at;
            }
            const std::string word(text.substr(start, at - start));
            // "text:", blanks or a comment, then the line end: a multi-line string follows.
            const size_t lineEnd = text.find_first_not_of(" \t", at);
            const bool multiLine = import::AsciiLower(word) == "text:" &&
                                   (lineEnd == std::string_view::npos ||
                                    std::string_view("#\r\n").find(text[lineEnd]) != std::string_view::npos);
            if (multiLine) {
                Token token{Kind::String, {}, line};
                // Skips whatever follows "text:" on its line, a comment included, since the string
                // begins on the next line.
                at = std::min(text.find('\n', at), text.size());
                if (at == text.size()) {
                    NeverClosed(token.line, "the text: string");
                }
                ++at;
                ++line;
                if (!MultiLineString(text, at, line, token.text)) {
                    NeverClosed(token.line, "the text: string");
                }
                tokens.push_back(std::move(token));
                continue;
            }
            const Kind kind = word.front() == ':'                                           ? Kind::Tag
                              : std::isdigit(static_cast<unsigned char>(word.front())) != 0 ? Kind::Number
                                                                                            : Kind::Word;
            tokens.push_back({kind, word, line});
        }
    }
    tokens.push_back({Kind::End, {}, lastLine});
    return tokens;
}

// A recursive descent parser. Each reading method starts on the first token of its construct and,
// on success, leaves the position just after the last one. On failure the position stays on the
// token that did not fit, which is what lets Line() name the place.
class Parser {
  public:
    // The script's top-level if and elsif commands go to ifs, in order.
    Parser(std::vector<Token> tokens, std::vector<IfCommand>& ifs) : tokens_(std::move(tokens)), ifs_(ifs) {}

    // False when the script cannot be read to its end.
    bool Script() {
        while (Peek().kind != Kind::End) {
            if (!Command(nullptr)) {
                return false;
            }
        }
        return true;
    }
    size_t Line() const { return Peek().line; }

  private:
    // The index is held to the last token, so reading past the end gives End again. This needs a
    // list that is not empty, which Tokens ensures by adding End even for an empty text.
    const Token& Peek() const { return tokens_[std::min(at_, tokens_.size() - 1)]; }
    const Token& Next() { return tokens_[std::min(at_++, tokens_.size() - 1)]; }
    bool IsPunct(const char* p) const { return Peek().kind == Kind::Punct && Peek().text == p; }

    // Call it only on a string or a "[": anything else would be swallowed as the bracket. A lone
    // string gives a list of one, and "[]" an empty list.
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

    // Reads arguments in whatever order they come until a token that cannot belong to the test,
    // usually the "{" of the block, and leaves that token to the caller. Tags and lists are kept
    // apart, each in script order: header :comparator "i;octet" :is "subject" "x" gives two tags
    // and three lists, the comparator's name first, as HeadersAndKeys expects.
    bool ParseTest(Test& test) {
        if (Peek().kind != Kind::Word) {
            return false;
        }
        test.line = Peek().line;
        // Lower case lets callers compare with "anyof" or "header" however the script writes them.
        test.name = import::AsciiLower(Next().text);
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
                test.lists.push_back({Next().text});
            } else if (IsPunct("(")) {
                Next();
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

    bool Block(IfCommand& owner) {
        if (!IsPunct("{")) {
            return false;
        }
        Next();
        while (!IsPunct("}")) {
            if (Peek().kind == Kind::End || !Command(&owner)) {
                return false;
            }
        }
        Next();
        return true;
    }

    // One command; actions go to owner, the if command whose block holds them, and an if outside
    // any block (owner null) to the script's list.
    bool Command(IfCommand* owner) {
        if (Peek().kind != Kind::Word) {
            return false;
        }
        const size_t line = Peek().line;
        const std::string name = import::AsciiLower(Next().text);
        if (name == "if" || name == "elsif") {
            if (owner != nullptr) {
                // The inner if is still read in full, to find its end, but then dropped; this mark
                // on the outer command is its only trace.
                owner->nested = true;
            }
            IfCommand command{line, {}, {}, false};
            if (!ParseTest(command.test)) {
                return false;
            }
            if (!Block(command)) {
                return false;
            }
            // Stored only once its block is closed, so a failure inside the block leaves no
            // half-read command in the list.
            if (owner == nullptr) {
                ifs_.push_back(std::move(command));
            }
            return true;
        }
        if (name == "else") {
            IfCommand ignored{line, {}, {}, false};
            // At the top level the block is read and its actions are dropped. Inside a block they
            // join the owner's actions.
            return Block(owner != nullptr ? *owner : ignored);
        }
        Action action{name, {}};
        while (!IsPunct(";")) {
            if (Peek().kind == Kind::String || IsPunct("[")) {
                std::optional<std::vector<std::string>> list = StringList();
                if (!list) {
                    return false;
                }
                // Lists are joined into one run of strings, so fileinto :flags "x" "Junk" gives x,
                // Junk, and ImportSieve finds the folder at the back.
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
    std::vector<IfCommand>& ifs_;
};

}  // namespace

// The commands hold copies of their strings, so text may be freed afterwards. On success line is
// that of the End token; if Tokens throws, neither ifs nor line is touched.
bool ReadScript(std::string_view text, std::vector<IfCommand>& ifs, size_t& line) {
    Parser parser(Tokens(text), ifs);
    const bool read = parser.Script();
    line = parser.Line();
    return read;
}

}  // namespace tarvisk::importers::sieve
