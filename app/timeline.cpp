// Pacing measurement of headless runs: purchases seen as level changes, a CSV row per game minute.
#include "app/timeline.h"

#include "core/game_manager.h"
#include "platform/engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace lt::app {
namespace {

// In game seconds, the unit of the engine time that Step compares with it.
constexpr double kMinute = 60;
constexpr int kTenMinutes = 10;

// A kind's name as a CSV column: letters and digits kept, anything else an underscore.
std::string Column(const std::string& kindName) {
  std::string out = "owned_";
  // The cast matters because isalnum is undefined for negative char values.
  for (char c : kindName) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

}  // namespace

long ProcessMemoryKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(field);
  // The colon test keeps a field from matching a longer name that starts the same. stol skips the
  // blanks before the number and stops at the unit after it.
  while (std::getline(in, line))
    if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
      return std::stol(line.substr(length + 1));
  return -1;
}

bool TimelineRecorder::OpenCsv(const std::filesystem::path& file, std::string& error) {
  csv_.emplace(file, std::ios::trunc);
  if (!*csv_) {
    error = fmt::format("cannot write the timeline {}", file.string());
    // An empty csv_ means "no file" to the other methods, so after a failure the milestones can
    // still be recorded.
    csv_.reset();
    return false;
  }
  csvPath_ = file;
  return true;
}

void TimelineRecorder::Attach(Engine& engine) {
  // The earlier hook moves into the new one and runs first, so Step sees the state it leaves.
  std::function<void()> previous = std::move(engine.onFrameEnd);
  engine.onFrameEnd = [this, &engine, previous = std::move(previous)] {
    if (previous) previous();
    Step(engine);
  };
}

TimelineRecorder::Snapshot TimelineRecorder::Take(const GM& gm) const {
  Snapshot s;
  // With a shorter upgrades list the three track levels stay 0.
  if (gm.upgrades.size() > static_cast<std::size_t>(kGateIncomeTrack)) {
    s.addCar = gm.upgrades[kAddCarTrack].upgradeLevel;
    s.sizeUp = gm.upgrades[kSizeUpTrack].upgradeLevel;
    s.income = gm.upgrades[kGateIncomeTrack].upgradeLevel;
  }
  s.merge = gm.merge.mergeLevel;
  // Runs upwards without a break, so the last owned level found is the highest.
  for (int k = 0; k < kCarLevelCount && k < static_cast<int>(gm.cars.size()); ++k)
    if (gm.cars[static_cast<std::size_t>(k)].carLevel > 0) s.highestCar = k;
  return s;
}

void TimelineRecorder::Notice(const Snapshot& now, double time) {
  // The first snapshot is only a baseline: levels already present when recording starts are not
  // purchases.
  if (!last_) {
    last_ = now;
    return;
  }
  const Snapshot& was = *last_;
  // Levels only grow in play; a fall (a wiped save) is a new start, not a purchase.
  const PurchaseCounts bought{std::max(0, now.addCar - was.addCar), std::max(0, now.sizeUp - was.sizeUp),
                              std::max(0, now.income - was.income), std::max(0, now.merge - was.merge)};
  // Two levels gained between snapshots give two entries with the same time.
  for (int i = 0; i < bought.sizeUp; ++i) sizeUpTimes_.push_back(time);
  for (int i = 0; i < bought.income; ++i) gateTimes_.push_back(time);
  // A level is noted only when it beats the best one noted, so dropping from 3 to 2 and regaining
  // 3 adds nothing.
  if (now.highestCar > was.highestCar && now.highestCar > 0) {
    const int best = carLevelTimes_.empty() ? 0 : carLevelTimes_.back().level;
    if (now.highestCar > best) carLevelTimes_.push_back({now.highestCar, time});
  }
  // Purchases at 30, 100 and 120 seconds leave a longest wait of 70, from 30. The time before the
  // first purchase and after the last is not counted.
  if (bought.total() > 0) {
    if (lastPurchase_ && time - *lastPurchase_ > longestWait_) {
      longestWait_ = time - *lastPurchase_;
      longestWaitFrom_ = *lastPurchase_;
    }
    lastPurchase_ = time;
  }
  minute_.addCar += bought.addCar;
  minute_.sizeUp += bought.sizeUp;
  minute_.income += bought.income;
  minute_.merge += bought.merge;
  total_.addCar += bought.addCar;
  total_.sizeUp += bought.sizeUp;
  total_.income += bought.income;
  total_.merge += bought.merge;
  // Must come last, because was refers to the value stored in last_.
  last_ = now;
}

void TimelineRecorder::Step(Engine& engine) {
  // Looked up again while the reference is empty; frames without a manager record nothing.
  if (!gm_) gm_ = Ref<GM>(engine.scene().FindObjectOfType<GM>());
  const GM* gm = gm_.Get();
  if (!gm) return;
  if (csv_ && !headerWritten_) WriteHeader(*gm);
  const double time = engine.time().time();
  // Comes before the rows, so a purchase in the frame that completes a minute is counted in that
  // minute's row.
  Notice(Take(*gm), time);
  // One long frame can complete several minutes: at 185 seconds with one row written, rows 2 and 3
  // follow. The first takes all earnings and purchases, the second shows zero for both.
  while (time >= static_cast<double>(rows_ + 1) * kMinute) {
    ++rows_;
    WriteRow(*gm, rows_);
    if (rows_ == kTenMinutes) rssAtTenMinutesKb_ = ProcessMemoryKb("VmRSS");
  }
}

// Columns must match WriteRow in number and order, with one per entry of gm.cars. ParsePacingCsv
// finds its columns by these names and refuses rows of another width.
void TimelineRecorder::WriteHeader(const GM& gm) {
  std::ofstream& out = *csv_;
  out << "minute,money,income_per_minute";
  for (const GM::CarClass& kind : gm.cars) out << ',' << Column(kind.carName);
  out << ",cars_on_road,traffic_density,addcar_level,sizeup_level,income_level,merge_level,"
         "bought_addcar,bought_sizeup,bought_income,bought_merge\n";
  headerWritten_ = true;
}

void TimelineRecorder::WriteRow(const GM& gm, int minute) {
  // The difference of a running total; the first row counts from 0.
  const std::int64_t earned = gm.stats.moneyEarned - earnedAtLastRow_;
  earnedAtLastRow_ = gm.stats.moneyEarned;
  // Taken and cleared before the file test, so the per-minute counts restart with or without a
  // CSV.
  const PurchaseCounts bought = minute_;
  minute_ = {};
  if (!csv_) return;
  if (!headerWritten_) WriteHeader(gm);
  std::ofstream& out = *csv_;
  out << minute << ',' << gm.gold << ',' << earned;
  int onRoad = 0;
  for (const GM::CarClass& kind : gm.cars) {
    out << ',' << kind.carLevel;
    for (const Ref<Car>& car : kind.cars) onRoad += car ? 1 : 0;
  }
  // The snapshot Notice stored earlier in the same Step, so levels and purchases in a row agree.
  const Snapshot s = last_.value_or(Snapshot{});
  out << ',' << onRoad << ',' << fmt::format("{:.3f}", gm.trafficDensity) << ',' << s.addCar << ','
      << s.sizeUp << ',' << s.income << ',' << s.merge << ',' << bought.addCar << ',' << bought.sizeUp << ','
      << bought.income << ',' << bought.merge << '\n';
}

bool TimelineRecorder::Finish(std::string& error) {
  if (!csv_) return true;
  // Flushing brings out buffered write errors, and a stream keeps its error state, so a row that
  // failed earlier is reported here too.
  csv_->flush();
  if (!*csv_) {
    error = fmt::format("cannot write the timeline {}", csvPath_.string());
    return false;
  }
  return true;
}

nlohmann::json TimelineRecorder::Milestones() const {
  nlohmann::json m;
  m["size_up_times"] = sizeUpTimes_;
  m["gate_times"] = gateTimes_;
  nlohmann::json levels = nlohmann::json::array();
  for (const CarLevelTime& c : carLevelTimes_) levels.push_back({{"level", c.level}, {"seconds", c.seconds}});
  m["car_level_times"] = levels;
  m["longest_purchase_wait_seconds"] = longestWait_;
  m["longest_purchase_wait_from"] = longestWaitFrom_;
  m["purchases"] = {{"add_car", total_.addCar},
                    {"size_up", total_.sizeUp},
                    {"income", total_.income},
                    {"merge", total_.merge},
                    {"total", total_.total()}};
  // Gives -1 both before the first snapshot and when no car is owned.
  m["highest_car_level"] = last_ ? last_->highestCar : -1;
  m["timeline_rows"] = rows_;
  return m;
}

}  // namespace lt::app
