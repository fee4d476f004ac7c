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
#include <filesystem>
#include <fstream>
#include <iterator>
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

// What a program run as a child wrote.
struct ChildRun {
    DWORD exitCode = 0;
    std::string output;  // standard output
    std::string errors;  // standard error, when it went to a file
};

// Runs commandLine with folder as its working folder (this program's when empty) and waits for it.
// Its standard output comes back through a pipe; its standard error goes to the file errorsFile and
// is read back from there, or when none is named is this program's.
inline ChildRun RunChild(std::wstring commandLine,
                         const std::wstring& folder = {},
                         const std::wstring& errorsFile = {}) {
    ChildRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        ADD_FAILURE() << "CreatePipe: " << GetLastError();
        return run;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    const HANDLE errors = errorsFile.empty() ? GetStdHandle(STD_ERROR_HANDLE)
                                             : CreateFileW(errorsFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = errors;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    CloseHandle(writeEnd);
    if (started) {
        char chunk[4096];
        DWORD got = 0;
        while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) {
            run.output.append(chunk, got);
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "CreateProcess " << commandLine << ": " << GetLastError();
    }
    CloseHandle(readEnd);
    if (!errorsFile.empty()) {
        CloseHandle(errors);
        std::ifstream in(std::filesystem::path(errorsFile), std::ios::binary);
        run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return run;
}

// The same for a command line and folder in the ANSI code page, as the narrow calls take them: sets
// exitCode and answers what the program wrote to standard output; its standard error is this
// program's.
inline std::string RunCapturing(const std::string& commandLine, const std::string& folder, DWORD& exitCode) {
    const auto wide = [](const std::string& text) {
        std::wstring result(text.size(), L'\0');
        result.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                                              result.data(), static_cast<int>(result.size()))));
        return result;
    };
    const ChildRun run = RunChild(wide(commandLine), wide(folder));
    exitCode = run.exitCode;
    return run.output;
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
