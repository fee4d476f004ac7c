// A client folder for the suites that run a program the way a user does: a temporary folder
// holding a copy of the program (tarvisk-host or a stand-in client) and, when asked, of the plug-in,
// where the rule files and the log live too since the plug-in looks for them beside the program.
// POSIX only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace tarvisk::testing {

// What one run of the program printed.
struct ProgramRun {
    int status = -1;  // the exit code, or 128 + the signal that ended the program
    std::string out;  // standard output
    std::string err;  // standard error
    std::vector<std::string> Lines() const { return LinesOf(out); }
};

// What Run's before takes so that every file the program writes fails past bytes (a multiple of
// 512) with "File too large", as a full disk fails a write, without the signal that would end it.
inline std::string FileSizeLimit(size_t bytes) {
    return "trap '' XFSZ; ulimit -f " + std::to_string(bytes / 512) + ";";
}

class ClientFolder : public TempFolder {
  public:
    // Copies the program at programPath into the folder under its own name, and the plug-in at
    // pluginPath as Tarvisk.TBP when one is given.
    explicit ClientFolder(const std::string& programPath, const std::string& pluginPath = "")
        : program_(PathOf(std::filesystem::path(programPath).filename().string())) {
        std::filesystem::copy_file(programPath, program_);
        if (!pluginPath.empty()) {
            std::filesystem::copy_file(pluginPath, PathOf("Tarvisk.TBP"));
        }
    }

    // Runs the program's copy with arguments as a shell splits them, after before: what the shell
    // line puts ahead of the program (assignments for it, or a command piping into it; may be empty).
    ProgramRun Run(const std::string& arguments, const std::string& before = "") const {
        const std::string command = before + " " + program_ + " " + arguments + " 2>" + PathOf("stderr");
        const CommandRun result = RunCommand(command);
        return {result.status, result.out, Read("stderr")};
    }

    std::string Log() const { return Read("Tarvisk.log"); }
    bool HasLog() const { return std::filesystem::exists(PathOf("Tarvisk.log")); }

  private:
    std::string program_;
};

}  // namespace tarvisk::testing
