// What stand_in_client prints: a line per call of the field callback, then "score N".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ClientFolder.h"

namespace tarvisk::testing {

struct StandInRun {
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

// A client folder holding stand_in_client.
inline ClientFolder StandInFolder() {
    return ClientFolder(STAND_IN_CLIENT_PATH);
}

// Runs stand_in_client in client with the built plug-in and options, which must succeed.
inline StandInRun RunStandIn(const ClientFolder& client,
                             const std::string& options,
                             const std::string& environment = "") {
    const ProgramRun run = client.Run(std::string(TARVISK_PLUGIN_PATH) + " " + options, environment);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return {run.status, run.Lines(), run.err};
}

}  // namespace tarvisk::testing
