// The store's value reader. Inputs that start with SQLite's header are a whole save file,
// opened by the store as a start-up would (checked, moved aside when damaged, protected values
// wiped) and read. Any other input is a list of rows of any type tag and storage written behind
// the store's back, each read through every typed getter. The raw record reader that finds
// protected values in damaged files runs on every input.
#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/store/KeyValueStore.h"
#include "engine/store/prefsRecords.h"
#include "support/FuzzSupport.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t left;
  uint8_t byte() {
    if (!left) return 0;
    --left;
    return *p++;
  }
  std::string take(size_t n) {
    n = std::min(n, left);
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    return s;
  }
};

void readAll(fh::KeyValueStore& store, const std::string& key) {
  (void)store.kindOf(key);
  (void)store.hasKey(key);
  (void)store.getInt(key, 7);
  (void)store.getFloat(key, 7.0f);
  (void)store.getString(key, "seven");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fh::fuzz::engine();
  std::string bytes(fh::fuzz::text(data, size));
  {
    std::string copy = bytes;
    (void)fh::wipeTextRecords(copy, "password");
  }

  if (bytes.rfind("SQLite format 3", 0) == 0) {
    const auto dir = fh::fuzz::scratchDir("file");
    std::ofstream(dir / fh::KeyValueStore::kFileName, std::ios::binary) << bytes;
    fh::KeyValueStore store(dir);
    for (const char* key : {"userExp", "name", "password", "heroPoint1", "MusicVolume"}) readAll(store, key);
    store.setInt("userExp", 1);
    return 0;
  }

  static const auto dir = fh::fuzz::scratchDir("rows");
  static fh::KeyValueStore store(dir);
  static sqlite3* raw = [] {
    sqlite3* db = nullptr;
    sqlite3_open((dir / fh::KeyValueStore::kFileName).c_str(), &db);
    return db;
  }();
  sqlite3_exec(raw, "BEGIN; DELETE FROM prefs", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(raw, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
  static const char* tags[] = {"int", "real", "text"};
  Reader in{data, size};
  std::vector<std::string> keys;
  while (in.left && keys.size() < 8) {
    const std::string key = in.take(in.byte() % 12);
    const uint8_t tag = in.byte();
    const uint8_t storage = in.byte();
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, tags[tag % 3], -1, SQLITE_STATIC);
    switch (storage % 5) {
      case 0: {
        int64_t v = 0;
        const std::string b = in.take(8);
        std::memcpy(&v, b.data(), b.size());
        sqlite3_bind_int64(insert, 3, v);
        break;
      }
      case 1: {
        double v = 0;
        const std::string b = in.take(8);
        std::memcpy(&v, b.data(), b.size());
        sqlite3_bind_double(insert, 3, v);
        break;
      }
      case 2: {
        const std::string t = in.take(in.byte() % 40);
        sqlite3_bind_text(insert, 3, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
      }
      case 3: {
        const std::string b = in.take(in.byte() % 40);
        sqlite3_bind_blob(insert, 3, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
      }
      default: sqlite3_bind_null(insert, 3); break;
    }
    sqlite3_step(insert);
    sqlite3_reset(insert);
    keys.push_back(key);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
  for (const std::string& key : keys) readAll(store, key);
  return 0;
}
