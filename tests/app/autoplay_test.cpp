// Auto-played headless runs of the real game: a fresh store through the tutorial into buying, the
// timeline and its picture, refusals of bad input, and the long soak run (label "soak").
#include "tests/app/run_binary.h"
#include "tests/support/temp_dir.h"

#include <sys/resource.h>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace lt::testing_app;

namespace {

using lt::testing_support::ReadWholeFile;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) out.push_back(line);
  return out;
}

// The place of a column in a CSV header line, and one field of a row.
std::size_t ColumnIndex(const std::string& header, const std::string& column) {
  const std::string padded = "," + header + ",";
  const std::size_t at = padded.find("," + column + ",");
  EXPECT_NE(at, std::string::npos) << column << " in " << header;
  return static_cast<std::size_t>(std::count(padded.begin(), padded.begin() + static_cast<long>(at), ','));
}

std::string Field(const std::string& row, std::size_t index) {
  std::stringstream s(row);
  std::string field;
  for (std::size_t i = 0; i <= index && std::getline(s, field, ','); ++i) {
  }
  return field;
}

std::string Game() {
  return "ASAN_OPTIONS=detect_leaks=0 " + Quote(GameBinary().string());
}

// Ten minutes of play from a fresh store in one test: CTest runs every test in a process of its
// own, so the run, its timeline and its picture are checked together rather than played thrice.
TEST(TenAutoplayedMinutes, FollowTheTutorialBuyAndRecordARowPerMinuteThatDraws) {
  if (!fs::exists(GameBinary())) GTEST_SKIP() << "the game binary is not built: " << GameBinary();
  const fs::path dir = TempDir() / "autoplay-ten";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const RunResult run = RunCommand(
      Game() + " --headless --autoplay --seconds 600 --data-dir " + Quote((dir / "data").string()) +
      " --timeline " + Quote((dir / "t.csv").string()) + " --report " + Quote((dir / "r.json").string()));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::ifstream in(dir / "r.json");
  const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(report.is_object());

  {
    SCOPED_TRACE("the tutorial and the purchases");
    EXPECT_EQ(report["store"]["TutorialProgression"], 6);
    EXPECT_EQ(report["log_errors"], 0);
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
    const nlohmann::json& bought = report["pacing"]["purchases"];
    EXPECT_GT(bought["add_car"].get<int>(), 5);
    EXPECT_GT(bought["merge"].get<int>(), 0);
    EXPECT_GT(bought["size_up"].get<int>(), 0);
    EXPECT_GT(bought["income"].get<int>(), 0);
    EXPECT_EQ(report["upgrade_levels"][1], bought["size_up"]) << "every size-up was seen";
    EXPECT_EQ(report["pacing"]["size_up_times"].size(), bought["size_up"].get<std::size_t>());
    EXPECT_GE(report["pacing"]["highest_car_level"].get<int>(), 1);
    EXPECT_GT(report["autoplay"]["taps"].get<int>(), 0);
    EXPECT_GT(report["pacing"]["longest_purchase_wait_seconds"].get<double>(), 0);
  }
  {
    SCOPED_TRACE("the timeline");
    const std::vector<std::string> lines = Lines(ReadWholeFile(dir / "t.csv"));
    ASSERT_FALSE(lines.empty());
    const std::string& header = lines.front();
    for (const char* column :
         {"minute,money,income_per_minute,owned_Hatchback,", ",owned_Fever_Car,cars_on_road,",
          "traffic_density,addcar_level,sizeup_level,income_level,merge_level,",
          "bought_addcar,bought_sizeup,bought_income,bought_merge,play_seconds"})
      EXPECT_NE(header.find(column), std::string::npos) << column << " in " << header;
    const auto fields = [](const std::string& line) { return std::count(line.begin(), line.end(), ',') + 1; };
    const int minutes = static_cast<int>(report["game_seconds"].get<double>() / 60);
    ASSERT_EQ(static_cast<int>(lines.size()) - 1, minutes);
    const std::size_t sizeUpColumn = ColumnIndex(header, "bought_sizeup");
    long sizeUps = 0;
    for (int m = 1; m <= minutes; ++m) {
      const std::string& row = lines[static_cast<std::size_t>(m)];
      EXPECT_EQ(fields(row), fields(header)) << row;
      EXPECT_EQ(row.substr(0, row.find(',')), std::to_string(m));
      sizeUps += std::stol(Field(row, sizeUpColumn));
    }
    EXPECT_LE(sizeUps, report["upgrade_levels"][1].get<long>())
        << "size-ups after the last whole minute are in no row";
    EXPECT_GT(sizeUps, 0);
  }
  {
    SCOPED_TRACE("the picture");
    const fs::path svg = dir / "pacing.svg";
    const RunResult r =
        RunCommand(Game() + " report " + Quote((dir / "t.csv").string()) + " --out " + Quote(svg.string()));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string text = ReadWholeFile(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("</svg>"), std::string::npos);
    EXPECT_NE(text.find("<polyline"), std::string::npos);
    EXPECT_NE(text.find("points=\""), std::string::npos);
    EXPECT_NE(text.find("size-up 1"), std::string::npos);
  }
}

class AutoplayInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(GameBinary())) GTEST_SKIP() << "the game binary is not built: " << GameBinary();
    dir_ = TempDir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  fs::path dir_;
};

TEST_F(AutoplayInput, TheSameSeedPlaysTheSameGame) {
  nlohmann::json reports[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path report = dir_ / fmt::format("r{}.json", i);
    const RunResult r = RunCommand(Game() + " --headless --autoplay --seconds 90 --seed 5 --report " +
                                   Quote(report.string()));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(report);
    reports[i] = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(reports[i].is_object());
    reports[i].erase("memory");                 // the process's footprint, not the game's
    reports[i]["store"].erase("LastSaveTime");  // the wall clock, not the game
  }
  EXPECT_GT(reports[0]["autoplay"]["button_presses"].get<int>(), 0);
  EXPECT_EQ(reports[0], reports[1]);
}

TEST_F(AutoplayInput, ABadPolicyIsRefusedBeforeTheRunWithFileAndField) {
  const fs::path policy = dir_ / "policy.json";
  std::ofstream(policy) << R"({"purchaseOrder": ["Merge", "Sell"]})";
  const RunResult r =
      RunCommand(Game() + " --headless --autoplay --seconds 5 --policy " + Quote(policy.string()));
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find(policy.string() + ": purchaseOrder[1]: unknown purchase button \"Sell\""),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("frames "), std::string::npos) << "the run did not start";
}

TEST_F(AutoplayInput, AnUnwritableTimelineStopsTheRunNamingTheFile) {
  const std::string path = (dir_ / "missing-folder" / "t.csv").string();
  const RunResult r = RunCommand(Game() + " --headless --autoplay --seconds 5 --timeline " + Quote(path));
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("cannot write the timeline " + path), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("frames "), std::string::npos) << "the run did not start";
}

TEST_F(AutoplayInput, TheReportCommandRefusesABadTimelineNamingFileAndLine) {
  const fs::path csv = dir_ / "t.csv";
  std::ofstream(csv) << "minute,money,income_per_minute,bought_sizeup\n1,5,20,0\n2,five,20,0\n";
  const fs::path svg = dir_ / "p.svg";
  RunResult r = RunCommand(Game() + " report " + Quote(csv.string()) + " --out " + Quote(svg.string()));
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find(csv.string() + ": line 3: column \"money\""), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(svg));
  r = RunCommand(Game() + " report " + Quote((dir_ / "none.csv").string()) + " --out " + Quote(svg.string()));
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find("none.csv: cannot be opened"), std::string::npos) << r.output;
}

// Two auto-played hours under the sanitizers: no error line, and memory stays flat. Disabled in the
// ordinary run; CTest runs it as "autoplay_soak" with the label "soak" (ctest -L soak).
TEST(AutoplaySoak, DISABLED_TwoHoursWithoutAnErrorAndWithFlatMemory) {
  if (!fs::exists(GameBinary())) GTEST_SKIP() << "the game binary is not built: " << GameBinary();
  const fs::path dir = TempDir() / "autoplay-soak";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Leaks are reported at exit (a non-zero exit); a small quarantine keeps freed blocks from
  // reading as growth. Ads end skipped: offers and advertisements run, but no boost multiplies the
  // game's speed, so the run stays within the test's time.
  const RunResult r =
      RunCommand("ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 " + Quote(GameBinary().string()) +
                 " --headless --autoplay --ads skip --seconds 7200 --data-dir " +
                 Quote((dir / "data").string()) + " --report " + Quote((dir / "r.json").string()));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
  std::ifstream in(dir / "r.json");
  const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["log_errors"], 0);
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const long atTen = report["memory"]["rss_kb_at_10_min"].get<long>();
  const long atEnd = report["memory"]["rss_kb_at_end"].get<long>();
  std::printf(
      "soak: peak resident memory %ld kB (children's ru_maxrss), %ld kB at game minute 10, %ld kB at the "
      "end\n",
      usage.ru_maxrss, atTen, atEnd);
  RecordProperty("peak_rss_kb", std::to_string(usage.ru_maxrss));
  ASSERT_GT(atTen, 0);
  // The road network and the car count grow with play, so some growth is expected; a leak per frame
  // or per car over two hours would pass this bound many times over.
  EXPECT_LT(atEnd, 3 * atTen) << "resident memory grew from " << atTen << " kB to " << atEnd << " kB";
}

}  // namespace
