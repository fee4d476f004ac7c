// Reading a Sieve script (RFC 5228) into its if commands: the tests they make and the actions of
// their blocks, for the importer. Other commands are read and passed over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::importers::sieve {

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

struct IfCommand {
    size_t line;
    Test test;
    std::vector<Action> actions;
    bool nested = false;  // the block holds an if of its own
};

// The top-level if and elsif commands of a script, in order (an if inside a block only marks its
// owner nested); false when the script cannot be read to its end, with line where reading stopped.
// Raises ImportError for a string that is never closed: it takes in the rest of the script, so
// that nothing read before it can be trusted either.
bool ReadScript(std::string_view text, std::vector<IfCommand>& ifs, size_t& line);

}  // namespace tarvisk::importers::sieve
