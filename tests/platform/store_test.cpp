// Tests for the key-value stores: the memory twin, persistence, crash safety and bad files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/store/key_value_store.h"

namespace lt {
namespace {

using Values = std::map<std::string, std::int64_t>;

namespace fs = std::filesystem;

// A fresh folder per test under LANETOWN_TEST_TMP (or the system temp folder), removed after.
class StoreDir : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("LANETOWN_TEST_TMP");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(getpid());
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = (base != nullptr && *base != '\0' ? fs::path(base) : fs::temp_directory_path()) / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "store.db";
    Log::SetConsole(false);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
    Log::SetConsole(true);
  }

  static void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The files in the folder whose names start with `prefix`.
  std::vector<fs::path> FilesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().starts_with(prefix)) out.push_back(entry.path());
    return out;
  }

  fs::path dir_;
  fs::path path_;
};

// --- The memory twin and the SQLite store answer the same script the same way. ---

struct StoreKind {
  const char* name;
  std::function<std::unique_ptr<KeyValueStore>(const fs::path&)> open;
};

void PrintTo(const StoreKind& kind, std::ostream* out) {
  *out << kind.name;
}

class BothStores : public StoreDir, public ::testing::WithParamInterface<StoreKind> {};

TEST_P(BothStores, FollowTheSameScript) {
  auto store = GetParam().open(path_);
  const std::string nulKey("a\0b", 3);
  EXPECT_EQ(store->GetInt("missing"), 0);
  EXPECT_EQ(store->GetInt("missing", -7), -7);
  EXPECT_FALSE(store->HasKey("missing"));

  store->SetInt("coins", 10);
  store->SetInt("coins", 25);
  store->SetInt("", 1);
  store->SetInt("it's \"quoted\"; DROP TABLE kv", INT_MIN);
  store->SetInt(nulKey, INT_MAX);
  store->SetInt("level", 0);
  EXPECT_EQ(store->GetInt("coins", -1), 25);
  EXPECT_EQ(store->GetInt("level", -1), 0) << "a stored zero is not the default";
  EXPECT_TRUE(store->HasKey("level"));
  EXPECT_EQ(store->GetInt("a"), 0) << "a key with a NUL inside is not its prefix";

  store->DeleteKey("level");
  store->DeleteKey("never-set");
  EXPECT_FALSE(store->HasKey("level"));
  EXPECT_EQ(store->GetInt("level", 3), 3);
  Values expected{{"", 1}, {"coins", 25}, {"it's \"quoted\"; DROP TABLE kv", INT_MIN}, {nulKey, INT_MAX}};
  EXPECT_EQ(store->Snapshot(), expected);

  store->DeleteAll();
  EXPECT_TRUE(store->Snapshot().empty());
  EXPECT_EQ(store->GetInt("coins", 5), 5);
  store->SetInt("coins", 2);
  store->Flush();
  EXPECT_EQ(store->Snapshot(), (Values{{"coins", 2}}));
}

INSTANTIATE_TEST_SUITE_P(Stores, BothStores,
                         ::testing::Values(StoreKind{"Memory",
                                                     [](const fs::path&) -> std::unique_ptr<KeyValueStore> {
                                                       return std::make_unique<MemoryKeyValueStore>();
                                                     }},
                                           StoreKind{
                                               "Sqlite",
                                               [](const fs::path& path) -> std::unique_ptr<KeyValueStore> {
                                                 return SqliteKeyValueStore::Open(path);
                                               }}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- Persistence. ---

using SqliteStore = StoreDir;

TEST_F(SqliteStore, KeepsValuesDeletesAndOddKeysAcrossReopen) {
  LogCapture log;
  const std::string nulKey("x\0y", 3);
  {
    auto store = SqliteKeyValueStore::Open(path_);
    EXPECT_TRUE(store->IsPersistent());
    store->SetInt("gone", 1);
    store->SetInt("stays", 2);
    store->SetInt("wiped", 3);
    store->DeleteAll();
    store->SetInt("coins", 120);
    store->SetInt("gone", 4);
    store->SetInt("keys'; --", -5);
    store->SetInt(nulKey, 6);
    store->DeleteKey("gone");
  }
  auto reopened = SqliteKeyValueStore::Open(path_);
  EXPECT_EQ(reopened->Snapshot(), (Values{{"coins", 120}, {"keys'; --", -5}, {nulKey, 6}}));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(SqliteStore, LastOfManySetsWinsAfterReopen) {
  {
    auto store = SqliteKeyValueStore::Open(path_);
    for (int i = 0; i < 20000; ++i) {
      store->SetInt("score", i);
      store->SetInt("key" + std::to_string(i % 7), i);
      if (i % 5000 == 0) store->DeleteKey("score");
    }
  }
  auto reopened = SqliteKeyValueStore::Open(path_);
  EXPECT_EQ(reopened->GetInt("score", -1), 19999);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(reopened->GetInt("key" + std::to_string(k)), 19999 - (19999 - k) % 7);
}

// Rows a hand edit or another version left that are not integers are reported, not read, and stay
// in the file until the game sets those keys itself. Integers are read whole, 64 bits wide.
TEST_F(SqliteStore, RowsThatAreNotIntegersAreReportedAndKept) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(
                db,
                "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;"
                "INSERT INTO kv VALUES('good', 5), ('text', 'abc'), ('big', 1099511627776), ('real', 2.5);",
                nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  LogCapture log;
  {
    auto store = SqliteKeyValueStore::Open(path_);
    EXPECT_EQ(store->Snapshot(), (Values{{"big", 1099511627776}, {"good", 5}}));
    EXPECT_TRUE(log.Contains(
        "Saved store " + path_.string() +
            ": skipped 2 value(s) that are not integers (first key 'real'); they stay in the file",
        LogLevel::Error));
    store->SetInt("text", 3);
  }
  auto reopened = SqliteKeyValueStore::Open(path_);
  EXPECT_EQ(reopened->Snapshot(), (Values{{"big", 1099511627776}, {"good", 5}, {"text", 3}}));
  EXPECT_TRUE(
      log.Contains("Saved store " + path_.string() +
                       ": skipped 1 value(s) that are not integers (first key 'real'); they stay in the file",
                   LogLevel::Error));
}

// Money is saved 64 bits wide: rows written as 32-bit values by earlier versions read back
// unchanged, a 64-bit value survives a reopen, and a 32-bit read of a 64-bit value is refused
// with an error naming the key rather than cut to 32 bits.
TEST_F(SqliteStore, SixtyFourBitValuesRoundTripAndOldRowsReadUnchanged) {
  constexpr std::int64_t kBig = (std::int64_t{1} << 31) + 5;  // just past the 32-bit range
  {
    auto store = SqliteKeyValueStore::Open(path_);
    store->SetInt("old", INT_MAX);
    store->SetInt64("Gold", kBig);
    store->SetInt64("top", std::numeric_limits<std::int64_t>::max());
    store->SetInt64("bottom", std::numeric_limits<std::int64_t>::min());
  }
  LogCapture log;
  auto store = SqliteKeyValueStore::Open(path_);
  EXPECT_EQ(store->GetInt64("old"), INT_MAX);
  EXPECT_EQ(store->GetInt("old"), INT_MAX);
  EXPECT_EQ(store->GetInt64("Gold"), kBig);
  EXPECT_EQ(store->GetInt64("top"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(store->GetInt64("bottom"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(store->GetInt("Gold", 3), 3);
  EXPECT_TRUE(log.Contains(
      "Saved value 'Gold' is 2147483653, outside the 32-bit range of this key; read as 3", LogLevel::Error));
}

TEST_F(SqliteStore, FlushCommitsWhileTheStoreStaysOpen) {
  auto store = SqliteKeyValueStore::Open(path_);
  store->SetInt("a", 1);
  store->SetInt("b", 2);
  store->Flush();
  // A second connection sees only what is committed.
  auto reader = SqliteKeyValueStore::Open(path_);
  EXPECT_EQ(reader->Snapshot(), (Values{{"a", 1}, {"b", 2}}));
}

// A process killed in the middle of a stream of sets leaves a readable store holding exactly the
// state after some prefix of the sets: set i writes value i to key "k<i % kKeys>".
TEST_F(SqliteStore, ProcessKilledWhileSettingLeavesAPrefixOfTheSets) {
  constexpr int kKeys = 500;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    auto store = SqliteKeyValueStore::Open(path_);
    if (!store->IsPersistent()) _exit(2);
    store->SetInt("k0", 0);
    store->Flush();
    if (write(ready[1], "r", 1) != 1) _exit(3);
    // Bounded so a slow writer cannot let the queue eat the machine before the kill.
    for (int i = 1; i < 20'000'000; ++i) store->SetInt("k" + std::to_string(i % kKeys), i);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  bool started = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  if (started) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(started) << "the child could not open the store";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  LogCapture log;
  auto store = SqliteKeyValueStore::Open(path_);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_TRUE(store->IsPersistent());
  auto values = store->Snapshot();
  std::int64_t last = 0;
  for (const auto& [key, value] : values) last = std::max(last, value);
  RecordProperty("sets_committed", last + 1);
  EXPECT_GE(last, kKeys) << "commits must keep coming while sets arrive, not only at Flush";
  Values expected;
  for (int k = 0; k < kKeys && k <= last; ++k) expected["k" + std::to_string(k)] = last - (last - k) % kKeys;
  EXPECT_EQ(values, expected);
}

// --- Files that are not a readable store are moved aside, never overwritten. ---

struct BadFile {
  const char* name;
  std::function<std::string(const fs::path& dir)> bytes;  // the damaged file's content
  const char* reason;                                     // in the log line; empty: any
};

void PrintTo(const BadFile& file, std::ostream* out) {
  *out << file.name;
}

std::string GoodStoreBytes(const fs::path& dir) {
  fs::path source = dir / "source.db";
  {
    auto store = SqliteKeyValueStore::Open(source);
    for (int i = 0; i < 3000; ++i) store->SetInt("key-number-" + std::to_string(i), i);
  }
  std::ifstream in(source, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorruptStore : public StoreDir, public ::testing::WithParamInterface<BadFile> {};

TEST_P(CorruptStore, IsMovedAsideAndAFreshStoreStarts) {
  const std::string bytes = GetParam().bytes(dir_);
  WriteFile(path_, bytes);
  WriteFile(dir_ / "store.db-wal", "stale log of the damaged file");
  LogCapture log;
  {
    auto store = SqliteKeyValueStore::Open(path_);
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_TRUE(store->Snapshot().empty());
    store->SetInt("fresh", 9);
  }
  auto moved = FilesStartingWith("store.db.corrupt-");
  ASSERT_FALSE(moved.empty());
  std::sort(moved.begin(), moved.end());  // the file itself first, then its "-shm" and "-wal"
  EXPECT_EQ(ReadFile(moved[0]), bytes);
  EXPECT_EQ(ReadFile(moved[0].string() + "-wal"), "stale log of the damaged file")
      << "the WAL moves with its file, unreplayed and undeleted";
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  std::string tail = "); moved it to " + moved[0].string() + " and started a fresh store";
  if (*GetParam().reason != '\0') {
    EXPECT_TRUE(log.Contains("Saved store " + path_.string() + " is unreadable (" + GetParam().reason + tail,
                             LogLevel::Error));
  } else {
    EXPECT_TRUE(
        log.ContainsSubstring("Saved store " + path_.string() + " is unreadable (integrity check failed: "));
    EXPECT_TRUE(log.ContainsSubstring(tail));
  }
  auto reopened = SqliteKeyValueStore::Open(path_);
  EXPECT_EQ(reopened->Snapshot(), (Values{{"fresh", 9}}));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, CorruptStore,
    ::testing::Values(
        BadFile{"Garbage", [](const fs::path&) { return std::string(5000, '\x5a') + "not a database"; },
                "file is not a database"},
        BadFile{"HeaderOnly", [](const fs::path& dir) { return GoodStoreBytes(dir).substr(0, 16); },
                "file is not a database"},
        BadFile{"Truncated", [](const fs::path& dir) { return GoodStoreBytes(dir).substr(0, 3 * 4096); },
                "database disk image is malformed"},
        BadFile{"DamagedPage",
                [](const fs::path& dir) {
                  std::string bytes = GoodStoreBytes(dir);
                  bytes.replace(6 * 4096 + 8, 600, 600, '\xff');
                  return bytes;
                },
                ""}),
    [](const auto& p) { return std::string(p.param.name); });

// --- A folder that cannot be written: the game runs on memory and says so once. ---

TEST_F(SqliteStore, UnwritableFolderKeepsValuesInMemoryAndReportsOnce) {
  // Root ignores permission bits, so the root-proof case puts the store under a regular file.
  fs::path blocker = dir_ / "plain-file";
  WriteFile(blocker, "x");
  fs::create_directories(dir_ / "folder.db");
  std::vector<std::pair<fs::path, std::string>> cases{
      {blocker / "data" / "store.db",
       "cannot create folder " + (blocker / "data").string() + ": Not a directory"},
      {dir_ / "folder.db", "unable to open database file"}};
  if (geteuid() != 0) {
    fs::path locked = dir_ / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    cases.emplace_back(locked / "store.db", "unable to open database file");
  }
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path.string());
    LogCapture log;
    auto store = SqliteKeyValueStore::Open(path);
    EXPECT_FALSE(store->IsPersistent());
    for (int i = 0; i < 100; ++i) store->SetInt("coins", i);
    store->DeleteKey("nothing");
    store->Flush();
    EXPECT_EQ(store->GetInt("coins"), 99);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("Saved store " + path.string() + " cannot be opened (" + reason +
                                 "); the game keeps its values in memory only this session",
                             LogLevel::Error));
  }
}

// A disk that fills up after open: commits fail, the failure is reported once, the values stay
// readable, and once space returns the retry saves every change made meanwhile. Runs in a child
// because the file size limit standing in for the full disk applies to the whole process.
TEST_F(SqliteStore, FullDiskIsReportedOnceAndRecovered) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    LogCapture log;
    auto store = SqliteKeyValueStore::Open(path_);
    store->SetInt("before", 1);
    store->Flush();
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string padding(200, 'p');
    for (int i = 0; i < 2000; ++i) store->SetInt(padding + std::to_string(i), i);
    store->Flush();
    store->SetInt("during", 2);
    store->Flush();
    int code = 0;
    if (store->GetInt("during") != 2 || store->GetInt(padding + "1999") != 1999) code |= 1;
    if (log.Count(LogLevel::Error) != 1) code |= 2;
    if (!log.ContainsSubstring("Saved store " + path_.string() + " could not be written (")) code |= 4;
    setrlimit(RLIMIT_FSIZE, &limit);
    store->Flush();
    if (!log.Contains("Saved store " + path_.string() + " is being written again", LogLevel::Info)) code |= 8;
    store.reset();
    auto reopened = SqliteKeyValueStore::Open(path_);
    if (reopened->Snapshot().size() != 2002) code |= 16;
    _exit(code);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 1 values, 2 error count, 4 error text, 8 recovery, 16 reopen";
}

}  // namespace
}  // namespace lt
