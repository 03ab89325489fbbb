// Saved game state as integers by string key (64-bit values, with 32-bit reads and writes for the
// keys that hold counts and flags): the interface, an in-memory store and SQLite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lt {

// Saved integers by key. Every value is held as a 64-bit integer (SQLite's integer), so a value
// written by SetInt reads back unchanged through GetInt64 and one written by SetInt64 through
// GetInt while it fits 32 bits. Reads, sets and deletes come from the main thread only.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  // The value stored under `key`, or `defaultValue` when the key is absent. A value outside the
  // 32-bit range (a 64-bit value under a key read as 32-bit) is reported in the log as an error
  // and read as `defaultValue`.
  [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
  // The value stored under `key`, or `defaultValue` when the key is absent.
  [[nodiscard]] virtual std::int64_t GetInt64(std::string_view key, std::int64_t defaultValue = 0) const = 0;
  [[nodiscard]] virtual bool HasKey(std::string_view key) const = 0;
  // Visible to reads at once; saved in the background by stores that persist.
  void SetInt(std::string_view key, int value) { SetInt64(key, value); }
  virtual void SetInt64(std::string_view key, std::int64_t value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;  // no-op when absent
  virtual void DeleteAll() = 0;
  // Blocks (real time) until every earlier set and delete is committed, or has failed and been
  // reported in the log. Call at exit and when the game goes to the background.
  virtual void Flush() = 0;
  // Every key and value, sorted by key (for reports and tests).
  [[nodiscard]] virtual std::map<std::string, std::int64_t> Snapshot() const = 0;
};

// Keeps the values in memory only: the twin of the SQLite store for tests, and the values the
// SQLite store reads from.
class MemoryKeyValueStore final : public KeyValueStore {
 public:
  MemoryKeyValueStore() = default;

  [[nodiscard]] std::int64_t GetInt64(std::string_view key, std::int64_t defaultValue = 0) const override;
  [[nodiscard]] bool HasKey(std::string_view key) const override;
  void SetInt64(std::string_view key, std::int64_t value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Flush() override {}
  [[nodiscard]] std::map<std::string, std::int64_t> Snapshot() const override;

  // SetInt64 that reports whether anything changed; false when the key already held `value`.
  bool Assign(std::string_view key, std::int64_t value);
  // DeleteKey that reports whether the key was there.
  bool Erase(std::string_view key);
  [[nodiscard]] std::size_t Size() const { return values_.size(); }

 private:
  // Transparent so lookups by string_view allocate nothing.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, std::int64_t, KeyHash, std::equal_to<>> values_;
};

// Values in memory (loaded once at open) with every change committed in order by one background
// writer thread to an SQLite file in WAL mode, so a set costs the caller a queue push and a killed
// process loses at most its last ~50 ms of sets. A corrupt file is moved aside and a fresh store
// started; a folder that cannot be written leaves the store running on memory alone. Problems are
// reported once each in the log as errors.
class SqliteKeyValueStore final : public KeyValueStore {
 public:
  // Opens (or creates) the store file at `path`, creating its folder if needed. Never throws and
  // never crashes on a bad file: it always returns a usable store.
  [[nodiscard]] static std::unique_ptr<SqliteKeyValueStore> Open(const std::filesystem::path& path);

  ~SqliteKeyValueStore() override;  // flushes every queued change, then closes the file
  SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
  SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

  [[nodiscard]] std::int64_t GetInt64(std::string_view key, std::int64_t defaultValue = 0) const override;
  [[nodiscard]] bool HasKey(std::string_view key) const override;
  void SetInt64(std::string_view key, std::int64_t value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Flush() override;
  [[nodiscard]] std::map<std::string, std::int64_t> Snapshot() const override;

  // False when the file could not be opened and changes live in memory only this session.
  [[nodiscard]] bool IsPersistent() const;
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  class Writer;  // the background thread and its SQLite connection

  explicit SqliteKeyValueStore(std::filesystem::path path);

  std::filesystem::path path_;
  MemoryKeyValueStore values_;
  std::unique_ptr<Writer> writer_;  // null when running on memory alone
};

}  // namespace lt
