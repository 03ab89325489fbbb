// Fuzzes the saved store's loading of rows: the input becomes the rows of a store file (any key
// bytes, values of every SQLite type, also keys that are not text), which the store then opens,
// reads, reports as JSON, writes to and closes.
#include "fuzz/fuzz_support.h"
#include "platform/store/key_value_store.h"

#include <sqlite3.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Takes `n` bytes off the front of the input (fewer at its end).
std::string_view Take(std::string_view& in, std::size_t n) {
  n = std::min(n, in.size());
  std::string_view out = in.substr(0, n);
  in.remove_prefix(n);
  return out;
}

std::uint8_t Byte(std::string_view& in) {
  const std::string_view b = Take(in, 1);
  return b.empty() ? 0 : static_cast<std::uint8_t>(b[0]);
}

void WriteRows(const std::filesystem::path& file, std::string_view in) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  // A loose table, as a hand-made or damaged file may have: any type in either column.
  sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE kv(key, value); BEGIN", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO kv(key, value) VALUES(?1, ?2)", -1, &insert, nullptr);
  for (int rows = 0; !in.empty() && rows < 64; ++rows) {
    const std::uint8_t kinds = Byte(in);
    const std::string_view key = Take(in, Byte(in) % 48);
    if (kinds & 0x10)
      sqlite3_bind_blob(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    else
      sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::int64_t whole = 0;
    double real = 0;
    const std::string_view raw = Take(in, 8);
    std::memcpy(&whole, raw.data(), raw.size());
    std::memcpy(&real, raw.data(), raw.size());
    switch (kinds % 5) {
      case 0:
        sqlite3_bind_int64(insert, 2, whole);
        break;
      case 1:
        sqlite3_bind_double(insert, 2, real);
        break;
      case 2:
        sqlite3_bind_text(insert, 2, raw.data(), static_cast<int>(raw.size()), SQLITE_TRANSIENT);
        break;
      case 3:
        sqlite3_bind_blob(insert, 2, raw.data(), static_cast<int>(raw.size()), SQLITE_TRANSIENT);
        break;
      default:
        sqlite3_bind_null(insert, 2);
        break;
    }
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lt::fuzz::Quiet();
  // Memory-backed when the system has it: every input writes a fresh store file.
  static const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                                ? std::filesystem::path("/dev/shm")
                                                : std::filesystem::temp_directory_path();
  static const std::filesystem::path dir = base / ("lanetown-fuzz-store-" + std::to_string(::getpid()));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path file = dir / "lanetown.db";
  WriteRows(file, lt::fuzz::Text(data, size));
  {
    const std::unique_ptr<lt::SqliteKeyValueStore> store = lt::SqliteKeyValueStore::Open(file);
    nlohmann::json report = nlohmann::json::object();
    for (const auto& [key, value] : store->Snapshot()) report[key] = value;
    (void)report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    const int gold = store->GetInt("Gold", 3);  // any 32-bit value can be saved
    store->SetInt("Gold", gold < 2147483647 ? gold + 1 : 0);
    store->Flush();
  }
  return 0;
}
