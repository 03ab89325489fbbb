// Every JSON reader of the game against hostile text: numbers beyond the double range, nesting
// thousands deep, huge values in messages and bytes that are not UTF-8. None may throw, crash or
// print an unbounded message; data files are refused, tuning and settings fall back to defaults.
#include "core/game_data.h"
#include "extensions/debug/gui_debug_settings.h"
#include "levels/level_data.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/services/settings.h"
#include "tuning/remote_tuning.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace lt {
namespace {

// Feeds one table of bad JSON texts to five readers and checks how each gives way. The game data,
// level and debug settings parsers must return a result that is not ok, with an error of limited
// length; the tuning and service settings loaders must still return usable values and log one
// line. The remaining tests pin the exact wording for overflow, depth and out-of-range tuning
// values. A text added to the table runs through all five readers.
struct HostileText {
  const char* what;
  std::string text;
};

std::vector<HostileText> HostileTexts() {
  // Both nested texts are balanced, valid JSON, so a parser without a depth limit would follow
  // them all the way down.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  const std::string deepObject = [] {
    std::string t;
    for (int i = 0; i < 3000; ++i) t += "{\"a\":";
    t += "1";
    t += std::string(3000, '}');
    return t;
  }();
  return {
      {"a number beyond the double range", R"({"gm": 1e400, "popup_freq": 1e400, "rewardedSeconds": 1e400})"},
      {"a negative one", R"({"gm": -1e400, "inter_freq": -1e400})"},
      {"an integer of 400 digits", "{\"popup_freq\": 1" + std::string(400, '0') + "}"},
      {"arrays 5000 deep", deep},
      {"objects 3000 deep", "{\"gm\": " + deepObject + "}"},
      {"a megabyte string where a number belongs", "{\"gm\": \"" + std::string(1 << 20, 'x') + "\"}"},
      {"a megabyte key", "{\"" + std::string(1 << 20, 'k') + "\": 1}"},
      {"bytes that are not UTF-8", "{\"gm\": \"\xff\xfe\xc3\"}"},
      {"a megabyte of one token", std::string(1 << 20, '9') + "x"},
      {"nothing", ""},
  };
}

// Longest message a reader may print for any of the texts above.
constexpr std::size_t kLongestMessage = 600;

TEST(HostileText, DataFilesAreRefusedWithABoundedMessage) {
  for (const HostileText& h : HostileTexts()) {
    SCOPED_TRACE(h.what);
    LogCapture cap;
    const GameDataResult game = ParseGameData(h.text, "game.json");
    EXPECT_FALSE(game.ok());
    // Searching backwards from position 0 asks whether the error starts with the file name. The
    // failure text is cut to 200 characters because an unbounded error is one of the things that
    // may go wrong here.
    EXPECT_EQ(game.error.rfind("game.json: ", 0), 0u) << game.error.substr(0, 200);
    EXPECT_LE(game.error.size(), kLongestMessage);

    const LevelDataResult level = ParseLevelData(h.text, "level.json");
    EXPECT_FALSE(level.ok());
    EXPECT_EQ(level.error.rfind("level.json: ", 0), 0u);
    EXPECT_LE(level.error.size(), kLongestMessage);

    const ext::GUIDebugSettingsResult debug = ext::ParseGUIDebugSettings(h.text, "GUIDebugSettings.json");
    EXPECT_FALSE(debug.ok());
    EXPECT_LE(debug.error.size(), kLongestMessage);
  }
}

TEST(HostileText, OutOfRangeNumbersNameTheProblem) {
  EXPECT_EQ(
      ParseGameData(R"({"gm": 1e400})", "game.json").error,
      "game.json: not valid JSON: number overflow parsing '1e400' (a number beyond the range of a double)");
  EXPECT_EQ(ParseLevelData(std::string(65, '[') + std::string(65, ']'), "l.json").error,
            "l.json: not valid JSON: nested 65 levels deep, more than the 64 allowed");
  // The depth check accepts 64 arrays, so the refusal has to come from a later check; this passes
  // when "nested" does not appear in the error.
  EXPECT_FALSE(ParseLevelData(std::string(64, '[') + std::string(64, ']'), "l.json").error.find("nested") !=
               std::string::npos)
      << "64 levels are allowed (the file is then refused for its content)";
}

TEST(HostileText, TuningAndSettingsKeepTheirDefaultsWithOneBoundedLine) {
  const std::filesystem::path dir = testing_support::FreshTestDir("hostile-settings");
  for (const HostileText& h : HostileTexts()) {
    SCOPED_TRACE(h.what);
    {
      LogCapture cap;
      const RemoteTuning tuning = RemoteTuning::FromJsonText(h.text, "tuning.json");
      // The 90 is the caller's fallback, returned because a refused text leaves no value for the
      // key, even where the text contains that key.
      EXPECT_EQ(tuning.GetInt("popup_freq", 90), 90);
      EXPECT_EQ(tuning.GetInt("inter_freq", 90), 90);
      // Errors and warnings are added together, so a reader may use either level but must neither
      // log twice nor stay silent, even for the empty text.
      EXPECT_EQ(cap.Count(LogLevel::Error) + cap.Count(LogLevel::Warning), 1);
      for (const auto& line : cap.Lines()) EXPECT_LE(line.text.size(), kLongestMessage);
    }
    {
      const std::filesystem::path file = dir / "settings.json";
      // Binary mode keeps the bytes that are not UTF-8 as they are, and the temporary stream
      // closes at the end of the statement, so the file is complete before it is loaded.
      std::ofstream(file, std::ios::binary | std::ios::trunc) << h.text;
      LogCapture cap;
      const ServiceSettings defaults;
      const ServiceSettings s = LoadServiceSettings({file}, [](const std::string&) { return std::nullopt; });
      EXPECT_EQ(s.rewardedSeconds, defaults.rewardedSeconds);
      EXPECT_EQ(cap.Count(LogLevel::Error) + cap.Count(LogLevel::Warning), 1);
      for (const auto& line : cap.Lines()) EXPECT_LE(line.text.size(), kLongestMessage);
    }
  }
}

// Values that parse but lie outside the range the game works in: the default, with one warning that
// names the key, the value and the range.
TEST(HostileText, TuningValuesOutsideTheirRangeAreRefused) {
  struct Case {
    const char* json;
    const char* key;
    float expected;
    const char* warning;
  };
  // In the refused rows the expected number is the fallback passed to the getter below, 90 for
  // whole numbers and 3 for the others. A null warning marks a row whose value is in range and
  // must come back unchanged.
  const Case cases[] = {
      {R"({"popup_freq": -90})", "popup_freq", 90,
       "Tuning file t: \"popup_freq\" is -90, outside 1 to 100000; its default is used"},
      {R"({"inter_freq": 0})", "inter_freq", 90,
       "Tuning file t: \"inter_freq\" is 0, outside 1 to 100000; its default is used"},
      {R"({"addcar_baseValue": 2147483648})", "addcar_baseValue", 3,
       "Tuning file t: \"addcar_baseValue\" is 2147483648, outside 0 to 2000000000; its default is used"},
      {R"({"mergecar_increment": -1})", "mergecar_increment", 3,
       "Tuning file t: \"mergecar_increment\" is -1, outside 0 to 2000000000; its default is used"},
      {R"({"sizeup_mult": 1e30})", "sizeup_mult", 3,
       "Tuning file t: \"sizeup_mult\" is 1e+30, outside 0 to 20; its default is used"},
      {R"({"speed_up_creation": 0})", "speed_up_creation", 3,
       "Tuning file t: \"speed_up_creation\" is 0, outside 0.01 to 100; its default is used"},
      {R"({"popup_freq": 45})", "popup_freq", 45, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    LogCapture cap;
    const RemoteTuning t = RemoteTuning::FromJsonText(c.json, "t");
    // The key's name picks the getter: the two keys containing "freq" are read as whole numbers,
    // the rest as floats.
    const bool isInt = std::string(c.key).find("freq") != std::string::npos;
    if (isInt)
      EXPECT_EQ(t.GetInt(c.key, 90), static_cast<int>(c.expected));
    else
      EXPECT_EQ(t.GetFloat(c.key, 3), c.expected);
    if (c.warning) {
      EXPECT_TRUE(cap.Contains(c.warning, LogLevel::Warning));
      // The capture spans both parsing and reading, so a second warning from the getter would fail
      // this count.
      EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    } else {
      EXPECT_EQ(cap.Count(LogLevel::Warning), 0);
    }
  }
}

}  // namespace
}  // namespace lt
