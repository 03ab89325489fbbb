// POSIX file access: a temporary file, fsync and rename give all-or-nothing replacement.
#include "extensions/persistence/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace lt::ext {
namespace {

// Reads and replaces whole files through raw descriptors. A write fills a uniquely named temporary
// beside the target, in two halves with the fault hook between them, then syncs, closes and
// renames it, and finally syncs the folder. TemporaryFile owns the descriptor and the name
// meanwhile, so an exception before the rename cleans up both and leaves the target untouched.
WriteFaultHook g_faultHook;
std::atomic<unsigned> g_tempCounter{0};

std::string ErrnoText(int err) {
  return std::generic_category().message(err);
}

// Closes the descriptor and removes the temporary file unless the write was committed.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Throwing from the constructor skips the destructor, so a file that already had this name is
    // not removed.
    if (fd_ < 0) {
      throw PersistenceError("cannot create " + path_.string() + ": " + ErrnoText(errno));
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) {
      std::error_code ignored;  // best effort: the failure that got us here is already on its way up
      std::filesystem::remove(path_, ignored);
    }
  }

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        throw PersistenceError("cannot write " + path_.string() + ": " + ErrnoText(errno));
      }
      // A write may accept fewer bytes than offered: if 60 of 100 are taken, the loop goes round
      // with the last 40.
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  void SyncAndClose() {
    // Must precede the rename, or a power loss could leave the target's name on incomplete
    // content.
    if (::fsync(fd_) != 0) {
      throw PersistenceError("cannot flush " + path_.string() + ": " + ErrnoText(errno));
    }
    const int fd = fd_;
    // Cleared before the close, so the destructor cannot close the same number again when close
    // reports an error.
    fd_ = -1;
    if (::close(fd) != 0) {
      throw PersistenceError("cannot close " + path_.string() + ": " + ErrnoText(errno));
    }
  }

  void RenameOver(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) {
      throw PersistenceError("cannot replace " + target.string() + ": " + ErrnoText(errno));
    }
    committed_ = true;
  }

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool committed_ = false;
};

void SyncFolder(const std::filesystem::path& folder) {
  // Makes the rename itself durable; a folder that cannot be opened for this only weakens the
  // guarantee against power loss, not against a crash, so it is not an error.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw PersistenceError("cannot open " + path.string() + ": " + ErrnoText(errno));
  std::string content;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first because close may overwrite errno.
      const int err = errno;
      ::close(fd);
      throw PersistenceError("cannot read " + path.string() + ": " + ErrnoText(err));
    }
    content.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return content;
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  if (path.empty()) throw PersistenceError("cannot save to an empty path");
  const std::filesystem::path folder = path.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw PersistenceError("cannot create folder " + folder.string() + ": " + ec.message());
  }
  std::filesystem::path tempPath = path;
  // The process id separates processes and the counter separates writes within one: the first
  // write of "data.json" in process 420 uses "data.json.tmp420-0".
  tempPath += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(g_tempCounter.fetch_add(1));

  TemporaryFile temp(tempPath);
  // Five bytes split into 2 and 3; with a single byte the first half is empty and the hook sees an
  // empty file.
  const size_t half = bytes.size() / 2;
  temp.Write(bytes.substr(0, half));
  if (g_faultHook) g_faultHook(temp.Path());
  temp.Write(bytes.substr(half));
  temp.SyncAndClose();
  temp.RenameOver(path);
  SyncFolder(folder);
}

void SetWriteFaultHook(WriteFaultHook hook) {
  // An empty hook switches the call off again, since the write tests it first.
  g_faultHook = std::move(hook);
}

}  // namespace lt::ext
