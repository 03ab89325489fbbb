// The balancing sweep (scripts/sweep) on this machine: a tiny grid of two tuning values and two
// seeds, its run table, grid-point summary and curve pictures, and a refused grid file.
#include "tests/app/run_binary.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

using namespace lt::testing_app;

namespace {

using lt::testing_support::ReadWholeFile;

// A CSV of plain fields, except that the last column may be double-quoted (the rerun command).
std::vector<std::vector<std::string>> ReadCsv(const fs::path& file) {
  // Quotes are dropped and only switch whether a comma separates fields, so a,"b,c" gives a and
  // b,c. The state starts afresh on each line, so a quoted field cannot span lines.
  std::vector<std::vector<std::string>> rows;
  std::stringstream in(ReadWholeFile(file));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : line) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        fields.push_back(field);
        field.clear();
      } else {
        field += c;
      }
    }
    // The last field has no comma after it and is added here. A line ending in a comma therefore
    // yields an empty last field, and an empty line yields a row of one empty field.
    fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// The start of a shell command; callers append the grid file and the output folder. The sanitizer
// setting stands in front as an environment variable, so the script passes it on to the games it
// starts.
std::string Sweep() {
  return "ASAN_OPTIONS=detect_leaks=0 " +
         Quote((fs::path(LANETOWN_SOURCE_DIR) / "scripts" / "sweep").string()) + " --binary " +
         Quote(GameBinary().string());
}

bool SweepTools() {
  return OnPath("parallel") && OnPath("python3");
}

TEST(Sweep, TwoValuesTimesTwoSeedsGiveARowPerRunASummaryPerValueAndTheirCurves) {
  if (!fs::exists(GameBinary())) GTEST_SKIP() << "the game binary is not built: " << GameBinary();
  if (!SweepTools()) GTEST_SKIP() << "GNU parallel or python3 is missing (scripts/setup installs them)";
  const fs::path dir = TempDir() / "sweep-tiny";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the script reads it.
  std::ofstream(dir / "grid.json")
      << R"({"seconds": 90, "seeds": [3, 4], "args": ["--no-tutorial", "--ads", "none"],
                                         "tuning": {"sizeup_mult": [1, 0.5]}})";
  const RunResult run = RunCommand(Sweep() + " --jobs 2 " + Quote((dir / "grid.json").string()) + " --out " +
                                   Quote((dir / "out").string()));
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const auto runs = ReadCsv(dir / "out" / "runs.csv");
  // One header line and 2 values x 2 seeds = 4 runs.
  ASSERT_EQ(runs.size(), 5u) << ReadWholeFile(dir / "out" / "runs.csv");
  const std::vector<std::string>& head = runs.front();
  // Columns are found by name, so their order in the file is free. Looking up an unknown name with
  // [] would quietly add it as column 0, which is why the names used below are asserted first.
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < head.size(); ++i) at[head[i]] = i;
  for (const char* column :
       {"run", "point", "seed", "tuning.sizeup_mult", "data_hash", "tuning", "tuning_hash", "policy", "ads",
        "money_earned", "size_ups", "second_purchase_s", "fifth_gate_payment_s", "size_up_1_min", "command"})
    ASSERT_TRUE(at.count(column)) << column << " is not a column of runs.csv";
  // Holds the sum of the seeds for each value, not their number. Seeds 3 and 4 must give 7; a lost
  // run would leave 3 or 4, and seed 3 played twice would give 6.
  std::map<std::string, int> seedsByValue;
  for (std::size_t r = 1; r < runs.size(); ++r) {
    const std::vector<std::string>& row = runs[r];
    SCOPED_TRACE(row[at["run"]]);
    // Must be fatal: the lookups below index the row by positions taken from the header.
    ASSERT_EQ(row.size(), head.size());
    seedsByValue[row[at["tuning.sizeup_mult"]]] += std::stoi(row[at["seed"]]);
    EXPECT_EQ(row[at["data_hash"]].size(), 16u);
    EXPECT_EQ(row[at["ads"]], "none");
    EXPECT_GT(std::stod(row[at["money_earned"]]), 0);
    // The tuning file named in the row holds the row's value, so the row plays again alone.
    const nlohmann::json tuning = nlohmann::json::parse(ReadWholeFile(row[at["tuning"]]));
    // Compared as numbers, because the CSV and the JSON file may write the same value differently.
    EXPECT_EQ(tuning["sizeup_mult"].get<double>(), std::stod(row[at["tuning.sizeup_mult"]]));
    EXPECT_NE(row[at["command"]].find("--seed " + row[at["seed"]]), std::string::npos);
  }
  // The keys are the CSV's own text, so this also fixes how the values are written: 1, not 1.0.
  EXPECT_EQ(seedsByValue, (std::map<std::string, int>{{"1", 7}, {"0.5", 7}}));
  // Every run of both grid points plays the same game data.
  EXPECT_EQ(runs[1][at["data_hash"]], runs[4][at["data_hash"]]);

  const auto points = ReadCsv(dir / "out" / "points.csv");
  // One header line and one row for each of the two tuning values; the seeds are folded together.
  ASSERT_EQ(points.size(), 3u);
  std::map<std::string, std::size_t> pat;
  for (std::size_t i = 0; i < points[0].size(); ++i) pat[points[0][i]] = i;
  for (const char* column : {"point", "tuning.sizeup_mult", "runs", "money_earned_p10", "money_earned_p50",
                             "money_earned_p90", "size_up_10_min_p50"})
    ASSERT_TRUE(pat.count(column)) << column << " is not a column of points.csv";
  for (std::size_t p = 1; p < points.size(); ++p) {
    const std::vector<std::string>& row = points[p];
    EXPECT_EQ(row[pat["runs"]], "2");
    const double p10 = std::stod(row[pat["money_earned_p10"]]);
    const double p50 = std::stod(row[pat["money_earned_p50"]]);
    const double p90 = std::stod(row[pat["money_earned_p90"]]);
    // Equal percentiles are allowed, since both seeds of a point may earn the same amount.
    EXPECT_LE(p10, p50);
    EXPECT_LE(p50, p90);
    // A size-up no run reached in a minute and a half of play.
    EXPECT_EQ(row[pat["size_up_10_min_p50"]], "never");
  }
  // One picture for each grid point, numbered from p000, so a third tuning value in the grid would
  // add a name here.
  for (const char* svg : {"money-p000.svg", "money-p001.svg"}) {
    const std::string picture = ReadWholeFile(dir / "out" / svg);
    EXPECT_NE(picture.find("<svg"), std::string::npos) << svg;
    EXPECT_NE(picture.find("<polygon"), std::string::npos) << svg << ": no p10-p90 band";
    EXPECT_EQ(std::count(picture.begin(), picture.end(), '\n') > 5, true);
  }
}

// Each case breaks the grid in one way: a bare value where a list belongs, a number out of range,
// a misspelt field, and a path to a field the game data lacks. The message must name the field as
// the grid's author wrote it, with the path leading to it.
TEST(Sweep, RefusesABadGridFileByNamingTheField) {
  if (!fs::exists(GameBinary())) GTEST_SKIP() << "the game binary is not built: " << GameBinary();
  if (!SweepTools()) GTEST_SKIP() << "GNU parallel or python3 is missing (scripts/setup installs them)";
  const fs::path dir = TempDir() / "sweep-bad";
  fs::create_directories(dir);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"seeds": [1], "tuning": {"sizeup_mult": 2}})",
       "tuning.sizeup_mult: expected a non-empty list of values"},
      {R"({"seconds": -5})", "seconds: expected a number above 0, got -5"},
      {R"({"seed": [1]})", "seed: unknown field"},
      {R"({"data": {"game.json#/gm/noSuchField": [1]}})",
       "data.game.json#/gm/noSuchField: no field \"noSuchField\""},
  };
  for (const auto& [grid, message] : cases) {
    SCOPED_TRACE(grid);
    // The same file is rewritten for each case, so truncating keeps the end of a longer earlier
    // grid from trailing after a shorter one.
    std::ofstream(dir / "grid.json", std::ios::trunc) << grid;
    const RunResult run = RunCommand(Sweep() + " " + Quote((dir / "grid.json").string()) + " --out " +
                                     Quote((dir / "out").string()));
    // Checking for exactly 2 tells a refused grid from a script that failed with some other code.
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
  }
}

}  // namespace
