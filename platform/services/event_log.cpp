// The events file: line building, the once-a-second write, rotation and giving way on a full disk.
#include "platform/services/event_log.h"

#include "platform/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace lt {
namespace {

class RealDisk final : public EventLogDisk {
 public:
  bool Append(const std::filesystem::path& file, std::string_view text, std::string& reason) override {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      reason = ec.message();
      return false;
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
      reason = std::strerror(errno);
      return false;
    }
    struct stat before {};
    const bool known = ::fstat(fd, &before) == 0;
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        reason = n < 0 ? std::strerror(errno) : "nothing was written";
        // Give the bytes back: a half line helps no reader, and the space belongs to the store.
        if (known) (void)!::ftruncate(fd, before.st_size);
        ::close(fd);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
      reason = std::strerror(errno);
      return false;
    }
    return true;
  }

  std::optional<std::uintmax_t> FreeBytes(const std::filesystem::path& folder) override {
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(folder.empty() ? "." : folder, ec);
    if (ec) return std::nullopt;
    return space.available;
  }

  std::uintmax_t Size(const std::filesystem::path& file) override {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
  }

  void Move(const std::filesystem::path& from, const std::filesystem::path& to) override {
    std::error_code ec;
    if (std::filesystem::exists(from, ec))
      std::filesystem::rename(from, to, ec);
    else
      std::filesystem::remove(to, ec);
  }
};

}  // namespace

std::shared_ptr<EventLogDisk> RealEventLogDisk() {
  return std::make_shared<RealDisk>();
}

EventLog::EventLog(std::filesystem::path file, RealClockFn clock, std::shared_ptr<EventLogDisk> disk)
    : file_(std::move(file)), clock_(std::move(clock)), disk_(std::move(disk)), lastWrite_(Now()) {}

EventLog::~EventLog() {
  Flush();
}

std::filesystem::path EventLog::OldFile(int n) const {
  std::filesystem::path old = file_;
  old.replace_filename(file_.stem().string() + "." + std::to_string(n) + file_.extension().string());
  return old;
}

void EventLog::Append(std::string_view service, std::string_view kind, std::string_view name,
                      std::optional<std::int64_t> level, nlohmann::ordered_json params,
                      std::optional<double> at) {
  if (stopped_ || lines_.size() >= kMaxWaitingLines) {
    ++dropped_;
    return;
  }
  nlohmann::ordered_json line;
  line["t"] = at ? *at : Now();
  line["service"] = service;
  line["kind"] = kind;
  line["name"] = name;
  if (level) line["level"] = *level;
  line["params"] = params.is_null() ? nlohmann::ordered_json::object() : std::move(params);
  // Names come from game code and settings; a stray byte must not cost the whole line.
  lines_.push_back(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void EventLog::Update() {
  if (Now() - lastWrite_ >= kFlushIntervalSeconds) Flush();
}

bool EventLog::Flush() {
  lastWrite_ = Now();
  if (lines_.empty()) return !stopped_;
  if (file_.empty() || stopped_) {
    lines_.clear();
    return file_.empty();
  }
  return Write();
}

void EventLog::Stop(const std::string& why) {
  dropped_ += lines_.size();
  lines_.clear();
  stopped_ = true;
  LT_LOG_ERROR("Event log: {}; it stops writing {} for this session so the saved game keeps the disk", why,
               file_.string());
}

void EventLog::Rotate() {
  for (int n = kKeptOldFiles; n > 1; --n) disk_->Move(OldFile(n - 1), OldFile(n));
  disk_->Move(file_, OldFile(1));
}

bool EventLog::Write() {
  text_.clear();
  for (const std::string& line : lines_) {
    text_ += line;
    text_ += '\n';
  }
  if (dropped_ > 0) {
    text_ += nlohmann::ordered_json{{"t", Now()},
                                    {"service", "events"},
                                    {"kind", "dropped"},
                                    {"name", "lines"},
                                    {"params", {{"count", dropped_}}}}
                 .dump();
    text_ += '\n';
  }
  const std::filesystem::path folder =
      file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
  if (const std::optional<std::uintmax_t> free = disk_->FreeBytes(folder);
      free && *free < kMinFreeBytes + text_.size()) {
    Stop("only " + std::to_string(*free) + " bytes are free on the disk");
    return false;
  }
  if (disk_->Size(file_) + text_.size() > kRotateBytes) Rotate();
  std::string reason;
  if (!disk_->Append(file_, text_, reason)) {
    Stop("cannot write: " + reason);
    return false;
  }
  lines_.clear();
  dropped_ = 0;
  return true;
}

}  // namespace lt
