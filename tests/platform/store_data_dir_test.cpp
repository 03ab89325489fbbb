// Tests for the default data folder: XDG first, then HOME, and a clear error when it cannot exist.
#include <gtest/gtest.h>

#include <unistd.h>
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/log.h"
#include "platform/store/data_dir.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the test's lifetime and puts the old value back after.
class ScopedEnv {
 public:
  // A null value unsets the variable. The old value is copied because setenv may invalidate the
  // pointer getenv returned; the name is kept as a bare pointer and must outlive this object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // An empty optional means the variable was not set before, which differs from being set to an
  // empty string.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class DataDir : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing_support::FreshTestDir("data-dir");
    Log::SetConsole(false);
  }
  void TearDown() override {
    fs::remove_all(root_);
    Log::SetConsole(true);
  }
  fs::path root_;
};

TEST_F(DataDir, PrefersAnAbsoluteXdgDataHomeThenHome) {
  ScopedEnv home("HOME", (root_ / "home").c_str());
  {
    ScopedEnv xdg("XDG_DATA_HOME", (root_ / "xdg").c_str());
    EXPECT_EQ(DefaultDataDir(), root_ / "xdg" / "lanetown");
    EXPECT_TRUE(fs::is_directory(root_ / "xdg" / "lanetown"));
  }
  // An empty or relative value counts as not set, so the HOME set above decides.
  for (const char* ignored : {"", "relative/data"}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(DefaultDataDir(), root_ / "home" / ".local" / "share" / "lanetown")
        << "XDG_DATA_HOME=" << ignored;
  }
  EXPECT_TRUE(fs::is_directory(root_ / "home" / ".local" / "share" / "lanetown"));
}

TEST_F(DataDir, FolderThatCannotBeCreatedIsAnError) {
  // A regular file stands where a parent folder is needed, so creation fails even for root, whom
  // permission bits would not stop.
  std::ofstream(root_ / "file") << "x";
  ScopedEnv xdg("XDG_DATA_HOME", (root_ / "file").c_str());
  LogCapture log;
  // The path comes back even though the folder could not be made; the failure shows in the log.
  EXPECT_EQ(DefaultDataDir(), root_ / "file" / "lanetown");
  // The match stops at the colon, leaving the reason that follows unchecked.
  EXPECT_TRUE(
      log.ContainsSubstring("Cannot create data folder " + (root_ / "file" / "lanetown").string() + ": "));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace lt
