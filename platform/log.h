// The engine log: three levels, fixed English texts, and a sink that tests can read back.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// Receives every line written while it is installed. Called on the thread that logs.
using LogSinkFn = std::function<void(const LogLine&)>;

class Log {
 public:
  static void Write(LogLevel level, std::string_view text);  // thread-safe
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }

  // Extra sinks besides the console; returns an id for RemoveSink.
  static int AddSink(LogSinkFn sink);
  static void RemoveSink(int id);

  // Console output on or off (tests and benchmarks keep it quiet); errors still count.
  static void SetConsole(bool on);
  static int ErrorCount();  // error lines since start (or the last ResetCounts)
  static int WarningCount();
  static void ResetCounts();
};

// Collects every line while alive; the usual way a test reads the log.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] std::vector<LogLine> Lines() const;
  [[nodiscard]] bool Contains(std::string_view text, LogLevel level) const;  // exact line match
  [[nodiscard]] bool ContainsSubstring(std::string_view text) const;
  [[nodiscard]] int Count(LogLevel level) const;
  void Clear();

 private:
  struct State;
  State* state_;
  int id_;
};

}  // namespace lt

#define LT_LOG_INFO(...) ::lt::Log::Info(::fmt::format(__VA_ARGS__))
#define LT_LOG_WARNING(...) ::lt::Log::Warning(::fmt::format(__VA_ARGS__))
#define LT_LOG_ERROR(...) ::lt::Log::Error(::fmt::format(__VA_ARGS__))
