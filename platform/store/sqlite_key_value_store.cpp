// The SQLite key-value store: values in memory, changes committed in order by one writer thread.
#include <sqlite3.h>

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/store/key_value_store.h"

namespace lt {
namespace {

using Clock = std::chrono::steady_clock;

// Commits start at most this often, so a burst of sets shares one transaction while a killed
// process still loses no more than about this long of sets (plus one commit's duration).
constexpr auto kCommitInterval = std::chrono::milliseconds(20);
// After a failed commit (disk full, file gone read-only) the writer tries again this often.
constexpr auto kRetryInterval = std::chrono::seconds(2);
// How long a statement waits for another process holding the file's write lock.
constexpr int kBusyTimeoutMs = 2000;

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Why an open failed. `corrupt` marks a file that is there but is not a readable database, which
// is moved aside; any other failure (no permission, no folder, disk error) leaves the file alone.
struct OpenError {
  std::string reason;
  bool corrupt = false;
};

bool IsCorruptCode(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

OpenError ErrorFrom(sqlite3* db, int code) {
  std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return {std::move(reason), IsCorruptCode(code)};
}

// The statements the writer runs, prepared once at open; keys and values are bound parameters.
struct Statements {
  Statement begin, commit, rollback, upsert, erase, eraseAll;
};

struct Connection {
  Db db;
  Statements statements;
};

std::optional<OpenError> Prepare(sqlite3* db, const char* sql, Statement& out) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out.reset(raw);
  if (rc != SQLITE_OK) return ErrorFrom(db, rc);
  return std::nullopt;
}

// Runs a statement that returns no rows we need (pragmas, schema, transaction control).
std::optional<OpenError> Run(sqlite3* db, const char* sql) {
  Statement statement;
  if (auto error = Prepare(db, sql, statement)) return error;
  int rc;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return ErrorFrom(db, rc);
  return std::nullopt;
}

// The first column of the first `maxRows` rows as text (pragmas such as quick_check and
// journal_mode); later rows are stepped through but not kept.
std::optional<OpenError> QueryRows(sqlite3* db, const char* sql, std::vector<std::string>& rows,
                                   std::size_t maxRows) {
  Statement statement;
  if (auto error = Prepare(db, sql, statement)) return error;
  int rc;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    if (rows.size() >= maxRows) continue;
    const unsigned char* text = sqlite3_column_text(statement.get(), 0);
    rows.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
  }
  if (rc != SQLITE_DONE) return ErrorFrom(db, rc);
  return std::nullopt;
}

std::optional<OpenError> QueryText(sqlite3* db, const char* sql, std::string& out) {
  std::vector<std::string> rows;
  if (auto error = QueryRows(db, sql, rows, 1)) return error;
  out = rows.empty() ? std::string() : rows.front();
  return std::nullopt;
}

// quick_check reports "ok" or a list of problems; the first real problem names the damage.
std::optional<OpenError> QuickCheck(sqlite3* db) {
  std::vector<std::string> rows;
  if (auto error = QueryRows(db, "PRAGMA quick_check", rows, 3)) return error;
  if (rows.size() == 1 && rows.front() == "ok") return std::nullopt;
  std::string problem = "no result";
  for (const std::string& row : rows) {
    problem = row;
    if (!row.starts_with("***")) break;  // "*** in database main ***" only says where
  }
  return OpenError{"integrity check failed: " + problem, true};
}

// Reads every saved value into `values`. Rows whose value is not an integer (written by hand or by
// a future version) are reported and left in the file untouched.
std::optional<OpenError> LoadValues(sqlite3* db, const std::filesystem::path& path,
                                    MemoryKeyValueStore& values) {
  std::string tableCount;
  if (auto error = QueryText(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kv'",
                             tableCount))
    return error;
  if (tableCount == "0") return std::nullopt;

  Statement select;
  if (auto error = Prepare(db, "SELECT key, value FROM kv", select)) return error;
  int skipped = 0;
  std::string firstSkipped;
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    std::string_view key(keyText != nullptr ? keyText : "",
                         static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0)));
    sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
    if (sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER) {
      if (skipped++ == 0) firstSkipped = key;
      continue;
    }
    values.SetInt64(key, static_cast<std::int64_t>(value));
  }
  if (rc != SQLITE_DONE) return ErrorFrom(db, rc);
  if (skipped > 0)
    LT_LOG_ERROR(
        "Saved store {}: skipped {} value(s) that are not integers (first key '{}'); they stay "
        "in the file",
        path.string(), skipped, firstSkipped);
  return std::nullopt;
}

// Opens the file, checks it, loads its values and prepares the writer's statements. On failure
// `values` may already hold what could be read, which the caller keeps.
std::optional<OpenError> OpenConnection(const std::filesystem::path& path, MemoryKeyValueStore& values,
                                        Connection& out) {
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return OpenError{"cannot create folder " + path.parent_path().string() + ": " + ec.message()};
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) return ErrorFrom(db.get(), rc);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // Until the file is known to be sound, closing must not checkpoint a leftover WAL into it or
  // delete that WAL: a damaged store is moved aside exactly as it was found.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // SQLite reads lazily, so a file of garbage only shows itself at the first query.
  if (auto error = QuickCheck(db.get())) return error;
  if (auto error = LoadValues(db.get(), path, values)) return error;
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  std::string mode;
  if (auto error = QueryText(db.get(), "PRAGMA journal_mode = WAL", mode)) return error;
  if (mode != "wal")
    LT_LOG_WARNING("Saved store {} runs in journal mode '{}' instead of WAL; sets are still saved in order",
                   path.string(), mode);
  // Automatic checkpoints run inside commits, so they too happen on the writer thread only.
  // NORMAL in WAL mode syncs only at checkpoints: a power cut may drop the last commits but
  // never tears the file, which is the trade the game wants for cheap commits.
  if (auto error = Run(db.get(), "PRAGMA synchronous = NORMAL")) return error;
  if (auto error =
          Run(db.get(),
              "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID"))
    return error;
  // Taking the write lock once now reports a read-only file at open instead of at the first set.
  if (auto error = Run(db.get(), "BEGIN IMMEDIATE")) return error;
  if (auto error = Run(db.get(), "COMMIT")) return error;

  Statements& s = out.statements;
  for (auto [sql, statement] :
       {std::pair{"BEGIN IMMEDIATE", &s.begin}, std::pair{"COMMIT", &s.commit},
        std::pair{"ROLLBACK", &s.rollback},
        std::pair{"INSERT INTO kv(key, value) VALUES(?1, ?2) "
                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                  &s.upsert},
        std::pair{"DELETE FROM kv WHERE key = ?1", &s.erase}, std::pair{"DELETE FROM kv", &s.eraseAll}}) {
    if (auto error = Prepare(db.get(), sql, *statement)) return error;
  }
  out.db = std::move(db);
  return std::nullopt;
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
  std::filesystem::path out = path;
  out += suffix;
  return out;
}

// Renames the corrupt file (and the WAL files SQLite keeps beside it, which must not be replayed
// into the fresh store) to `<path>.corrupt-<local time>`. Returns the new path, or empty with
// `reason` set when the file could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& path, std::string& reason) {
  std::error_code ec;
  std::filesystem::path target = WithSuffix(path, ".corrupt-" + Timestamp());
  for (int n = 2;
       std::filesystem::exists(target, ec) || std::filesystem::exists(WithSuffix(target, "-wal"), ec); ++n)
    target = WithSuffix(path, ".corrupt-" + Timestamp() + "-" + std::to_string(n));
  std::filesystem::rename(path, target, ec);
  if (ec) {
    reason = ec.message();
    return {};
  }
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    auto from = WithSuffix(path, companion);
    if (!std::filesystem::exists(from, ec)) continue;
    std::filesystem::rename(from, WithSuffix(target, companion), ec);
    if (ec) {
      reason = "moved it to " + target.string() + " but cannot move " + from.string() + ": " + ec.message();
      return {};
    }
  }
  return target;
}

// One queued change, in the order the game made it.
struct Change {
  enum class Kind : std::uint8_t { Set, Erase, EraseAll };
  Kind kind = Kind::Set;
  std::int64_t value = 0;
  std::string key;
};

// Changes travel from the game thread to the writer in a chain of fixed blocks. The game thread
// fills the last block and publishes each change with one atomic store; the writer reads up to the
// published count and hands finished blocks back for refilling, reusing each key's buffer. So a
// set never allocates in a steady stream and never waits for a lock the writer holds: a writer
// preempted inside a critical section would otherwise stall the frame for a scheduler tick.
constexpr std::size_t kBlockSize = 256;

struct ChangeBlock {
  std::array<Change, kBlockSize> changes;
  std::atomic<std::size_t> published{0};    // changes[0, published) are ready for the writer
  std::atomic<ChangeBlock*> next{nullptr};  // the block filled after this one
  ChangeBlock* nextFree = nullptr;          // link in the list of blocks handed back
};

}  // namespace

// The writer thread. The game thread publishes changes, wakes the writer when it sleeps and
// waits in Flush; the SQLite connection is used by the writer alone once it starts.
class SqliteKeyValueStore::Writer {
 public:
  Writer(std::filesystem::path path, Connection connection)
      : path_(std::move(path)), connection_(std::move(connection)) {
    blocks_.push_back(std::make_unique<ChangeBlock>());
    tail_ = head_ = blocks_.back().get();
    thread_ = std::thread([this] { Run(); });
  }

  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Game thread, for every change: a few stores, and the mutex only to wake a sleeping writer.
  void Push(Change::Kind kind, std::string_view key, std::int64_t value) {
    std::size_t slot = tail_->published.load(std::memory_order_relaxed);  // only this thread stores it
    if (slot == kBlockSize) {
      ChangeBlock* block = TakeFreeBlock();
      tail_->next.store(block, std::memory_order_release);
      tail_ = block;
      slot = 0;
    }
    Change& change = tail_->changes[slot];
    change.kind = kind;
    change.value = value;
    change.key.assign(key);
    tail_->published.store(slot + 1, std::memory_order_release);
    // Pairs with the fence in Run: either the writer sees this change before it sleeps, or this
    // thread sees it asleep and wakes it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (idle_.load(std::memory_order_relaxed) && idle_.exchange(false)) {
      std::lock_guard lock(mutex_);  // free: the writer is in its wait
      wake_.notify_one();
    }
  }

  // Each Flush takes a ticket; the writer serves every ticket it saw before draining, so a
  // served ticket means every change published before it was committed, or the commit failed
  // (and was retried once more for this Flush).
  void Flush() {
    std::unique_lock lock(mutex_);
    std::uint64_t ticket = ++flushRequested_;
    wake_.notify_one();
    done_.wait(lock, [&] { return flushServed_ >= ticket; });
  }

 private:
  // The coalesced changes not yet committed. Committing the net effect of a run of changes in one
  // transaction leaves the file holding exactly the state after some prefix of the changes.
  // Slots stay in the table between commits (one per key ever changed this session), so the
  // writer does not allocate and free a node per change either.
  struct Pending {
    struct Slot {
      std::optional<std::int64_t> value;  // empty: the key is deleted
      bool dirty = false;
    };
    using Entry = std::pair<const std::string, Slot>;

    bool eraseAll = false;
    std::unordered_map<std::string, Slot> slots;
    std::vector<Entry*> dirty;  // element pointers survive rehashing

    void Apply(const Change& change) {
      if (change.kind == Change::Kind::EraseAll) {
        Clear();
        eraseAll = true;
        return;
      }
      auto it = slots.find(change.key);
      if (it == slots.end()) it = slots.emplace(change.key, Slot{}).first;
      Slot& slot = it->second;
      slot.value =
          change.kind == Change::Kind::Set ? std::optional<std::int64_t>(change.value) : std::nullopt;
      if (!slot.dirty) {
        slot.dirty = true;
        dirty.push_back(&*it);
      }
    }
    [[nodiscard]] bool Empty() const { return !eraseAll && dirty.empty(); }
    [[nodiscard]] std::size_t Count() const { return dirty.size() + (eraseAll ? 1 : 0); }
    void Clear() {
      for (Entry* entry : dirty) entry->second.dirty = false;
      dirty.clear();
      eraseAll = false;
    }
  };

  // Game thread: a handed-back block, or a new one when none is free.
  ChangeBlock* TakeFreeBlock() {
    if (localFree_ == nullptr) localFree_ = returned_.exchange(nullptr, std::memory_order_acquire);
    ChangeBlock* block = localFree_;
    if (block != nullptr) {
      localFree_ = block->nextFree;
    } else {
      blocks_.push_back(std::make_unique<ChangeBlock>());
      block = blocks_.back().get();
    }
    block->published.store(0, std::memory_order_relaxed);
    block->next.store(nullptr, std::memory_order_relaxed);
    return block;
  }

  // Writer thread. The game thread takes the whole list at once, so the push below cannot meet
  // a half-popped list.
  void HandBack(ChangeBlock* block) {
    ChangeBlock* top = returned_.load(std::memory_order_relaxed);
    do {
      block->nextFree = top;
    } while (
        !returned_.compare_exchange_weak(top, block, std::memory_order_release, std::memory_order_relaxed));
  }

  // Writer thread: whether a change is published that Drain has not applied yet.
  [[nodiscard]] bool HasWork() const {
    return head_->published.load(std::memory_order_acquire) > consumed_ ||
           (consumed_ == kBlockSize && head_->next.load(std::memory_order_acquire) != nullptr);
  }

  // Writer thread: applies every published change to the pending set, in order.
  void Drain() {
    for (;;) {
      std::size_t published = head_->published.load(std::memory_order_acquire);
      for (; consumed_ < published; ++consumed_) pending_.Apply(head_->changes[consumed_]);
      if (consumed_ < kBlockSize) return;
      ChangeBlock* next = head_->next.load(std::memory_order_acquire);
      if (next == nullptr) return;
      HandBack(head_);
      head_ = next;
      consumed_ = 0;
    }
  }

  void Run() {
    Clock::time_point lastCommit = Clock::now() - kCommitInterval;
    for (;;) {
      std::uint64_t serving;
      bool stopping;
      {
        std::unique_lock lock(mutex_);
        auto urgent = [&] { return stop_ || flushRequested_ > flushServed_; };
        idle_.store(true);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        auto woken = [&] { return !idle_.load() || HasWork() || urgent(); };
        if (pending_.Empty()) {
          wake_.wait(lock, woken);
        } else {
          wake_.wait_until(lock, lastCommit + kRetryInterval, woken);  // then retry the failed commit
        }
        idle_.store(false);
        // Let a burst gather into one transaction. While the disk refuses writes there is no
        // point trying more often than the retry pace.
        auto interval = failing_ ? Clock::duration(kRetryInterval) : Clock::duration(kCommitInterval);
        if (!urgent()) wake_.wait_until(lock, lastCommit + interval, urgent);
        serving = flushRequested_;
        stopping = stop_;
      }
      Drain();
      if (!pending_.Empty()) {
        lastCommit = Clock::now();
        Commit();
      }
      {
        std::lock_guard lock(mutex_);
        flushServed_ = serving;
      }
      done_.notify_all();
      if (stopping) break;
    }
    if (!pending_.Empty())
      LT_LOG_ERROR("Saved store {}: {} changes could not be saved before closing ({})", path_.string(),
                   pending_.Count(), lastError_);
    // Closing here keeps every SQLite call on this thread; the close also checkpoints the WAL.
    connection_.statements = {};
    connection_.db.reset();
  }

  // Commits the pending changes in one transaction. On failure they stay pending for the next
  // attempt and the first failure of a run is logged once.
  void Commit() {
    sqlite3* db = connection_.db.get();
    Statements& s = connection_.statements;
    auto step = [&](sqlite3_stmt* statement) {
      int rc = sqlite3_step(statement);
      bool done = rc == SQLITE_DONE || rc == SQLITE_ROW;
      if (!done) lastError_ = sqlite3_errmsg(db);
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
      return done;
    };
    bool ok = step(s.begin.get());
    if (ok && pending_.eraseAll) ok = step(s.eraseAll.get());
    for (auto it = pending_.dirty.begin(); ok && it != pending_.dirty.end(); ++it) {
      const auto& [key, slot] = **it;
      sqlite3_stmt* statement = slot.value ? s.upsert.get() : s.erase.get();
      sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (slot.value) sqlite3_bind_int64(statement, 2, static_cast<sqlite3_int64>(*slot.value));
      ok = step(statement);
    }
    if (ok) ok = step(s.commit.get());
    if (!ok) {
      if (sqlite3_get_autocommit(db) == 0) {
        sqlite3_step(s.rollback.get());
        sqlite3_reset(s.rollback.get());
      }
      if (!failing_)
        LT_LOG_ERROR(
            "Saved store {} could not be written ({}); the game keeps its values in memory and "
            "retries every {} s",
            path_.string(), lastError_, kRetryInterval.count());
      failing_ = true;
      return;
    }
    pending_.Clear();
    if (failing_) LT_LOG_INFO("Saved store {} is being written again", path_.string());
    failing_ = false;
  }

  const std::filesystem::path path_;

  std::mutex mutex_;
  std::condition_variable wake_;  // a change, a flush or the stop, for a sleeping writer
  std::condition_variable done_;  // a round finished, for Flush
  std::uint64_t flushRequested_ = 0;
  std::uint64_t flushServed_ = 0;
  bool stop_ = false;
  // Set while the writer sleeps for want of changes; its own cache line, as every set reads it.
  alignas(64) std::atomic<bool> idle_{false};
  std::atomic<ChangeBlock*> returned_{nullptr};  // blocks the writer has finished with

  // Game thread only.
  std::vector<std::unique_ptr<ChangeBlock>> blocks_;  // owns every block, so none leaks
  ChangeBlock* tail_ = nullptr;                       // the block being filled
  ChangeBlock* localFree_ = nullptr;                  // handed-back blocks taken for reuse

  // Writer thread only.
  ChangeBlock* head_ = nullptr;  // the oldest block not fully applied
  std::size_t consumed_ = 0;     // changes of head_ already applied
  Connection connection_;
  Pending pending_;
  bool failing_ = false;
  std::string lastError_;

  std::thread thread_;  // last, so it starts after every member it uses exists
};

SqliteKeyValueStore::SqliteKeyValueStore(std::filesystem::path path) : path_(std::move(path)) {}

SqliteKeyValueStore::~SqliteKeyValueStore() = default;

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::Open(const std::filesystem::path& path) {
  std::unique_ptr<SqliteKeyValueStore> store(new SqliteKeyValueStore(path));
  Connection connection;
  std::optional<OpenError> error = OpenConnection(path, store->values_, connection);
  if (error && error->corrupt) {
    store->values_.DeleteAll();
    std::string moveError;
    std::filesystem::path moved = MoveAside(path, moveError);
    if (moved.empty()) {
      LT_LOG_ERROR(
          "Saved store {} is unreadable ({}) and could not be moved aside ({}); the game keeps its "
          "values in memory only this session",
          path.string(), error->reason, moveError);
      return store;
    }
    LT_LOG_ERROR("Saved store {} is unreadable ({}); moved it to {} and started a fresh store", path.string(),
                 error->reason, moved.string());
    connection = {};
    error = OpenConnection(path, store->values_, connection);
  }
  if (error) {
    LT_LOG_ERROR(
        "Saved store {} cannot be opened ({}); the game keeps its values in memory only this session",
        path.string(), error->reason);
    return store;
  }
  try {
    store->writer_ = std::make_unique<Writer>(path, std::move(connection));
  } catch (const std::system_error& e) {
    LT_LOG_ERROR(
        "Saved store {} has no writer thread ({}); the game keeps its values in memory only this session",
        path.string(), e.what());
  }
  return store;
}

bool SqliteKeyValueStore::IsPersistent() const {
  return writer_ != nullptr;
}

std::int64_t SqliteKeyValueStore::GetInt64(std::string_view key, std::int64_t defaultValue) const {
  return values_.GetInt64(key, defaultValue);
}

bool SqliteKeyValueStore::HasKey(std::string_view key) const {
  return values_.HasKey(key);
}

void SqliteKeyValueStore::SetInt64(std::string_view key, std::int64_t value) {
  // An unchanged value needs no commit: what is queued already brings the file to it.
  if (values_.Assign(key, value) && writer_) writer_->Push(Change::Kind::Set, key, value);
}

void SqliteKeyValueStore::DeleteKey(std::string_view key) {
  values_.Erase(key);
  // Queued even when absent in memory: the file may hold a row that was skipped at load.
  if (writer_) writer_->Push(Change::Kind::Erase, key, 0);
}

void SqliteKeyValueStore::DeleteAll() {
  values_.DeleteAll();
  if (writer_) writer_->Push(Change::Kind::EraseAll, {}, 0);
}

void SqliteKeyValueStore::Flush() {
  if (writer_) writer_->Flush();
}

std::map<std::string, std::int64_t> SqliteKeyValueStore::Snapshot() const {
  return values_.Snapshot();
}

}  // namespace lt
