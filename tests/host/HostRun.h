// A client folder holding copies of tarvisk-host and the plug-in, and a way to run the host there.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../plugin/TempFolder.h"

namespace tarvisk::testing {

struct HostRun {
    int status;
    std::string out;
    std::string err;
};

class ClientFolder : public TempFolder {
  public:
    ClientFolder() {
        std::filesystem::copy_file(TARVISK_HOST_PATH, PathOf("tarvisk-host"));
        std::filesystem::copy_file(TARVISK_PLUGIN_PATH, PathOf("Tarvisk.TBP"));
    }

    // Runs the host with arguments as a shell would split them.
    HostRun Host(const std::string& arguments) const {
        const std::string command = PathOf("tarvisk-host") + " " + arguments + " 2>" + PathOf("stderr");
        FILE* pipe = popen(command.c_str(), "r");
        HostRun run;
        std::array<char, 4096> chunk;
        for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) {
            run.out.append(chunk.data(), n);
        }
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.err = Read("stderr");
        return run;
    }
};

}  // namespace tarvisk::testing
