// The events file: line building, the once-a-second write and failure reporting.
#include "platform/services/event_log.h"

#include "platform/log.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace lt {

// Turns each reported event into one line of JSON held in memory, then appends the held lines to a
// file in batches. Append only queues; Update, called regularly, triggers Flush once the interval
// has passed, and Flush hands over to Write. Lines leave the queue only after a successful write,
// so a failed batch is tried again later.
EventLog::EventLog(std::filesystem::path file, RealClockFn clock)
    : file_(std::move(file)), clock_(std::move(clock)), lastWrite_(Now()) {}

EventLog::~EventLog() {
  Flush();
}

void EventLog::Append(std::string_view service, std::string_view kind, std::string_view name,
                      std::optional<std::int64_t> level, nlohmann::ordered_json params,
                      std::optional<double> at) {
  // When the queue is full the newest event is dropped and counted, which bounds memory while
  // writes keep failing.
  if (lines_.size() >= kMaxKeptLines) {
    ++lost_;
    return;
  }
  nlohmann::ordered_json line;
  line["t"] = at ? *at : Now();
  line["service"] = service;
  line["kind"] = kind;
  line["name"] = name;
  if (level) line["level"] = *level;
  // Null params become {}, so a reader finds an object on every line.
  line["params"] = params.is_null() ? nlohmann::ordered_json::object() : std::move(params);
  // Names come from game code and settings; a stray byte must not cost the whole line.
  lines_.push_back(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void EventLog::Update() {
  if (Now() - lastWrite_ >= kFlushIntervalSeconds) Flush();
}

bool EventLog::Flush() {
  // Stamped before the attempt, so a failure also waits a full interval: one at 5.0 s is retried
  // by Update from 6.0 s on.
  lastWrite_ = Now();
  if (lines_.empty() && lost_ == 0) return true;
  if (file_.empty()) {
    lines_.clear();
    lost_ = 0;
    return true;
  }
  return Write();
}

bool EventLog::Write() {
  std::string reason;
  if (!out_) {
    std::error_code ec;
    const auto folder = file_.parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) {
      reason = ec.message();
    } else {
      out_.reset(std::fopen(file_.c_str(), "ab"));
      if (!out_) reason = std::strerror(errno);
    }
  }
  if (out_) {
    std::string text;
    for (const std::string& line : lines_) {
      text += line;
      text += '\n';
    }
    // fwrite may only fill the stream's buffer; a full disk can first show at fflush, so both must
    // succeed before the queue is cleared.
    const bool written =
        std::fwrite(text.data(), 1, text.size(), out_.get()) == text.size() && std::fflush(out_.get()) == 0;
    if (written) {
      lines_.clear();
      if (failing_) LT_LOG_INFO("Event log: writing to {} again", file_.string());
      if (lost_ > 0)
        LT_LOG_WARNING("Event log: {} events were lost while {} could not be written", lost_, file_.string());
      failing_ = false;
      lost_ = 0;
      return true;
    }
    reason = std::strerror(errno);
    out_.reset();  // reopen on the next attempt: the file may have been moved or its disk freed
  }
  // Only the first failure in a row is logged; a later success resets the flag.
  if (!failing_) {
    LT_LOG_ERROR("Event log: cannot write {}: {}; events are kept in memory and retried", file_.string(),
                 reason);
    failing_ = true;
  }
  return false;
}

}  // namespace lt
