// The reporting services: analytics, the crash and analytics reporter and attribution, with local twins.
#pragma once

#include "platform/services/event_log.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lt {

// One named parameter of a report: a text or a number.
using EventValue = std::variant<std::string, double>;
struct EventParam {
  std::string name;
  EventValue value;
};
using EventParams = std::vector<EventParam>;  // kept in the order given

// The parameters as a JSON object (a later duplicate name replaces the earlier value).
[[nodiscard]] nlohmann::ordered_json ToJson(const EventParams& params);

// Reports are fire-and-forget: every call is accepted at any time, returns at once and never fails
// the caller. Main thread only.
class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  // A custom event with its integer level value (the money itself for "money") and optional parameters.
  virtual void CustomEvent(std::string_view name, std::int64_t level, const EventParams& params = {}) = 0;
  // A money movement: `amount` and `finalAmount` in game money, `source` what caused it.
  virtual void Transaction(std::string_view name, int level, std::int64_t amount, std::int64_t finalAmount,
                           std::string_view source) = 0;
  virtual void LevelStarted(int level) = 0;
  virtual void LevelCompleted(int level) = 0;
  virtual void Update(float /*realDt*/) {}
};

class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  // The status a dependency check reports when the reporter can run.
  static constexpr std::string_view kAvailable = "available";
  using DependencyCallback = std::function<void(const std::string& status)>;

  virtual void LogEvent(std::string_view name) = 0;
  virtual void LogEvent(std::string_view name, const EventParams& params) = 0;
  // Switches collection on. Events logged before it are kept (up to EventLog::kMaxKeptLines) and
  // recorded then, with the time they were logged.
  virtual void EnableCollection() = 0;
  [[nodiscard]] virtual bool collectionEnabled() const = 0;
  // Checks the reporter's dependencies off the main thread; `done` then runs on the main thread,
  // inside a later Update, with the status (kAvailable or a reason).
  virtual void CheckDependenciesAsync(DependencyCallback done) = 0;
  virtual void Update(float /*realDt*/) {}
};

class AttributionService {
 public:
  virtual ~AttributionService() = default;
  // Tracks the attribution event with this token; an empty token is not sent (a warning).
  virtual void TrackEvent(std::string_view token) = 0;
  virtual void Update(float /*realDt*/) {}
};

// --- local implementations: every call becomes one line of the shared events file ---

class LocalAnalytics final : public AnalyticsService {
 public:
  explicit LocalAnalytics(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
  void CustomEvent(std::string_view name, std::int64_t level, const EventParams& params = {}) override;
  void Transaction(std::string_view name, int level, std::int64_t amount, std::int64_t finalAmount,
                   std::string_view source) override;
  void LevelStarted(int level) override;
  void LevelCompleted(int level) override;
  void Update(float realDt) override;

 private:
  std::shared_ptr<EventLog> log_;
};

class LocalCrashReporter final : public CrashReporter {
 public:
  // Runs on the worker thread and returns the status. The default checks that the events file's
  // folder exists or can be created.
  using DependencyCheck = std::function<std::string()>;

  explicit LocalCrashReporter(std::shared_ptr<EventLog> log, DependencyCheck check = nullptr);
  ~LocalCrashReporter() override;  // waits for running checks; their continuations are dropped

  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, const EventParams& params) override;
  void EnableCollection() override;
  [[nodiscard]] bool collectionEnabled() const override { return collecting_; }
  void CheckDependenciesAsync(DependencyCallback done) override;
  // Runs the continuations of finished checks, then lets the events file write.
  void Update(float realDt) override;

  // Blocks until every started check has finished on its thread (its continuation still waits for
  // Update). For shutdown and tests.
  void WaitForChecks();

 private:
  void Record(std::string_view kind, std::string_view name, nlohmann::ordered_json params);

  struct Held {
    double t;
    std::string kind;
    std::string name;
    nlohmann::ordered_json params;
  };

  std::shared_ptr<EventLog> log_;
  DependencyCheck check_;
  bool collecting_ = false;
  std::vector<Held> held_;  // logged before collection was switched on
  bool heldOverflow_ = false;
  std::vector<std::future<void>> checks_;
  std::mutex finishedMutex_;
  std::vector<std::function<void()>> finished_;  // continuations posted by worker threads
};

class LocalAttribution final : public AttributionService {
 public:
  explicit LocalAttribution(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
  void TrackEvent(std::string_view token) override;
  void Update(float realDt) override;

 private:
  std::shared_ptr<EventLog> log_;
};

// --- scripted twins: calls are recorded for a test to read ---

struct ReportedCall {
  std::string kind;  // "event", "transaction", "level_started", "level_completed", "log", "track", ...
  std::string name;
  std::optional<std::int64_t> level;
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
};

class ScriptedAnalytics final : public AnalyticsService {
 public:
  std::vector<ReportedCall> calls;
  void CustomEvent(std::string_view name, std::int64_t level, const EventParams& params = {}) override;
  void Transaction(std::string_view name, int level, std::int64_t amount, std::int64_t finalAmount,
                   std::string_view source) override;
  void LevelStarted(int level) override;
  void LevelCompleted(int level) override;
};

// The dependency check never finishes by itself: the test calls CompleteDependencyCheck.
class ScriptedCrashReporter final : public CrashReporter {
 public:
  std::vector<ReportedCall> calls;
  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, const EventParams& params) override;
  void EnableCollection() override { collecting_ = true; }
  [[nodiscard]] bool collectionEnabled() const override { return collecting_; }
  void CheckDependenciesAsync(DependencyCallback done) override { checks_.push_back(std::move(done)); }
  [[nodiscard]] std::size_t pendingChecks() const { return checks_.size(); }
  // Runs the oldest waiting continuation with `status`; false when none waits.
  bool CompleteDependencyCheck(const std::string& status);

 private:
  bool collecting_ = false;
  std::vector<DependencyCallback> checks_;
};

class ScriptedAttribution final : public AttributionService {
 public:
  std::vector<std::string> tokens;
  void TrackEvent(std::string_view token) override { tokens.emplace_back(token); }
};

}  // namespace lt
