// A test that works in a fresh temporary folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempFolder.h"

namespace tarvisk::testing {

class FolderTest : public ::testing::Test {
  protected:
    std::string PathOf(const char* name) const { return folder_.PathOf(name); }
    static std::string Contents(const std::string& path) { return ReadWholeFile(path); }

    TempFolder folder_;
};

}  // namespace tarvisk::testing
