// Where the Windows tests find the built plug-in and the probe: beside or relative to the running
// test program, so that a build tree copied to a Windows machine still finds them.
#pragma once

#include <windows.h>

#include <string>

namespace tarvisk::wintest {

// The folder of the running program, with its trailing backslash.
inline std::string OwnFolder() {
    char path[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, length);
    return folder.substr(0, folder.rfind('\\') + 1);
}

// A full path for a path relative to the running program's folder.
inline std::string BesideMe(const char* relative) {
    const std::string joined = OwnFolder() + relative;
    char full[MAX_PATH * 4] = {};
    const DWORD length = GetFullPathNameA(joined.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full, length) : joined;
}

// TARVISK_PLUGIN_RELATIVE_PATH comes from the build: the plug-in's place relative to the tests.
inline std::string PluginPath() {
    return BesideMe(TARVISK_PLUGIN_RELATIVE_PATH);
}

inline std::string ProbePath() {
    return BesideMe("plugin_probe.exe");
}

}  // namespace tarvisk::wintest
