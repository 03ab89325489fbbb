// A fresh folder per test and process for tests that touch the disk (ctest runs tests side by side).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace lt::testing_support {

// <$LANETOWN_TEST_TMP or the system temp>/<prefix>-<test name>-<pid>, emptied and created.
inline std::filesystem::path FreshTestDir(std::string_view prefix) {
  const char* base = std::getenv("LANETOWN_TEST_TMP");
  const std::filesystem::path dir =
      (base != nullptr && *base != '\0' ? std::filesystem::path(base)
                                        : std::filesystem::temp_directory_path()) /
      (std::string(prefix) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
       std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The whole text of a file ("" when it cannot be read).
inline std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace lt::testing_support
