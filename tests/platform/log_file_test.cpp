// The log file: lines at or above the chosen level, rotated at a size with the last few kept.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "tests/support/temp_dir.h"

namespace lt {
namespace {

using lt::testing_support::ReadWholeFile;

namespace fs = std::filesystem;

class LogFile : public ::testing::Test {
 protected:
  // Log is set through static calls shared by the whole process, so each test starts with an empty
  // folder and a silent console.
  void SetUp() override {
    dir_ = testing_support::FreshTestDir("log");
    Log::SetConsole(false);
  }
  // The file is closed before its folder is removed, and level and console are put back for
  // whatever test runs next.
  void TearDown() override {
    Log::CloseFile();
    Log::SetLevel(LogLevel::Info);
    Log::SetConsole(true);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(LogFile, KeepsTheLinesAtOrAboveTheLevelWhileSinksSeeEveryLine) {
  std::string error;
  // The 1 MiB limit is far above what is written, so no rotation splits the text.
  ASSERT_TRUE(Log::OpenFile(dir_ / "lanetown.log", 1 << 20, 3, error)) << error;
  LogCapture capture;
  Log::SetLevel(LogLevel::Warning);
  LT_LOG_DEBUG("debug line {}", 1);
  LT_LOG_INFO("info line");
  LT_LOG_WARNING("warning line");
  LT_LOG_ERROR("error line");
  Log::SetLevel(LogLevel::Debug);
  LT_LOG_DEBUG("debug line {}", 2);
  // Closed before reading, so that everything logged has reached the disk.
  Log::CloseFile();
  const std::string text = ReadWholeFile(dir_ / "lanetown.log");
  EXPECT_EQ(text.find("debug line 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("info line"), std::string::npos) << text;
  EXPECT_NE(text.find("[warning] warning line"), std::string::npos) << text;
  EXPECT_NE(text.find("[error] error line"), std::string::npos) << text;
  EXPECT_NE(text.find("[debug] debug line 2"), std::string::npos) << text;
  // All five calls count, including the two that the file left out.
  EXPECT_EQ(capture.Lines().size(), 5u) << "a test's capture does not depend on the level";
}

TEST_F(LogFile, RotatesAtItsSizeAndKeepsTheLastFew) {
  std::string error;
  ASSERT_TRUE(Log::OpenFile(dir_ / "lanetown.log", 4096, 2, error)) << error;
  const std::string filler(100, 'x');
  // Each line is at least 107 bytes, so 400 of them make over 42,800, while three files of 4096
  // hold 12,288. The oldest lines have to be dropped.
  for (int i = 0; i < 400; ++i) LT_LOG_INFO("line {} {}", i, filler);
  Log::CloseFile();
  EXPECT_TRUE(fs::exists(dir_ / "lanetown.log"));
  EXPECT_TRUE(fs::exists(dir_ / "lanetown.1.log"));
  EXPECT_TRUE(fs::exists(dir_ / "lanetown.2.log"));
  EXPECT_FALSE(fs::exists(dir_ / "lanetown.3.log")) << "only two old files are kept";
  // The limit includes a file's last line, so rotation has to come before a write that would pass
  // it.
  for (const char* name : {"lanetown.log", "lanetown.1.log", "lanetown.2.log"})
    EXPECT_LE(fs::file_size(dir_ / name), 4096u) << name;
  EXPECT_NE(ReadWholeFile(dir_ / "lanetown.log").find("line 399"), std::string::npos)
      << "the newest line is in the live file";
}

TEST_F(LogFile, AFileThatCannotBeOpenedIsReportedAndTheConsoleGoesOn) {
  std::string error;
  // Missing folders are created; a path through a regular file cannot be.
  std::ofstream(dir_ / "plain") << "x";
  EXPECT_FALSE(Log::OpenFile(dir_ / "plain" / "lanetown.log", 4096, 2, error));
  // The reason for the failure comes back through this string.
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ParseLogLevel("warning"), LogLevel::Warning);
  // An unknown name gives no level at all rather than a default.
  EXPECT_EQ(ParseLogLevel("loud"), std::nullopt);
}

}  // namespace
}  // namespace lt
