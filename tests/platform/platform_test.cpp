#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/LargeBlock.h"
#include "platform/Platform.h"
#include "tests/support/FolderTest.h"

namespace tarvisk::platform {
namespace {

namespace fs = std::filesystem;

// Whether this Windows program runs under Wine, whose appends are not atomic across handles.
bool UnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

using PlatformTest = testing::FolderTest;

TEST_F(PlatformTest, ExecutablePathNamesThisProgram) {
    const std::string path = ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(FileExists(path)) << path;
    const std::string name = fs::path(path).filename().string();
    EXPECT_EQ(name.rfind("platform_test", 0), 0u) << path;
    EXPECT_NE(path.find(kPathSeparator), std::string::npos) << path;
}

TEST_F(PlatformTest, FileExistsOnlyForFiles) {
    const std::string file = PathOf("file.rls");
    std::ofstream(file, std::ios::binary) << "x";
    const std::string folder = PathOf("folder.rls");
    fs::create_directory(folder);
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(PathOf("missing.rls")));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(PlatformTest, AppendCreatesThenAppendsWithoutTruncating) {
    const std::string path = PathOf("Tarvisk.log");
    AppendToFile(path, "first\r\n");
    AppendToFile(path, "");
    AppendToFile(path, std::string("a\0b\r\n", 5));
    EXPECT_EQ(Contents(path), std::string("first\r\na\0b\r\n", 12));
}

TEST_F(PlatformTest, AppendContinuesALastLineWithoutLineEnd) {
    const std::string path = PathOf("Tarvisk.log");
    std::ofstream(path, std::ios::binary) << "partial";
    AppendToFile(path, "rest\r\n");
    EXPECT_EQ(Contents(path), "partialrest\r\n");
}

// Overlapping appends, as from two scoring calls at once, keep every line whole: none is lost,
// torn or written over, also while the first of them creates the file.
TEST_F(PlatformTest, ConcurrentAppendsKeepEveryLineWhole) {
    if (UnderWine()) {
        // Windows positions every write of an append-only handle at the end atomically; Wine 8
        // finds the end and writes in two steps, so racing writers overwrite each other there.
        GTEST_SKIP() << "Wine does not make appends atomic";
    }
    const std::string path = PathOf("Tarvisk.log");
    constexpr int kWriters = 8;
    constexpr int kLines = 200;
    auto lineOf = [](int writer) { return std::string(60, static_cast<char>('a' + writer)) + "\r\n"; };
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&, writer] {
            for (int i = 0; i < kLines; ++i) {
                AppendToFile(path, lineOf(writer));
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    const std::string contents = Contents(path);
    const size_t lineSize = lineOf(0).size();
    ASSERT_EQ(contents.size(), lineSize * kWriters * kLines);
    std::vector<int> counts(kWriters, 0);
    for (size_t at = 0; at < contents.size(); at += lineSize) {
        const int writer = contents[at] - 'a';
        ASSERT_TRUE(writer >= 0 && writer < kWriters) << "at byte " << at;
        ASSERT_EQ(contents.compare(at, lineSize, lineOf(writer)), 0) << "torn line at byte " << at;
        ++counts[static_cast<size_t>(writer)];
    }
    EXPECT_EQ(counts, std::vector<int>(kWriters, kLines));
}

TEST_F(PlatformTest, AppendFailuresRaiseSystemErrorsNamingThePath) {
    const std::string folder = PathOf("Tarvisk.log");
    fs::create_directory(folder);
    const std::string inMissingFolder = PathOf("missing/Tarvisk.log");
    for (const std::string& path : {folder, inMissingFolder}) {
        try {
            AppendToFile(path, "line\r\n");
            ADD_FAILURE() << "no error for " << path;
        } catch (const std::system_error& e) {
            EXPECT_NE(e.code().value(), 0);
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(fs::is_directory(folder));
}

// A large block holds its bytes exactly, whether it is mapped on its own (from 1 MiB, where the
// mapping is trimmed at both ends to line up with 2 MiB pages) or taken from the heap, and a move
// hands them over without a copy.
TEST(LargeBlockTest, HoldsItsBytesAtEverySize) {
    constexpr size_t kMiB = size_t{1} << 20;
    for (const size_t size : {size_t{0}, size_t{1}, kMiB - 1, kMiB, 5 * kMiB + 3}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>(i * 131 + i / 4096);
        }
        LargeBlock block(bytes);
        ASSERT_EQ(block.View(), bytes) << size;
#ifndef _WIN32
        if (size >= kMiB) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block.View().data()) % (2 * kMiB), 0u) << size;
        }
#endif
        const char* const at = block.View().data();
        LargeBlock moved(std::move(block));
        EXPECT_EQ(moved.View().data(), at);
        EXPECT_TRUE(block.View().empty());
        LargeBlock assigned;
        assigned = std::move(moved);
        EXPECT_EQ(assigned.View(), bytes) << size;
    }
}

TEST_F(PlatformTest, ReplaceFileOverwritesTheTarget) {
    const std::string from = PathOf("subject.rls.new");
    const std::string to = PathOf("subject.rls");
    std::ofstream(from, std::ios::binary) << "new";
    std::ofstream(to, std::ios::binary) << "old and longer";
    ReplaceFile(from, to);
    EXPECT_EQ(Contents(to), "new");
    EXPECT_FALSE(fs::exists(from));
    EXPECT_THROW(ReplaceFile(from, to), std::system_error);
    EXPECT_EQ(Contents(to), "new");
}

}  // namespace
}  // namespace tarvisk::platform
