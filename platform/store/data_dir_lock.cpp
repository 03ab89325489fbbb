// The data folder's lock file: flock on an open descriptor, the holder's pid as its text.
#include "platform/store/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace lt {
namespace {

long ReadPid(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return pid > 0 ? pid : 0;
}

}  // namespace

DataDirLock::Result DataDirLock::Acquire(const std::filesystem::path& folder) {
  Result result;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path path = folder / kFileName;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  bool writable = fd >= 0;
  // A read-only folder may still hold the lock file of a game that runs there read-only too.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.reason = fmt::format("cannot create {}: {}", path.string(), std::strerror(errno));
    return result;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      result.outcome = Outcome::HeldByOther;
      result.holderPid = ReadPid(fd);
    } else {
      result.reason = fmt::format("cannot lock {}: {}", path.string(), std::strerror(error));
    }
    ::close(fd);
    return result;
  }
  if (writable) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The pid is only for messages: a failed write leaves the lock itself intact.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  }
  result.outcome = Outcome::Acquired;
  result.lock.reset(new DataDirLock(path, fd));
  return result;
}

DataDirLock::~DataDirLock() {
  // The file stays: removing it would race with a game that has just opened it to wait its turn.
  if (fd_ >= 0) ::close(fd_);
}

std::string DataDirInUseMessage(const std::filesystem::path& folder, long holderPid) {
  const std::string holder = holderPid > 0 ? fmt::format("another lanetown (process {})", holderPid)
                                           : std::string("another lanetown");
  return fmt::format(
      "the data folder {} is in use by {}; only one game can use a saved game at a time. Close the other "
      "game, or choose another folder with --data-dir",
      folder.string(), holder);
}

}  // namespace lt
