// The pacing recorder of headless runs: a CSV row per game minute (money, income, owned cars,
// traffic, upgrade levels, purchases) and the times of the milestones for the JSON report.
#pragma once

#include "platform/object.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace lt {
class Engine;
class GM;
}  // namespace lt

namespace lt::app {

// Counts of purchases by kind; a level bought through an advertisement counts as well.
struct PurchaseCounts {
  int addCar = 0;
  int sizeUp = 0;
  int income = 0;
  int merge = 0;
  [[nodiscard]] int total() const { return addCar + sizeUp + income + merge; }
};

// Watches the game's state after every frame (it is measurement: it reads the managers directly).
// Minutes and milestone times are game time (they follow the time scale).
class TimelineRecorder {
 public:
  TimelineRecorder() = default;
  TimelineRecorder(const TimelineRecorder&) = delete;
  TimelineRecorder& operator=(const TimelineRecorder&) = delete;

  // Opens the CSV file that rows go to; false, with `error` naming the file, when it cannot be
  // written. Without a file only the milestones are kept.
  bool OpenCsv(const std::filesystem::path& file, std::string& error);
  // Hooks the engine's frame end (keeping a hook already set); must outlive the engine's frames.
  void Attach(Engine& engine);
  // One frame end: purchases noticed, a row written for each game minute completed.
  void Step(Engine& engine);
  // Flushes the CSV; false, with `error`, when writing failed.
  bool Finish(std::string& error);

  // The milestones for the run's report: "size_up_times", "car_level_times", "gate_times",
  // "longest_purchase_wait_seconds", "purchases", "highest_car_level" (game seconds).
  [[nodiscard]] nlohmann::json Milestones() const;

  [[nodiscard]] int rowsWritten() const { return rows_; }
  // Resident memory of the process (kB) when game minute 10 was written; -1 before that.
  [[nodiscard]] long rssAtTenMinutesKb() const { return rssAtTenMinutesKb_; }

 private:
  struct Snapshot {
    int addCar = 0, sizeUp = 0, income = 0, merge = 0;
    int highestCar = -1;  // highest car level 0..9 owned, -1 with none
  };
  struct CarLevelTime {
    int level;
    double seconds;
  };
  Snapshot Take(const GM& gm) const;
  void Notice(const Snapshot& now, double time);
  void WriteHeader(const GM& gm);
  void WriteRow(const GM& gm, int minute);

  std::optional<std::ofstream> csv_;
  std::filesystem::path csvPath_;
  bool headerWritten_ = false;
  Ref<GM> gm_;
  std::optional<Snapshot> last_;
  PurchaseCounts minute_;  // purchases since the last row
  PurchaseCounts total_;
  int rows_ = 0;
  std::int64_t earnedAtLastRow_ = 0;
  std::vector<double> sizeUpTimes_;
  std::vector<double> gateTimes_;
  std::vector<CarLevelTime> carLevelTimes_;
  std::optional<double> lastPurchase_;
  double longestWait_ = 0;
  double longestWaitFrom_ = 0;
  long rssAtTenMinutesKb_ = -1;
};

// "VmRSS" or "VmHWM" of this process in kB from /proc/self/status; -1 when it cannot be read.
[[nodiscard]] long ProcessMemoryKb(const char* field);

}  // namespace lt::app
