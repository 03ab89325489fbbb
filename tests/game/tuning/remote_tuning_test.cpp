// Remote tuning: defaults, overrides of each type, values that fall back, and bad tuning files.
#include "tuning/remote_tuning.h"

#include "platform/log.h"
#include "tuning/tuning_keys.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace lt {
namespace {

namespace fs = std::filesystem;

// Checks what a reader of tuning values gets from good, wrong and missing input. RemoteTuning is
// built from text or a file and comes back usable even when that input is bad; its getters take
// the caller's default and return it when there is no fitting value. Tuning is the shared access
// point, so what is installed there lasts beyond a test unless Install(nullptr) or the end of a
// ScopedTuning removes it. A bad entry or an absent file logs a warning, an unreadable one an
// error.
TEST(RemoteTuning, NothingInstalledGivesDefaults) {
  Tuning::Install(nullptr);
  EXPECT_EQ(Tuning::GetInt(tuning::kInterFreq, 90), 90);
  EXPECT_EQ(Tuning::GetFloat(tuning::kCarValue, 1.0f), 1.0f);
}

TEST(RemoteTuning, OverridesAndFallbacks) {
  LogCapture log;
  const RemoteTuning t = RemoteTuning::FromJsonText(R"({
      "inter_freq": 45, "popup_freq": 30.0, "fever_time": 12.5, "x2speed_time": 1e12,
      "car_value": 1.5, "sizeup_mult": 2, "fever_valuemult": "3", "speed_up_creation": null,
      "addcar_baseValue": true, "addcar_baseValeu": 4})",
                                                    "tuning.json");
  struct IntCase {
    const char* key;
    int expected;  // default 7
  };
  // 30.0 counts as a whole number and reads as 30. 12.5 has a fraction, 1e12 is beyond the 32-bit
  // limit of 2147483647, and "3" is a string, so these give 7, as does the absent inter_init.
  for (IntCase c : {IntCase{"inter_freq", 45}, IntCase{"popup_freq", 30}, IntCase{"fever_time", 7},
                    IntCase{"x2speed_time", 7}, IntCase{"inter_init", 7}, IntCase{"fever_valuemult", 7}})
    EXPECT_EQ(t.GetInt(c.key, 7), c.expected) << c.key;
  struct FloatCase {
    const char* key;
    float expected;  // default 0.25
  };
  // Whole numbers such as 2 and 45 are fine as floats, but true is not turned into 1 and null
  // counts as no value.
  for (FloatCase c :
       {FloatCase{"car_value", 1.5f}, FloatCase{"sizeup_mult", 2.0f}, FloatCase{"inter_freq", 45.0f},
        FloatCase{"fever_valuemult", 0.25f}, FloatCase{"speed_up_creation", 0.25f},
        FloatCase{"addcar_baseValue", 0.25f}, FloatCase{"mergecar_increment", 0.25f}})
    EXPECT_EQ(t.GetFloat(c.key, 0.25f), c.expected) << c.key;

  // Each problem is reported once, when the file is read.
  EXPECT_TRUE(
      log.Contains("Tuning file tuning.json: \"fever_valuemult\" is not a number (got string); its default "
                   "is used",
                   LogLevel::Warning));
  EXPECT_TRUE(
      log.Contains("Tuning file tuning.json: \"fever_time\" expects a 32-bit whole number, got 12.5; its "
                   "default is used",
                   LogLevel::Warning));
  EXPECT_TRUE(log.Contains("Tuning file tuning.json: \"addcar_baseValeu\" is not a key the game reads",
                           LogLevel::Warning));
  // One bad entry costs only its own value; the other keys still apply, so nothing here is an
  // error.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(RemoteTuning, InstalledTuningIsWhatTheGameReads) {
  {
    // The override holds until the inner block closes, after which the default of 555 is read
    // again.
    ScopedTuning scoped(RemoteTuning::FromJsonText(R"({"popup_loop": 100})", "t"));
    EXPECT_EQ(Tuning::GetInt(tuning::kPopUpLoop, tuning::kDefaultPopUpLoop), 100);
  }
  EXPECT_EQ(Tuning::GetInt(tuning::kPopUpLoop, tuning::kDefaultPopUpLoop), 555);
}

class TuningFile : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::FreshTestDir("tuning_test"); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path p = dir / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller reads it.
    std::ofstream(p) << text;
    return p;
  }
  fs::path dir;
};

TEST_F(TuningFile, ReadsAFile) {
  const RemoteTuning t = RemoteTuning::FromFile(Write("good.json", R"({"inter_init": 30})"));
  EXPECT_TRUE(t.error().empty());
  EXPECT_EQ(t.GetInt("inter_init", 120), 30);
}

TEST_F(TuningFile, BadFilesNameTheFileAndReasonAndGiveDefaults) {
  struct Case {
    const char* text;
    const char* reasonStart;
  };
  // The first text is 18 characters long, so column 19 is just past its end, where the closing
  // brace is missing. The second is valid JSON of the wrong shape.
  for (Case c : {Case{R"({"inter_init": 30,)", "parse error at line 1, column 19: syntax error"},
                 Case{R"([1, 2])", "expected a JSON object of key to number at the top level, got array"},
                 Case{"", "parse error at line 1, column 1: syntax error"}}) {
    LogCapture log;
    const fs::path file = Write("bad.json", c.text);
    const RemoteTuning t = RemoteTuning::FromFile(file);
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // parser's wording is left open.
    EXPECT_EQ(t.error().rfind(c.reasonStart, 0), 0u) << t.error();
    EXPECT_EQ(t.GetInt("inter_init", 120), 120);
    EXPECT_TRUE(log.Contains(
        "Tuning file " + file.string() + ": " + t.error() + "; every tuning value takes its default",
        LogLevel::Error));
  }
}

TEST_F(TuningFile, MissingFileIsAWarningAndGivesDefaults) {
  LogCapture log;
  const fs::path file = dir / "absent.json";
  const RemoteTuning t = RemoteTuning::FromFile(file);
  EXPECT_EQ(t.GetFloat("car_value", 1.0f), 1.0f);
  // Absence is milder than a broken file: the values fall back in the same way, but the log level
  // is a warning.
  EXPECT_TRUE(
      log.Contains("Tuning file " + file.string() + ": not found; every tuning value takes its default",
                   LogLevel::Warning));
}

}  // namespace
}  // namespace lt
