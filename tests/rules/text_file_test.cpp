/*
 * Checks that lines written through OutputFile come back unchanged through InputFile and
 * LineReader, and that failing file operations raise std::system_error. Each test works on real
 * files in its fixture's own temporary folder, so the expected error codes come from the operating
 * system itself. The failure tests pass their action as a lambda to one shared helper, which
 * judges the exception.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/FolderTest.h"
#include "rules/LineReader.h"
#include "rules/TextFile.h"

namespace tarvisk {
namespace {

namespace fs = std::filesystem;

using TextFileTest = testing::FolderTest;

TEST_F(TextFileTest, WritesCrLfAndReadsBack) {
    const std::string path = PathOf("rules.rls");
    OutputFile out(path);
    out.WriteLine("header");
    out.WriteLine("");
    out.WriteLine(std::string("a\0b", 3));
    out.Close();
    // The explicit length keeps the NUL inside the expected text, which would otherwise end at
    // "a": 8 bytes for the header line, 2 for the empty one and 5 for the last make 15.
    EXPECT_EQ(Contents(path), std::string("header\r\n\r\na\0b\r\n", 15));

    InputFile in(path);
    EXPECT_TRUE(in.IsRegularFile());
    LineReader reader(in);
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "header");
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, std::string_view("a\0b", 3));
    // The final CR LF ends the third line and does not start an empty fourth.
    EXPECT_FALSE(reader.Next(line));
    in.Close();
}

TEST_F(TextFileTest, CreateEmptiesAnExistingFile) {
    const std::string path = PathOf("rules.rls");
    // The temporary stream closes at the end of this statement, so its 26 bytes are on disk before
    // OutputFile opens the path. Without truncation, 21 of them would remain behind the 5 new
    // ones.
    std::ofstream(path, std::ios::binary) << "old content that is longer";
    OutputFile out(path);
    out.WriteLine("new");
    out.Close();
    EXPECT_EQ(Contents(path), "new\r\n");
}

// Every failure carries the system's own description and the path.
void ExpectSystemError(const std::function<void()>& action, int error, const std::string& path) {
    try {
        action();
        ADD_FAILURE() << "no error raised for " << path;
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), error) << e.what();
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(std::strerror(error)), std::string::npos) << e.what();
    }
}

TEST_F(TextFileTest, FailuresRaiseTheSystemsDescription) {
    const std::string missing = PathOf("missing.rls");
    ExpectSystemError([&] { InputFile in(missing); }, ENOENT, missing);

    const std::string inMissingFolder = PathOf("no-such-folder/x.rls");
    ExpectSystemError([&] { OutputFile out(inMissingFolder); }, ENOENT, inMissingFolder);

    const std::string folder = PathOf("folder.rls");
    fs::create_directory(folder);
#ifdef _WIN32
    // Windows refuses to open a folder as a file at all, and says so as "access denied".
    ExpectSystemError([&] { OutputFile out(folder); }, EACCES, folder);
#else
    ExpectSystemError([&] { OutputFile out(folder); }, EISDIR, folder);
#endif
}

TEST_F(TextFileTest, AFolderIsNotARegularFile) {
    const std::string folder = PathOf("folder.rls");
    fs::create_directory(folder);
#ifdef _WIN32
    ExpectSystemError([&] { InputFile in(folder); }, EACCES, folder);
#else
    InputFile in(folder);  // POSIX opens a folder for reading; its handle tells it apart
    EXPECT_FALSE(in.IsRegularFile());
    char byte;
    // Opening succeeded, so the error first arises here, and it must still name the path although
    // Read is not given one.
    ExpectSystemError([&] { in.Read(&byte, 1); }, EISDIR, folder);
#endif
}

TEST_F(TextFileTest, WriteToAFullDeviceFails) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    // The whole sequence is one action because buffering may delay the device's error until Close.
    ExpectSystemError(
        [] {
            OutputFile out("/dev/full");
            out.WriteLine("a line that the device has no room for");
            out.Close();
        },
        ENOSPC, "/dev/full");
}

}  // namespace
}  // namespace tarvisk
