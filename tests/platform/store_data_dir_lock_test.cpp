// The data folder's lock: one holder at a time, the holder's pid for the message, locks of dead
// processes taken over, and a folder where no lock file can be made.
#include "platform/store/data_dir_lock.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace lt {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string here, so a missing lock file shows up as a
// failed comparison.
std::string Text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DataDirLock, OneHolderAtATimeAndTheSecondLearnsItsPid) {
  const fs::path dir = testing_support::FreshTestDir("lock");
  DataDirLock::Result first = DataDirLock::Acquire(dir / "data");
  ASSERT_EQ(first.outcome, DataDirLock::Outcome::Acquired) << first.reason;
  EXPECT_EQ(Text(dir / "data" / DataDirLock::kFileName), std::to_string(::getpid()) + "\n");

  // Both attempts come from this one process, so the lock has to conflict between two acquisitions
  // and not just between two processes. A POSIX record lock, which a process may take again, would
  // fail here.
  const DataDirLock::Result second = DataDirLock::Acquire(dir / "data");
  EXPECT_EQ(second.outcome, DataDirLock::Outcome::HeldByOther);
  EXPECT_EQ(second.holderPid, ::getpid());
  EXPECT_EQ(second.lock, nullptr);
  EXPECT_EQ(
      DataDirInUseMessage(dir / "data", 4242),
      "the data folder " + (dir / "data").string() +
          " is in use by another lanetown (process 4242); only one game can use a saved game at a time. "
          "Close the other game, or choose another folder with --data-dir");

  // The lock lives as long as this pointer, so it must stay set until the second attempt has been
  // checked.
  first.lock.reset();
  EXPECT_EQ(DataDirLock::Acquire(dir / "data").outcome, DataDirLock::Outcome::Acquired)
      << "released with its holder";
}

TEST(DataDirLock, LocksOfDeadProcessesAreTakenOver) {
  const fs::path dir = testing_support::FreshTestDir("lock");
  // A lock file left behind with a pid that no longer runs.
  std::ofstream(dir / DataDirLock::kFileName) << "999999999\n";
  {
    // The inner scope ends this holder before the fork, leaving the lock free for the child.
    const DataDirLock::Result r = DataDirLock::Acquire(dir);
    EXPECT_EQ(r.outcome, DataDirLock::Outcome::Acquired);
  }
  // A holder killed with SIGKILL: the kernel drops its lock.
  int ready[2];
  // The child sends one byte once its attempt is over. Without that wait the parent could ask
  // first and take the lock itself.
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const DataDirLock::Result r = DataDirLock::Acquire(dir);
    const char ok = r.outcome == DataDirLock::Outcome::Acquired ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  const DataDirLock::Result whileAlive = DataDirLock::Acquire(dir);
  EXPECT_EQ(whileAlive.outcome, DataDirLock::Outcome::HeldByOther);
  // The child's pid here shows that the stale 999999999 in the file was replaced.
  EXPECT_EQ(whileAlive.holderPid, child);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // waitpid has returned by now, so the child is gone and its descriptors are closed.
  EXPECT_EQ(DataDirLock::Acquire(dir).outcome, DataDirLock::Outcome::Acquired);
}

TEST(DataDirLock, AReadOnlyFolderWithoutALockFileCannotBeLocked) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const fs::path dir = testing_support::FreshTestDir("lock");
  ::chmod(dir.c_str(), 0555);
  // Mode 0555 lets the folder be listed and entered but not written, so no new file can be made in
  // it.
  const DataDirLock::Result r = DataDirLock::Acquire(dir);
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(r.outcome, DataDirLock::Outcome::Unlockable);
  EXPECT_NE(r.reason.find("cannot create"), std::string::npos) << r.reason;
}

}  // namespace
}  // namespace lt
