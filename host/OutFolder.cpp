/*
 * Vets an output folder and then writes the two rule files into it. CheckOutFolder only looks and
 * answers a complaint as text, while WriteOutRuleFiles makes the folder and reports failure by
 * exception. Every file, backup or new, is first completed under a .tmp name and then moved into
 * place, so a failed write spoils only the temporary.
 */
#include "host/OutFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/Host.h"
#include "platform/Platform.h"
#include "rules/RuleFormat.h"
#include "rules/TextFile.h"
#include "scoring/uCheckings.h"

namespace tarvisk::host {

namespace {

namespace fs = std::filesystem;

// Compares what the paths lead to, not their spelling, so links and relative forms match too. An
// empty path stands for the current folder, and a path that does not exist matches nothing.
bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(a.empty() ? "." : a, b.empty() ? "." : b, error);
}

// Writes path through path.tmp, which then takes its place.
void WriteRuleFileReplacing(const std::string& path, const std::vector<std::string>& lines) {
    const std::string temporary = path + ".tmp";
    try {
        WriteRuleFile(temporary, lines);
        platform::ReplaceFile(temporary, path);
    } catch (...) {
        // The cleanup takes an error code so that its own failure cannot hide the exception passed
        // on below.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

// Keeps the file at path, when there is one, as path.bak, copied through path.bak.tmp so that an
// older .bak stays whole until the new one is.
bool KeepBackup(const std::string& path) {
    std::error_code error;
    if (!fs::exists(path, error)) {
        return false;
    }
    const std::string backup = path + ".bak";
    const std::string temporary = backup + ".tmp";
    try {
        // Overwriting lets the copy succeed over a .tmp left by an interrupted run.
        if (!fs::copy_file(path, temporary, fs::copy_options::overwrite_existing, error)) {
            throw std::system_error(error, "cannot keep " + path + " as " + backup);
        }
        platform::ReplaceFile(temporary, backup);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
    return true;
}

}  // namespace

std::string CheckOutFolder(const std::string& out, const std::optional<std::string>& rules) {
    if (SameFolder(out, HostFolder()) || (rules && SameFolder(out, *rules))) {
        return "--out " + out +
               " is where the current rules are; write to another folder and copy the files over after review";
    }
    // The folder itself, or the nearest one above it that it would be made in.
    std::error_code error;
    fs::path folder = out;
    // Climbs to the nearest existing ancestor: with only a present, a/b/c goes to a/b and then a.
    // A bare new name has no parent and ends at the current folder.
    while (!fs::exists(folder, error) && !error && folder.has_relative_path()) {
        folder = folder.has_parent_path() ? folder.parent_path() : fs::path(".");
    }
    // True when out itself exists, as the climb then never moved; it picks the wording of the
    // complaints below.
    const bool made = folder == fs::path(out);
    if (error) {
        return "--out " + out + " cannot be used: " + error.message();
    }
    if (!fs::is_directory(folder, error)) {
        return made ? "--out " + out + " is a file, not a folder"
                    : "--out " + out + " cannot be made: " + folder.string() + " is a file";
    }
    if (const int why = platform::FolderWriteError(folder); why != 0) {
        return "--out " + out + " cannot be written" + (made ? "" : " (in " + folder.string() + ")") + ": " +
               std::generic_category().message(why);
    }
    return "";
}

std::vector<std::string> WriteOutRuleFiles(const std::string& out,
                                           const std::vector<std::string>& subject,
                                           const std::vector<std::string>& sender) {
    fs::create_directories(out);
    const std::string folder = out.empty() || out.back() == '/' ? out : out + "/";
    std::vector<std::string> kept;
    // The backup must come before the replacement, or it would hold the new rules. The files go
    // one after the other, so a failure on the second leaves the first already replaced.
    for (const auto& [name, lines] : {std::pair{SubjectRulesFileName, &subject}, {SenderRulesFileName, &sender}}) {
        const std::string path = folder + std::string(name);
        if (KeepBackup(path)) {
            kept.push_back(path + ".bak");
        }
        WriteRuleFileReplacing(path, *lines);
    }
    return kept;
}

std::string KeptInWords(const std::vector<std::string>& kept) {
    std::string words;
    for (const std::string& path : kept) {
        words += "kept the rule file that was there as " + path + "\n";
    }
    return words;
}

}  // namespace tarvisk::host
