// The in-memory key-value store: a hash map, also the read side of the SQLite store.
#include "platform/store/key_value_store.h"

#include "platform/log.h"

#include <limits>

namespace lt {

// Builds range-checked 32-bit reads on the 64-bit lookup each store supplies, and implements the
// hash-map store. Sets and deletes run through Assign and Erase, whose result tells whether the
// map changed; SqliteKeyValueStore relies on Assign's to avoid queuing a value that is already
// held. Nothing here locks, so calls must stay on one thread.
int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  if (!HasKey(key)) return defaultValue;
  const std::int64_t value = GetInt64(key, defaultValue);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    LT_LOG_ERROR("Saved value '{}' is {}, outside the 32-bit range of this key; read as {}", key, value,
                 defaultValue);
    return defaultValue;
  }
  return static_cast<int>(value);
}

std::int64_t MemoryKeyValueStore::GetInt64(std::string_view key, std::int64_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

bool MemoryKeyValueStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void MemoryKeyValueStore::SetInt64(std::string_view key, std::int64_t value) {
  Assign(key, value);
}

void MemoryKeyValueStore::DeleteKey(std::string_view key) {
  Erase(key);
}

void MemoryKeyValueStore::DeleteAll() {
  values_.clear();
}

std::map<std::string, std::int64_t> MemoryKeyValueStore::Snapshot() const {
  // The ordered map does the sorting, and the result is a copy that later sets do not alter.
  return std::map<std::string, std::int64_t>(values_.begin(), values_.end());
}

bool MemoryKeyValueStore::Assign(std::string_view key, std::int64_t value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
    return true;
  }
  // Storing 5 over 5 returns false, but a new key returns true even with value 0, because HasKey
  // changes.
  if (it->second == value) return false;
  it->second = value;
  return true;
}

bool MemoryKeyValueStore::Erase(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

}  // namespace lt
