// A main window of fakes over a fresh temporary folder that is the current directory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "FakeControls.h"
#include "FaultyFileStore.h"
#include "RuleFormat.h"
#include "uMain.h"

namespace tarvisk::editor::testing {

// The fields joined by the field separator, as one line without its end.
inline std::string Fields(std::initializer_list<std::string_view> fields) {
    std::string line;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) {
            line.append(FieldSeparator);
        }
        line.append(field);
        first = false;
    }
    return line;
}

// A rule file: the given first line, then the lines, every one ended with CR LF.
inline std::string FileWithHeader(std::string_view header, std::initializer_list<std::string> lines) {
    std::string bytes(header);
    bytes.append("\r\n");
    for (const std::string& line : lines) {
        bytes.append(line).append("\r\n");
    }
    return bytes;
}

inline std::string RuleFile(std::initializer_list<std::string> lines) {
    return FileWithHeader(RulesFileHeader, lines);
}

class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("tarvisk-editor-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    static void WriteFile(const std::string& name, std::string_view bytes) {
        std::ofstream out(name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string ReadFile(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The names in the folder, so a test can see that no temporary file was left.
    static std::vector<std::string> FolderNames() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    FakeWindow w_;
    FaultyFileStore files_;
    TfrmMain form_{w_.Controls(), files_};

  private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

}  // namespace tarvisk::editor::testing
