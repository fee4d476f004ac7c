// A client folder holding copies of tarvisk-host and the plug-in, and a way to run the host there.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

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
        const CommandRun result = RunCommand(command);
        HostRun run;
        run.status = result.status;
        run.out = result.out;
        run.err = Read("stderr");
        return run;
    }
};

}  // namespace tarvisk::testing
