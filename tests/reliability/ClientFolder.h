// A client folder for the reliability tests: stand_in_client copied into a temporary folder, where
// the rule files and the log live too, and a way to run it there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RuleFiles.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace tarvisk::testing {

// What one run of the host printed.
struct HostRun {
    int exitCode = -1;
    std::vector<std::string> lines;  // standard output, line by line
    std::string dialogs;             // standard error: the plug-in's dialogs
    int Score() const {
        if (lines.empty() || lines.back().rfind("score ", 0) != 0) {
            ADD_FAILURE() << "no score in the host's output";
            return -1;
        }
        return std::stoi(lines.back().substr(6));
    }
    // The callback calls, without the score line.
    std::vector<std::string> Calls() const {
        return lines.empty() ? lines : std::vector<std::string>(lines.begin(), lines.end() - 1);
    }
};

class ClientFolder {
  public:
    ClientFolder() { std::filesystem::copy_file(STAND_IN_CLIENT_PATH, folder.PathOf("stand_in_client")); }

    // Runs the client with the options after environment (assignments for the command line, may be
    // empty).
    HostRun Run(const std::string& options, const std::string& environment = "") const {
        const std::string command = environment + " " + folder.PathOf("stand_in_client") + " " + TARVISK_PLUGIN_PATH +
                                    " " + options + " 2>" + folder.PathOf("stderr");
        const CommandRun result = RunCommand(command);
        HostRun run;
        run.exitCode = result.status;
        run.lines = LinesOf(result.out);
        run.dialogs = folder.Read("stderr");
        EXPECT_EQ(run.exitCode, 0) << result.out << run.dialogs;
        return run;
    }

    std::string Log() const { return folder.Read("Tarvisk.log"); }
    bool HasLog() const { return std::filesystem::exists(folder.PathOf("Tarvisk.log")); }

    TempFolder folder;
};

}  // namespace tarvisk::testing
