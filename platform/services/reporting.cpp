// The reporting services: event lines for analytics, the reporter and attribution, and their twins.
#include "platform/services/reporting.h"

#include "platform/log.h"

#include <system_error>

namespace lt {
namespace {

// Turns reports into event log lines, or into entries of a list when a scripted twin is used. The
// local services append straight to the EventLog they were given, except that the reporter holds
// its events in memory until EnableCollection. Dependency checks run on their own threads, which
// post a continuation to finished_ under finishedMutex_; the reporter's Update takes those out and
// runs them on the calling thread. The local Update calls also drive the log.
constexpr std::string_view kAnalytics = "analytics";
constexpr std::string_view kReporter = "reporter";
constexpr std::string_view kAttribution = "attribution";

nlohmann::ordered_json TransactionParams(std::int64_t amount, std::int64_t finalAmount,
                                         std::string_view source) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  params["amount"] = amount;
  params["final_amount"] = finalAmount;
  params["source"] = source;
  return params;
}

bool NamePresent(std::string_view service, std::string_view name) {
  if (!name.empty()) return true;
  LT_LOG_ERROR("{}: a report without a name was not recorded", service);
  return false;
}

}  // namespace

// Starts from an empty object, so no parameters gives {} and not null. A repeated name keeps its
// first position but takes the last value: a=1, b=2, a=3 gives a=3, b=2.
nlohmann::ordered_json ToJson(const EventParams& params) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const EventParam& p : params) {
    std::visit([&](const auto& v) { object[p.name] = v; }, p.value);
  }
  return object;
}

// --- LocalAnalytics ---

void LocalAnalytics::CustomEvent(std::string_view name, std::int64_t level, const EventParams& params) {
  if (NamePresent(kAnalytics, name)) log_->Append(kAnalytics, "event", name, level, ToJson(params));
}

void LocalAnalytics::Transaction(std::string_view name, int level, std::int64_t amount,
                                 std::int64_t finalAmount, std::string_view source) {
  if (NamePresent(kAnalytics, name))
    log_->Append(kAnalytics, "transaction", name, level, TransactionParams(amount, finalAmount, source));
}

void LocalAnalytics::LevelStarted(int level) {
  log_->Append(kAnalytics, "level_started", "level_started", level, {});
}

void LocalAnalytics::LevelCompleted(int level) {
  log_->Append(kAnalytics, "level_completed", "level_completed", level, {});
}

void LocalAnalytics::Update(float) {
  log_->Update();
}

// --- LocalCrashReporter ---

LocalCrashReporter::LocalCrashReporter(std::shared_ptr<EventLog> log, DependencyCheck check)
    : log_(std::move(log)), check_(std::move(check)) {
  if (!check_) {
    // The folder is captured by value, so the worker thread does not touch log_. A path without a
    // folder part has nothing to create and reports kAvailable.
    check_ = [folder = log_->file().parent_path()]() -> std::string {
      std::error_code ec;
      if (!folder.empty()) std::filesystem::create_directories(folder, ec);
      if (ec) return "unavailable: cannot create " + folder.string() + ": " + ec.message();
      return std::string(kAvailable);
    };
  }
}

LocalCrashReporter::~LocalCrashReporter() {
  // Running checks still use finishedMutex_ and finished_, which are declared after checks_ and so
  // destroyed before it. Leaving the wait to the futures' own destructors would come too late.
  WaitForChecks();
}

// Events logged before collection is on are stamped with log_->Now() here, since they are appended
// later. When held_ is full the newest events are dropped, the earliest stay, and heldOverflow_
// limits the warning to one.
void LocalCrashReporter::Record(std::string_view kind, std::string_view name, nlohmann::ordered_json params) {
  if (!NamePresent(kReporter, name)) return;
  if (collecting_) {
    log_->Append(kReporter, kind, name, std::nullopt, std::move(params));
  } else if (held_.size() < EventLog::kMaxKeptLines) {
    held_.push_back({log_->Now(), std::string(kind), std::string(name), std::move(params)});
  } else if (!heldOverflow_) {
    LT_LOG_WARNING("Reporter: collection is still off after {} events; later ones are dropped until it is on",
                   held_.size());
    heldOverflow_ = true;
  }
}

void LocalCrashReporter::LogEvent(std::string_view name) {
  Record("log", name, {});
}

void LocalCrashReporter::LogEvent(std::string_view name, const EventParams& params) {
  Record("log", name, ToJson(params));
}

void LocalCrashReporter::EnableCollection() {
  if (collecting_) return;
  collecting_ = true;
  // The "enabled" line is appended before the held events, although they carry earlier times: one
  // held at 2 s follows an "enabled" line from 5 s. Readers of the log can't take line order for
  // time order.
  log_->Append(kReporter, "collection", "enabled", std::nullopt, {});
  for (Held& h : held_) log_->Append(kReporter, h.kind, h.name, std::nullopt, std::move(h.params), h.t);
  held_.clear();
}

void LocalCrashReporter::CheckDependenciesAsync(DependencyCallback done) {
  if (!done) {
    Log::Error("Reporter: CheckDependenciesAsync was given no continuation; nothing was checked");
    return;
  }
  // The future has to be kept: one from std::async blocks in its destructor until the task ends,
  // so discarding it would make this call synchronous. The worker gets its own copy of check_ and
  // never calls `done`; it only posts it together with the status.
  checks_.push_back(std::async(std::launch::async, [this, check = check_, done = std::move(done)]() mutable {
    std::string status = check();
    std::lock_guard lock(finishedMutex_);
    finished_.push_back([done = std::move(done), status = std::move(status)] { done(status); });
  }));
}

void LocalCrashReporter::WaitForChecks() {
  for (auto& check : checks_) check.wait();
}

void LocalCrashReporter::Update(float) {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard lock(finishedMutex_);
    // Swapping the list out keeps the lock short and lets the continuations run without it, so one
    // of them may start another check and workers can post meanwhile. What they post after the
    // swap waits for the next Update.
    ready.swap(finished_);
  }
  if (!ready.empty()) {
    // A worker posts its continuation just before its future becomes ready, so a future may still
    // be unready here. It is then kept for a later pass, as erasing it would block.
    std::erase_if(checks_, [](const std::future<void>& f) {
      return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
  }
  for (auto& continuation : ready) continuation();
  log_->Update();
}

// --- LocalAttribution ---

void LocalAttribution::TrackEvent(std::string_view token) {
  if (token.empty()) {
    Log::Warning(
        "Attribution: an event with an empty token was not sent (see the attributionToken settings)");
    return;
  }
  log_->Append(kAttribution, "track", token, std::nullopt, {});
}

void LocalAttribution::Update(float) {
  log_->Update();
}

// --- scripted twins ---

void ScriptedAnalytics::CustomEvent(std::string_view name, std::int64_t level, const EventParams& params) {
  calls.push_back({"event", std::string(name), level, ToJson(params)});
}

void ScriptedAnalytics::Transaction(std::string_view name, int level, std::int64_t amount,
                                    std::int64_t finalAmount, std::string_view source) {
  calls.push_back({"transaction", std::string(name), level, TransactionParams(amount, finalAmount, source)});
}

void ScriptedAnalytics::LevelStarted(int level) {
  calls.push_back({"level_started", "level_started", level});
}

void ScriptedAnalytics::LevelCompleted(int level) {
  calls.push_back({"level_completed", "level_completed", level});
}

void ScriptedCrashReporter::LogEvent(std::string_view name) {
  calls.push_back({"log", std::string(name), {}});
}

void ScriptedCrashReporter::LogEvent(std::string_view name, const EventParams& params) {
  calls.push_back({"log", std::string(name), {}, ToJson(params)});
}

bool ScriptedCrashReporter::CompleteDependencyCheck(const std::string& status) {
  if (checks_.empty()) return false;
  // The callback leaves the list before it runs, so it can ask for another check, which appends to
  // checks_, without disturbing itself.
  DependencyCallback done = std::move(checks_.front());
  checks_.erase(checks_.begin());
  done(status);
  return true;
}

}  // namespace lt
