// A main window of fakes over a fresh temporary folder that is the current directory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "editor/MemoryControls.h"
#include "editor/uMain.h"
#include "rules/RuleFormat.h"
#include "tests/editor/FaultyFileStore.h"
#include "tests/support/RuleFiles.h"
#include "tests/support/TempFolder.h"

namespace tarvisk::editor::testing {

using tarvisk::testing::Fields;
using tarvisk::testing::FileWithHeader;
using tarvisk::testing::RuleFile;

class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.Path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    static void WriteFile(const std::string& name, std::string_view bytes) {
        tarvisk::testing::WriteWholeFile(name, bytes);
    }
    static std::string ReadFile(const std::string& name) { return tarvisk::testing::ReadWholeFile(name); }
    // The names in the folder, so a test can see that no temporary file was left.
    static std::vector<std::string> FolderNames() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // After a save that failed: each file holds what it should, and no temporary file is left.
    static void ExpectFilesAfterFailedSave(const std::string& subjectAfter, const std::string& senderAfter) {
        EXPECT_EQ(ReadFile("subject.rls"), subjectAfter);
        EXPECT_EQ(ReadFile("sender.rls"), senderAfter);
        EXPECT_EQ(FolderNames(), (std::vector<std::string>{"sender.rls", "subject.rls"}));
    }
    // After a save that failed on file: the files as above, and one error that names file and says
    // why.
    static void ExpectFailedSave(const MemoryWindow& window,
                                 const std::string& subjectAfter,
                                 const std::string& senderAfter,
                                 std::string_view file,
                                 std::string_view reason) {
        ExpectFilesAfterFailedSave(subjectAfter, senderAfter);
        ASSERT_EQ(window.application.errors.size(), 1u);
        const std::string& error = window.application.errors[0];
        EXPECT_EQ(error.rfind(std::string(file) + " was not saved", 0), 0u) << error;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }

    MemoryWindow w_;
    FaultyFileStore files_;
    TfrmMain form_{w_.Controls(), files_};

  private:
    tarvisk::testing::TempFolder folder_;
    std::filesystem::path previous_;
};

}  // namespace tarvisk::editor::testing
