// A client folder for the reliability tests: reliability_host copied into a temporary folder, where
// the rule files and the log live too, and a way to run it there.
#pragma once

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "RuleFormat.h"
#include "TempFolder.h"

namespace tarvisk::testing {

// A rule file of the header and the lines, each ended with CR LF.
inline std::string RuleFile(const std::vector<std::string>& lines) {
    std::string file = std::string(RulesFileHeader) + "\r\n";
    for (const std::string& line : lines) {
        file += line + "\r\n";
    }
    return file;
}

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
    ClientFolder() { std::filesystem::copy_file(RELIABILITY_HOST_PATH, folder.PathOf("reliability_host")); }

    // Runs the host with the options after environment (assignments for the command line, may be
    // empty).
    HostRun Run(const std::string& options, const std::string& environment = "") const {
        const std::string command = environment + " " + folder.PathOf("reliability_host") + " " + TARVISK_PLUGIN_PATH +
                                    " " + options + " 2>" + folder.PathOf("stderr");
        HostRun run;
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        std::array<char, 4096> chunk;
        for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) {
            out.append(chunk.data(), n);
        }
        const int status = pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
            run.lines.push_back(out.substr(start, end - start));
        }
        run.dialogs = folder.Read("stderr");
        EXPECT_EQ(run.exitCode, 0) << out << run.dialogs;
        return run;
    }

    std::string Log() const { return folder.Read("Tarvisk.log"); }
    bool HasLog() const { return std::filesystem::exists(folder.PathOf("Tarvisk.log")); }

    TempFolder folder;
};

}  // namespace tarvisk::testing
