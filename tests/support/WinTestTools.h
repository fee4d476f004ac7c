// What the Windows test suites use on the programs they built: run one and read what it prints, or
// read its version resource back.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "generated/TarviskVersion.h"

namespace tarvisk::testing {

// The version numbers of both resources as their fixed part holds them: major and minor in the
// high word, patch and build in the low one.
inline constexpr uint16_t kVersionNumbers[] = {TARVISK_VERSION_NUMBERS};
inline constexpr uint32_t kVersionHigh = static_cast<uint32_t>(kVersionNumbers[0]) << 16 | kVersionNumbers[1];
inline constexpr uint32_t kVersionLow = static_cast<uint32_t>(kVersionNumbers[2]) << 16 | kVersionNumbers[3];

// Runs commandLine with folder as its working folder, waits for it, sets exitCode and answers what it
// wrote to standard output; its standard error is this program's.
inline std::string RunCapturing(const std::string& commandLine, const std::string& folder, DWORD& exitCode) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        ADD_FAILURE() << "CreatePipe: " << GetLastError();
        return {};
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::string mutableLine = commandLine;
    const BOOL started = CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                                        &startup, &process);
    CloseHandle(writeEnd);
    std::string output;
    if (!started) {
        ADD_FAILURE() << "CreateProcess " << commandLine << ": " << GetLastError();
        CloseHandle(readEnd);
        return output;
    }
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        output.append(chunk, got);
    }
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return output;
}

// The whole version resource of the file at path; empty when it has none or cannot be read.
inline std::vector<char> VersionInfoOf(const std::string& path) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<char> info(size);
    if (size == 0 || !::GetFileVersionInfoA(path.c_str(), 0, size, info.data())) {
        info.clear();
    }
    return info;
}

// One string of the resource's Spanish, code page 1252 block; none when it is absent or empty.
inline std::optional<std::string> VersionString(const std::vector<char>& info, const char* name) {
    const std::string key = std::string("\\StringFileInfo\\0C0A04E4\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(info.data(), key.c_str(), &value, &length) || value == nullptr || length == 0) {
        return std::nullopt;
    }
    const auto* text = static_cast<const char*>(value);
    return std::string(text, ::strnlen(text, length));
}

}  // namespace tarvisk::testing
