// One game per data folder: an exclusive lock file holding the holder's process id.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace lt {

// Holds "<folder>/lanetown.lock" locked (flock, exclusive) for its lifetime. The lock belongs to
// the open file, so the kernel drops it when the holder dies in any way: a lock file left by a
// dead process is simply taken over. The file also holds the holder's pid, for the message a
// second game shows. The descriptor is closed on exec, so a program the game starts (a browser
// for the store page) never inherits the lock.
class DataDirLock {
 public:
  enum class Outcome {
    Acquired,     // this process holds the folder
    HeldByOther,  // another live process holds it: touch nothing in the folder
    Unlockable,   // no lock file can be made (say a read-only folder): nothing can be written there
                  // either, so the game goes on without one
  };

  struct Result {
    Outcome outcome = Outcome::Unlockable;
    std::unique_ptr<DataDirLock> lock;  // set when Acquired
    long holderPid = 0;                 // HeldByOther: the pid written by the holder, 0 if unknown
    std::string reason;                 // Unlockable: why
  };

  // Tries once, without waiting. Creates the folder if needed.
  [[nodiscard]] static Result Acquire(const std::filesystem::path& folder);

  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  static constexpr const char* kFileName = "lanetown.lock";

 private:
  DataDirLock(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::filesystem::path path_;
  int fd_ = -1;
};

// The line a second game prints (and shows in its message window).
[[nodiscard]] std::string DataDirInUseMessage(const std::filesystem::path& folder, long holderPid);

}  // namespace lt
