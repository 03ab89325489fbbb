// Headless runs of the real game: five minutes of play from a fresh store, determinism, bad input.
#include "tests/app/run_binary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using namespace lt::testing_app;

namespace {

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = GameBinary();
    if (!fs::exists(binary_)) GTEST_SKIP() << "the game binary is not built: " << binary_;
    dir_ = TempDir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  // Runs the game headless with `args`, returning the report (empty on failure).
  nlohmann::json Run(const std::string& args, const std::string& name, RunResult* out = nullptr) {
    const fs::path report = dir_ / (name + ".json");
    RunResult r = RunCommand("ASAN_OPTIONS=detect_leaks=0 " + Quote(binary_.string()) + " --headless " +
                             args + " --report " + Quote(report.string()));
    if (out) *out = r;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(report);
    if (!in) return {};
    return nlohmann::json::parse(in, nullptr, false);
  }

  fs::path binary_;
  fs::path dir_;
};

TEST_F(HeadlessRun, FiveMinutesFromAFreshStoreDriveFinishAndEarn) {
  const nlohmann::json r =
      Run("--seconds 300 --no-tutorial --seed 3 --data-dir " + Quote((dir_ / "data").string()), "five");
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["frames"], 18000);
  EXPECT_EQ(r["fixed_steps"], 18000);
  EXPECT_GT(r["cars_created"].get<int>(), 10);
  EXPECT_GT(r["cars_finished"].get<int>(), 10);
  EXPECT_GT(r["gate_passes"].get<int>(), 0);
  EXPECT_GT(r["money_earned"].get<int>(), 0);
  EXPECT_EQ(r["log_errors"], 0);
  EXPECT_EQ(r["tutorial_progression"], 100);
  // The money the game ends with is the money it saved.
  EXPECT_EQ(r["store"]["Gold"], r["gold"]);
  EXPECT_EQ(r["gold"].get<int>(), 3 + r["money_earned"].get<int>())
      << "nothing bought: start money plus income";
}

TEST_F(HeadlessRun, SameSeedSameReport) {
  const nlohmann::json a = Run("--seconds 60 --no-tutorial --seed 11", "a");
  const nlohmann::json b = Run("--seconds 60 --no-tutorial --seed 11", "b");
  ASSERT_TRUE(a.is_object());
  EXPECT_EQ(a, b);
}

TEST_F(HeadlessRun, ABadLevelFileStopsTheGameWithItsName) {
  // A copy of the assets with one broken level file.
  const fs::path assets = dir_ / "assets";
  fs::copy(fs::path(LANETOWN_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
  std::ofstream(assets / "levels" / "level1.json") << R"({"name": "broken", "roads": []})";
  const RunResult r = RunCommand("ASAN_OPTIONS=detect_leaks=0 " + Quote(binary_.string()) +
                                 " --headless --seconds 1 --assets " + Quote(assets.string()));
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find("level1.json"), std::string::npos) << r.output;
}

TEST_F(HeadlessRun, ABadScriptLineIsRefusedBeforeTheRun) {
  const fs::path script = dir_ / "bad.txt";
  std::ofstream(script) << "1 click AddCar\n2 jump 5\n";
  const RunResult r = RunCommand("ASAN_OPTIONS=detect_leaks=0 " + Quote(binary_.string()) +
                                 " --headless --seconds 5 --script " + Quote(script.string()));
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("frames "), std::string::npos) << "the run did not start";
}

}  // namespace

namespace {

TEST_F(HeadlessRun, TheDevelopmentGoldShortcutBuysEverySizeUpOfEveryLevel) {
  // Hold M for money, close the first launch's rating panel, then press the size-up button until it
  // says "Max". Boost offers are tuned away: an open pop-up covers the buttons, as it would a finger.
  const fs::path script = dir_ / "sizeups.txt";
  {
    std::ofstream out(script);
    out << "1 hold M 45000\n755 click RateUsClose\n";
    for (int i = 0; i < 15; ++i) out << 760 + i * 5 << " click SizeUp\n";
  }
  const fs::path tuning = dir_ / "no-offers.json";
  std::ofstream(tuning) << R"({"autoclick_time": 100000, "fever_time": 100000, "x2speed_time": 100000,
                               "x2money_time": 100000, "evolvecars_time": 100000, "popup_loop": 100000,
                               "popup_freq": 100000})";
  const nlohmann::json r = Run("--dev --seconds 850 --no-tutorial --tuning " + Quote(tuning.string()) +
                                   " --script " + Quote(script.string()),
                               "sizeups");
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["upgrade_levels"][1], 10) << "ten size-ups walk through the eleven sections of both levels";
  EXPECT_EQ(r["store"]["Size Up"], 10);
  EXPECT_EQ(r["store"]["Gold"], r["gold"]);
  EXPECT_EQ(r["log_errors"], 0);
  EXPECT_GT(r["cars_finished"].get<int>(), 0);
}

}  // namespace

namespace {

TEST_F(HeadlessRun, AScriptedFirstLaunchGoesThroughTheWholeTutorial) {
  // A player who keeps pressing every purchase button, tapping and dragging: the tutorial lets only
  // the current step's action through, so the steps complete in their order.
  const fs::path script = dir_ / "tutorial.txt";
  {
    std::ofstream out(script);
    for (int t = 5; t <= 300; t += 5)
      out << t << " click AddCar\n"
          << t << ".5 tap 270 400\n"
          << t + 1 << " click Income\n"
          << t + 2 << " click Merge\n"
          << t + 3 << " click SizeUp\n"
          << t + 4 << " drag 100 500 450 500 20\n";
  }
  const nlohmann::json r = Run(
      "--seconds 320 --data-dir " + Quote((dir_ / "data").string()) + " --script " + Quote(script.string()),
      "tutorial");
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["store"]["TutorialProgression"], 6);
  EXPECT_EQ(r["tutorial_progression"], 6);
  EXPECT_GE(r["merge_level"].get<int>(), 1);
  EXPECT_GE(r["upgrade_levels"][1].get<int>(), 1) << "the size-up step was done";
  EXPECT_EQ(r["log_errors"], 0);
}

}  // namespace
