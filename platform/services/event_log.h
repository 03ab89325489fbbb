// The events file of the reporting services: one JSON line per call, buffered and flushed each second.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

// Real seconds since the application started (the engine's unscaled time in the game).
using RealClockFn = std::function<double()>;

// File name of the events file inside the data folder.
inline constexpr const char* kEventsFileName = "events.jsonl";

// Each line: {"t": real seconds, "service": ..., "kind": ..., "name": ..., ["level": int,]
// "params": {...}}. Main thread only. Lines wait in memory and are appended to the file by an Update
// at least one real second after the previous write, by Flush and by the destructor. A file that
// cannot be written is logged once (an error naming the path and the reason) until a write works
// again; the lines are kept (up to kMaxKeptLines, later ones are counted as lost) and written once it
// does. The game never waits for or fails because of the file.
class EventLog {
 public:
  static constexpr double kFlushIntervalSeconds = 1.0;  // real seconds
  static constexpr std::size_t kMaxKeptLines = 10000;

  // `file` is created with its folder on the first write. An empty path keeps no file: lines are
  // dropped when they would be written (scripted runs that must not touch the player's folder).
  EventLog(std::filesystem::path file, RealClockFn clock);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Stamps the line with `at` (real seconds), or with the clock's time now when it is absent.
  void Append(std::string_view service, std::string_view kind, std::string_view name,
              std::optional<std::int64_t> level, nlohmann::ordered_json params,
              std::optional<double> at = std::nullopt);

  // Once per frame: writes the waiting lines when a second has passed since the last write.
  void Update();
  // Writes every waiting line now; true when they are all in the file.
  bool Flush();

  [[nodiscard]] const std::filesystem::path& file() const { return file_; }
  [[nodiscard]] std::size_t waitingLines() const { return lines_.size(); }
  [[nodiscard]] double Now() const { return clock_ ? clock_() : 0.0; }

 private:
  bool Write();

  std::filesystem::path file_;
  RealClockFn clock_;
  std::vector<std::string> lines_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out_{nullptr, &std::fclose};
  double lastWrite_ = 0;
  bool failing_ = false;
  std::size_t lost_ = 0;
};

}  // namespace lt
