// The engine log on spdlog, with sinks for tests and counters for reports.
#include "platform/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <map>
#include <mutex>

namespace lt {
namespace {

// Sends each log line to the console, if on, and to the installed sinks, counting errors and
// warnings on the way. The Log methods share one LogState: the counters and console switch are
// atomic, while the mutex guards the sink map and its ids. LogCapture installs itself as a sink
// and keeps lines in its own State, behind a second mutex.
struct LogState {
  std::mutex mutex;
  std::map<int, LogSinkFn> sinks;
  int nextId = 1;
  std::atomic<bool> console{true};
  std::atomic<int> errors{0};
  std::atomic<int> warnings{0};
  std::shared_ptr<spdlog::logger> logger;

  LogState() {
    logger = spdlog::stderr_color_mt("lanetown");
    logger->set_pattern("[%l] %v");
  }
};

// Built on first use, so logging also works during static initialization.
LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  if (level == LogLevel::Error) s.errors++;
  if (level == LogLevel::Warning) s.warnings++;
  if (s.console) {
    switch (level) {
      case LogLevel::Info:
        s.logger->info("{}", text);
        break;
      case LogLevel::Warning:
        s.logger->warn("{}", text);
        break;
      case LogLevel::Error:
        s.logger->error("{}", text);
        break;
    }
  }
  // The lock stays held while sinks run, so a sink must not call back into Log. In return,
  // RemoveSink waits for a running call to end. Sinks run in id order, which is the order they
  // were added.
  std::lock_guard lock(s.mutex);
  if (s.sinks.empty()) return;
  LogLine line{level, std::string(text)};
  for (auto& [id, sink] : s.sinks) sink(line);
}

int Log::AddSink(LogSinkFn sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

void Log::SetConsole(bool on) {
  State().console = on;
}
int Log::ErrorCount() {
  return State().errors;
}
int Log::WarningCount() {
  return State().warnings;
}
void Log::ResetCounts() {
  State().errors = 0;
  State().warnings = 0;
}

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<LogLine> lines;
};

LogCapture::LogCapture() : state_(new State) {
  // Captures the State pointer itself, so the sink needs nothing else from the LogCapture.
  id_ = Log::AddSink([s = state_](const LogLine& line) {
    std::lock_guard lock(s->mutex);
    s->lines.push_back(line);
  });
}

LogCapture::~LogCapture() {
  // Must come before the delete: once it returns, no Write can still reach state_.
  Log::RemoveSink(id_);
  delete state_;
}

std::vector<LogLine> LogCapture::Lines() const {
  // Returns a copy made under the lock, so the caller can walk it while other threads log.
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
  std::lock_guard lock(state_->mutex);
  for (const auto& l : state_->lines)
    if (l.level == level && l.text == text) return true;
  return false;
}

bool LogCapture::ContainsSubstring(std::string_view text) const {
  std::lock_guard lock(state_->mutex);
  for (const auto& l : state_->lines)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(state_->mutex);
  int n = 0;
  for (const auto& l : state_->lines) n += l.level == level ? 1 : 0;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(state_->mutex);
  state_->lines.clear();
}

}  // namespace lt
