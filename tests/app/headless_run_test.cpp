// Headless runs of the real game: five minutes of play from a fresh store, determinism, bad input.
#include "tests/app/run_binary.h"

#include "platform/store/data_dir_lock.h"
#include "platform/store/key_value_store.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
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
  nlohmann::json a = Run("--seconds 60 --no-tutorial --seed 11", "a");
  nlohmann::json b = Run("--seconds 60 --no-tutorial --seed 11", "b");
  ASSERT_TRUE(a.is_object());
  // The wall-clock time of the last save is the one thing a seed does not fix.
  EXPECT_GT(a["store"]["LastSaveTime"].get<std::int64_t>(), 0);
  a["store"].erase("LastSaveTime");
  b["store"].erase("LastSaveTime");
  EXPECT_EQ(a, b);
}

// A saved game played again after an hour away: the welcome-back panel, collected by the
// auto-player once and, through a granted advertisement, twice; a failed advertisement still
// leaves the single collection; a short break and the tutorial launch offer nothing.
TEST_F(HeadlessRun, WelcomeBackPaysTheTimeAwayOnceOrTwiceThroughAnAd) {
  const fs::path saved = dir_ / "saved";
  const nlohmann::json first =
      Run("--seconds 120 --no-tutorial --autoplay --ads none --seed 5 --data-dir " + Quote(saved.string()),
          "first");
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(first["offline_earned"], 0) << "a fresh store has no time of a last save";
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const std::int64_t stamp = first["store"]["LastSaveTime"].get<std::int64_t>();
  EXPECT_GT(stamp, now - 600);
  EXPECT_LE(stamp, now) << "never a time ahead of the clock";

  struct Case {
    const char* name;
    const char* args;
    int factor;  // collected = factor x earned; 0: nothing offered
  };
  const Case cases[] = {
      {"granted", "--away 3600 --ads accept", 2},
      {"failed", "--away 3600 --ads fail", 1},
      {"declined", "--away 3600 --ads none", 1},
      {"short", "--away 59 --ads accept", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = dir_ / c.name;
    fs::copy(saved, data, fs::copy_options::recursive);
    const nlohmann::json r =
        Run(std::string("--seconds 15 --autoplay --seed 5 ") + c.args + " --data-dir " + Quote(data.string()),
            c.name);
    ASSERT_TRUE(r.is_object());
    const std::int64_t earned = r["offline_earned"].get<std::int64_t>();
    if (c.factor == 0) {
      EXPECT_EQ(earned, 0);
      EXPECT_EQ(r["offline_collected"], 0);
      continue;
    }
    EXPECT_EQ(r["offline_away_seconds"], 3600);
    EXPECT_GT(earned, 0);
    EXPECT_EQ(r["offline_collected"].get<std::int64_t>(), c.factor * earned);
  }

  // The tutorial launch of a fresh store shows no panel, however long the "time away".
  const nlohmann::json fresh = Run("--seconds 2 --away 36000", "tutorial");
  ASSERT_TRUE(fresh.is_object());
  EXPECT_EQ(fresh["offline_earned"], 0);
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

// Two games on one data folder used to run side by side and lose or mix one session's progress.
TEST_F(HeadlessRun, ASecondGameOnAFolderInUseSaysSoAndTouchesNothing) {
  const fs::path data = dir_ / "data";
  lt::DataDirLock::Result held = lt::DataDirLock::Acquire(data);  // this test process plays the first game
  ASSERT_EQ(held.outcome, lt::DataDirLock::Outcome::Acquired);
  const RunResult r = RunCommand("ASAN_OPTIONS=detect_leaks=0 " + Quote(binary_.string()) +
                                 " --headless --seconds 5 --data-dir " + Quote(data.string()));
  EXPECT_EQ(r.exitCode, 3) << r.output;
  EXPECT_NE(r.output.find("lanetown: the data folder " + data.string() +
                          " is in use by another lanetown (process " + std::to_string(::getpid()) + ")"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("frames "), std::string::npos) << "the run did not start";
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(data)) files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"lanetown.lock"}) << "no store, no events file";

  held.lock.reset();
  EXPECT_TRUE(Run("--seconds 5 --data-dir " + Quote(data.string()), "after").is_object()) << "free again";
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

namespace {

// SIGTERM, SIGINT and SIGHUP used to end a headless run like kill -9, losing its last changes. Now
// the run stops at the next frame, saves, and ends with the signal's own status.
TEST_F(HeadlessRun, StopSignalsSaveTheRunAndEndWithTheSignalsStatus) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const fs::path data = dir_ / ("data-" + std::to_string(signal));
    const fs::path log = dir_ / ("out-" + std::to_string(signal) + ".txt");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::freopen(log.c_str(), "w", stderr);
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      ::execl(binary_.c_str(), binary_.c_str(), "--headless", "--seconds", "36000", "--no-tutorial",
              "--data-dir", data.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Wait until the run has saved once, then a little longer so it is mid-play.
    for (int i = 0; i < 600 && !fs::exists(data / "lanetown.db"); ++i) ::usleep(10000);
    ::usleep(1500000);
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string out = text.str();
    const auto at = out.find("lanetown: stopped by signal " + std::to_string(signal) + " after ");
    ASSERT_NE(at, std::string::npos) << out;
    const long frames = std::stol(out.substr(out.find("after ", at) + 6));
    // Everything up to the last frame is in the file: the play timer gains one every 61 physics
    // steps (its countdown of one second ends below zero), so it tells the frame the file reached.
    auto store = lt::SqliteKeyValueStore::Open(data / "lanetown.db");
    EXPECT_NEAR(store->GetInt("Timer", -1), frames / 61, 1) << frames << " frames";
    EXPECT_TRUE(store->HasKey("Gold"));
  }
}

}  // namespace

namespace {

// A saved key with bytes that are not UTF-8 (a damaged or hand-edited store) used to abort a run
// that writes a report: the report now carries the key with the bytes replaced.
TEST_F(HeadlessRun, AStoreKeyThatIsNotUtf8StillGivesAReport) {
  const fs::path data = dir_ / "data";
  {
    auto store = lt::SqliteKeyValueStore::Open(data / "lanetown.db");
    store->SetInt("bad\xff\xfekey", 7);
  }
  const nlohmann::json r = Run("--seconds 2 --no-tutorial --data-dir " + Quote(data.string()), "utf8");
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["store"]["bad\xEF\xBF\xBD\xEF\xBF\xBDkey"], 7);
}

}  // namespace
