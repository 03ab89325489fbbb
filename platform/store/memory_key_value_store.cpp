// The in-memory key-value store: a hash map, also the read side of the SQLite store.
#include "platform/store/key_value_store.h"

namespace lt {

int MemoryKeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

bool MemoryKeyValueStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void MemoryKeyValueStore::SetInt(std::string_view key, int value) {
  Assign(key, value);
}

void MemoryKeyValueStore::DeleteKey(std::string_view key) {
  Erase(key);
}

void MemoryKeyValueStore::DeleteAll() {
  values_.clear();
}

std::map<std::string, int> MemoryKeyValueStore::Snapshot() const {
  return std::map<std::string, int>(values_.begin(), values_.end());
}

bool MemoryKeyValueStore::Assign(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
    return true;
  }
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
