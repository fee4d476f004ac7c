// Timing tarvisk-host as a separate process, for the benchmarks that measure it against the floor of
// reading its mail in the same run.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"

namespace tarvisk::bench {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// [--repetitions N] INPUT...: how many times to run each measure (3 unless told, at least 1) and
// the inputs.
struct Arguments {
    int repetitions = 3;
    std::vector<std::string> inputs;
};

inline Arguments ReadArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--repetitions" && i + 1 < argc) {
            arguments.repetitions = std::max(1, std::atoi(argv[++i]));
        } else {
            arguments.inputs.push_back(argument);
        }
    }
    return arguments;
}

struct RunResult {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of all its threads
    long peakKib = 0;
    int status = 0;
};

// Runs tarvisk-host beside this program with arguments, its output to /dev/null. GNU time starts it
// and tells its peak memory and its CPU time: a child forked from this program would count the mail
// held here.
inline RunResult RunHost(const std::vector<std::string>& arguments) {
    const std::string time = "/usr/bin/time";
    const std::string peakFile = OwnFolder() + "peak";
    const std::string host = OwnFolder() + "tarvisk-host";
    std::vector<char*> argv{const_cast<char*>(time.c_str()),     const_cast<char*>("-f"),
                            const_cast<char*>("%M %U %S"),       const_cast<char*>("-o"),
                            const_cast<char*>(peakFile.c_str()), const_cast<char*>(host.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(time.c_str(), argv.data());
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    RunResult result;
    result.seconds = Since(start);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::FILE* peak = std::fopen(peakFile.c_str(), "r")) {
        double user = 0;
        double system = 0;
        if (std::fscanf(peak, "%ld %lf %lf", &result.peakKib, &user, &system) != 3) {
            result.peakKib = 0;
        }
        result.cpuSeconds = user + system;
        std::fclose(peak);
    }
    return result;
}

}  // namespace tarvisk::bench
