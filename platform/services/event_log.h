// The events file of the reporting services: one JSON line per call, buffered and flushed each second.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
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

// The file operations the event log uses; the real ones go to the disk, tests put in failing ones.
class EventLogDisk {
 public:
  virtual ~EventLogDisk() = default;
  // Appends `text` to `file`, creating it and its folder. On failure the file keeps its old length
  // (no half line) and `reason` says why.
  virtual bool Append(const std::filesystem::path& file, std::string_view text, std::string& reason) = 0;
  // Bytes free for this user on the file system of `folder`; nullopt when unknown.
  [[nodiscard]] virtual std::optional<std::uintmax_t> FreeBytes(const std::filesystem::path& folder) = 0;
  // The file's length; 0 when it is absent.
  [[nodiscard]] virtual std::uintmax_t Size(const std::filesystem::path& file) = 0;
  // Renames `from` to `to`, replacing it; removes `to` when `from` is absent.
  virtual void Move(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
};
[[nodiscard]] std::shared_ptr<EventLogDisk> RealEventLogDisk();

// Each line: {"t": real seconds, "service": ..., "kind": ..., "name": ..., ["level": int,]
// "params": {...}}. Main thread only. Lines wait in memory and are appended to the file by an Update
// at least one real second after the previous write, by Flush and by the destructor.
// Saving the game matters more than its event log, so the log gives way on a full or failing disk:
// when a write fails, or fewer than kMinFreeBytes are free before one, it logs one line and stops
// writing for the session (later lines are dropped, never gathered into a growing retry). The file
// is rotated at kRotateBytes: events.jsonl becomes events.1.jsonl, and so on up to kKeptOldFiles.
// The game never waits for or fails because of the file.
class EventLog {
 public:
  static constexpr double kFlushIntervalSeconds = 1.0;        // real seconds
  static constexpr std::size_t kMaxWaitingLines = 10000;      // between two writes; later ones are dropped
  static constexpr std::uintmax_t kMinFreeBytes = 16u << 20;  // left for the saved store
  static constexpr std::uintmax_t kRotateBytes = 4u << 20;    // about an hour of play
  static constexpr int kKeptOldFiles = 3;

  // `file` is created with its folder on the first write. An empty path keeps no file: lines are
  // dropped when they would be written (scripted runs that must not touch the player's folder).
  EventLog(std::filesystem::path file, RealClockFn clock,
           std::shared_ptr<EventLogDisk> disk = RealEventLogDisk());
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
  // True once the log has stopped writing for this session.
  [[nodiscard]] bool stopped() const { return stopped_; }
  // The n-th older file: events.<n>.jsonl beside the file.
  [[nodiscard]] std::filesystem::path OldFile(int n) const;

 private:
  bool Write();
  void Rotate();
  void Stop(const std::string& why);

  std::filesystem::path file_;
  RealClockFn clock_;
  std::shared_ptr<EventLogDisk> disk_;
  std::vector<std::string> lines_;
  std::string text_;  // reused for each write
  double lastWrite_ = 0;
  bool stopped_ = false;
  std::size_t dropped_ = 0;
};

}  // namespace lt
