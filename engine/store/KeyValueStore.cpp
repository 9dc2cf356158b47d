#include "engine/store/KeyValueStore.h"

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/store/moveAside.h"

#include <sqlite3.h>

#include <cctype>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

namespace fh {

namespace {

const char* kindName(KeyValueStore::Kind k) {
  switch (k) {
    case KeyValueStore::Kind::Int: return "int";
    case KeyValueStore::Kind::Real: return "real";
    case KeyValueStore::Kind::Text: return "text";
  }
  return "?";
}

std::optional<KeyValueStore::Kind> kindFromTag(const unsigned char* tag) {
  if (!tag) return std::nullopt;
  std::string t(reinterpret_cast<const char*>(tag));
  if (t == "int") return KeyValueStore::Kind::Int;
  if (t == "real") return KeyValueStore::Kind::Real;
  if (t == "text") return KeyValueStore::Kind::Text;
  return std::nullopt;
}

const char* storageName(int sqliteType) {
  switch (sqliteType) {
    case SQLITE_INTEGER: return "integer";
    case SQLITE_FLOAT: return "real";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "blob";
    default: return "null";
  }
}

std::string squeeze(const std::string& s) {
  std::string out;
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Resets a cached statement when the read or write is done, whatever the way out.
struct StmtReset {
  sqlite3_stmt* s;
  ~StmtReset() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

bool isTransient(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM;
}

}  // namespace

struct KeyValueStore::Row {
  std::optional<Kind> kind;  // none: the type tag is unknown
  int storage = SQLITE_NULL;
};

KeyValueStore::~KeyValueStore() { close(); }

void KeyValueStore::finalizeStatements() {
  for (sqlite3_stmt** s : {&selectStmt_, &upsertStmt_, &deleteStmt_, &deleteAllStmt_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
}

void KeyValueStore::close() {
  finalizeStatements();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  persistent_ = false;
}

bool KeyValueStore::open(const std::filesystem::path& dataDir) {
  close();
  dir_ = dataDir;
  file_ = dataDir / kFileName;
  movedAside_.clear();

  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    log().error("KeyValueStore: cannot create the data folder {}: {}; settings are kept in memory for this run",
                dataDir.string(), ec.message());
    return openMemory();
  }
  if (openFile()) return true;
  return openMemory();
}

bool KeyValueStore::openFile() {
  // Two rounds at most: the file as found, then a fresh one after moving an unusable file aside.
  for (int round = 0; round < 2; ++round) {
    std::error_code ec;
    bool existed = std::filesystem::exists(file_, ec);
    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string why;
    bool transient = false;
    if (rc != SQLITE_OK) {
      why = std::string("cannot be opened (") + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)) + ")";
      transient = isTransient(rc);
      if (db_) sqlite3_close_v2(db_);
      db_ = nullptr;
      if (!existed) {
        log().error("KeyValueStore: cannot create {}: {}; settings are kept in memory for this run",
                    file_.string(), why);
        return false;
      }
    } else {
      // Short wait for another process holding the file; a frame must not stall long on it.
      sqlite3_busy_timeout(db_, 200);
      why = checkUsable();
      if (why.empty()) {
        if (createSchemaAndStatements()) {
          persistent_ = true;
          if (sqlite3_db_readonly(db_, "main") == 1)
            log().error("KeyValueStore: {} is read-only; changes of this run will not be saved", file_.string());
          return true;
        }
        why = std::string("cannot be set up (") + sqlite3_errmsg(db_) + ")";
        // Only a damaged file is moved aside; a full disk or a lock leaves a healthy one alone.
        int primary = sqlite3_errcode(db_) & 0xff;
        transient = primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB;
      } else if (why.rfind("busy:", 0) == 0) {
        transient = true;
      }
    }
    if (transient) {
      close();
      log().error("KeyValueStore: {} cannot be used now ({}); leaving it untouched, settings are kept in memory "
                  "for this run", file_.string(), why);
      return false;
    }
    if (round == 1 || !moveAside(why)) return false;
  }
  return false;
}

bool KeyValueStore::openMemory() {
  close();
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
      !createSchemaAndStatements()) {
    log().error("KeyValueStore: cannot even open an in-memory store: {}", db_ ? sqlite3_errmsg(db_) : "no memory");
    close();
    return false;
  }
  persistent_ = false;
  return false;
}

// Returns why the open file cannot serve as the store, or empty when it can. Lock conflicts come
// back prefixed with "busy:" so that a healthy file in use elsewhere is never moved aside.
std::string KeyValueStore::checkUsable() {
  auto failure = [this](int rc, const std::string& what) {
    std::string msg = what + " (" + sqlite3_errmsg(db_) + ")";
    return isTransient(rc) ? "busy: " + msg : msg;
  };

  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &s, nullptr);
  if (rc != SQLITE_OK) return failure(rc, "is not a readable database");
  std::string firstRow;
  int rows = 0;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    if (rows++ == 0) {
      auto t = sqlite3_column_text(s, 0);
      firstRow = t ? reinterpret_cast<const char*>(t) : "";
    }
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return failure(rc, "is not a readable database");
  if (rows != 1 || firstRow != "ok") {
    // The report can run to thousands of lines; its first line says enough.
    std::string first = firstRow.substr(0, firstRow.find('\n')).substr(0, 200);
    return "fails the integrity check (" + first + (rows > 1 || first.size() < firstRow.size() ? " ..." : "") + ")";
  }

  rc = sqlite3_prepare_v2(db_, "SELECT name, type, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", -1, &s,
                          nullptr);
  if (rc != SQLITE_OK) return failure(rc, "has an unreadable schema");
  bool hasPrefs = false, hasOther = false;
  std::string prefsSql;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    auto name = sqlite3_column_text(s, 0);
    auto type = sqlite3_column_text(s, 1);
    auto sql = sqlite3_column_text(s, 2);
    std::string n = name ? reinterpret_cast<const char*>(name) : "";
    std::string t = type ? reinterpret_cast<const char*>(type) : "";
    if (n == "prefs" && t == "table") {
      hasPrefs = true;
      prefsSql = sql ? reinterpret_cast<const char*>(sql) : "";
    } else {
      hasOther = true;
    }
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return failure(rc, "has an unreadable schema");
  if (!hasPrefs) return hasOther ? "holds other tables and no prefs table" : "";

  // key TEXT PRIMARY KEY, type TEXT NOT NULL with the kind check, value without affinity.
  rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(prefs)", -1, &s, nullptr);
  if (rc != SQLITE_OK) return failure(rc, "has an unreadable prefs table");
  struct Col { std::string name, type; int notNull, pk; };
  std::vector<Col> cols;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    auto txt = [s](int i) {
      auto t = sqlite3_column_text(s, i);
      return squeeze(t ? reinterpret_cast<const char*>(t) : "");
    };
    cols.push_back({txt(1), txt(2), sqlite3_column_int(s, 3), sqlite3_column_int(s, 5)});
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return failure(rc, "has an unreadable prefs table");
  bool shapeOk = cols.size() == 3 &&
                 cols[0].name == "key" && cols[0].type == "text" && cols[0].pk == 1 &&
                 cols[1].name == "type" && cols[1].type == "text" && cols[1].notNull == 1 && cols[1].pk == 0 &&
                 cols[2].name == "value" && cols[2].type.empty() && cols[2].pk == 0 &&
                 squeeze(prefsSql).find("check(typein('int','real','text'))") != std::string::npos;
  if (!shapeOk) return "has a prefs table of another shape";
  return "";
}

bool KeyValueStore::createSchemaAndStatements() {
  // WAL: a commit appends to the log instead of rewriting pages. synchronous=NORMAL keeps every
  // committed change across a crash of the game; only a power loss may drop the last commits.
  // secure_delete: a deleted value (a plain password taken over by the credential store) leaves
  // no bytes behind in the file.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "PRAGMA secure_delete=ON;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, "
      "type TEXT NOT NULL CHECK (type IN ('int','real','text')), value);";
  if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return false;

  struct { sqlite3_stmt** stmt; const char* sql; } stmts[] = {
      {&selectStmt_, "SELECT type, value FROM prefs WHERE key = ?1"},
      {&upsertStmt_,
       "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&deleteStmt_, "DELETE FROM prefs WHERE key = ?1"},
      {&deleteAllStmt_, "DELETE FROM prefs"},
  };
  for (auto& st : stmts)
    if (sqlite3_prepare_v3(db_, st.sql, -1, SQLITE_PREPARE_PERSISTENT, st.stmt, nullptr) != SQLITE_OK) {
      finalizeStatements();
      return false;
    }
  return true;
}

bool KeyValueStore::moveAside(const std::string& why) {
  // Keep SQLite from folding a WAL into the bad file while closing it.
  if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  close();
  std::string err;
  auto aside = moveFileAside(file_, {"-wal", "-shm", "-journal"}, err);
  if (aside.empty()) {
    log().error("KeyValueStore: {} {}, and it cannot be moved aside ({}); leaving it untouched, settings are kept "
                "in memory for this run", file_.string(), why, err);
    return false;
  }
  movedAside_ = aside;
  log().error("KeyValueStore: {} {}; moved it to {} and starting with an empty store", file_.string(), why,
              aside.string());
  return true;
}

std::optional<KeyValueStore::Row> KeyValueStore::readRow(const std::string& key) {
  if (!selectStmt_) return std::nullopt;
  sqlite3_bind_text(selectStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  int rc = sqlite3_step(selectStmt_);
  if (rc == SQLITE_ROW) {
    Row r;
    r.kind = kindFromTag(sqlite3_column_text(selectStmt_, 0));
    r.storage = sqlite3_column_type(selectStmt_, 1);
    return r;  // the caller reads the value column, then resets
  }
  if (rc != SQLITE_DONE) logSqlError("read", key, rc);
  return std::nullopt;
}

void KeyValueStore::logSqlError(const char* op, const std::string& key, int rc) {
  log().error("KeyValueStore: {} of key \"{}\" in {} failed: {}", op, key, file_.string(),
              db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
}

namespace {
void logMismatch(const std::string& key, const char* stored, const char* asked) {
  log().warn("KeyValueStore: key \"{}\" holds {}, asked for {}; returning the default", key, stored, asked);
}
}  // namespace

int32_t KeyValueStore::getInt(const std::string& key, int32_t defaultValue) {
  StmtReset reset{selectStmt_};
  auto row = readRow(key);
  if (!row) return defaultValue;
  if (row->kind != Kind::Int) {
    logMismatch(key, row->kind ? kindName(*row->kind) : "a value of unknown kind", "int");
    return defaultValue;
  }
  if (row->storage != SQLITE_INTEGER) {
    logMismatch(key, (std::string("an int stored as ") + storageName(row->storage)).c_str(), "int");
    return defaultValue;
  }
  sqlite3_int64 v = sqlite3_column_int64(selectStmt_, 1);
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    logMismatch(key, "an int outside 32 bits", "int");
    return defaultValue;
  }
  return static_cast<int32_t>(v);
}

float KeyValueStore::getFloat(const std::string& key, float defaultValue) {
  StmtReset reset{selectStmt_};
  auto row = readRow(key);
  if (!row) return defaultValue;
  if (row->kind != Kind::Real) {
    logMismatch(key, row->kind ? kindName(*row->kind) : "a value of unknown kind", "real");
    return defaultValue;
  }
  switch (row->storage) {
    case SQLITE_FLOAT:
    case SQLITE_INTEGER: return static_cast<float>(sqlite3_column_double(selectStmt_, 1));
    case SQLITE_NULL: return std::numeric_limits<float>::quiet_NaN();  // SQLite keeps a NaN as NULL
    default:
      logMismatch(key, (std::string("a real stored as ") + storageName(row->storage)).c_str(), "real");
      return defaultValue;
  }
}

std::string KeyValueStore::getString(const std::string& key, const std::string& defaultValue) {
  StmtReset reset{selectStmt_};
  auto row = readRow(key);
  if (!row) return defaultValue;
  if (row->kind != Kind::Text) {
    logMismatch(key, row->kind ? kindName(*row->kind) : "a value of unknown kind", "text");
    return defaultValue;
  }
  if (row->storage != SQLITE_TEXT) {
    logMismatch(key, (std::string("a text stored as ") + storageName(row->storage)).c_str(), "text");
    return defaultValue;
  }
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(selectStmt_, 1));
  int n = sqlite3_column_bytes(selectStmt_, 1);
  return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

bool KeyValueStore::hasKey(const std::string& key) {
  StmtReset reset{selectStmt_};
  return readRow(key).has_value();
}

std::optional<KeyValueStore::Kind> KeyValueStore::kindOf(const std::string& key) {
  StmtReset reset{selectStmt_};
  auto row = readRow(key);
  return row ? row->kind : std::nullopt;
}

bool KeyValueStore::write(const std::string& key, const char* type, sqlite3_stmt* s, const char* op) {
  StmtReset reset{s};
  if (type) sqlite3_bind_text(s, 2, type, -1, SQLITE_STATIC);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) {
    logSqlError(op, key, rc);
    return false;
  }
  return true;
}

bool KeyValueStore::setInt(const std::string& key, int32_t value) {
  if (!upsertStmt_) return false;
  sqlite3_bind_text(upsertStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int64(upsertStmt_, 3, value);
  return write(key, "int", upsertStmt_, "write");
}

bool KeyValueStore::setFloat(const std::string& key, float value) {
  if (!upsertStmt_) return false;
  sqlite3_bind_text(upsertStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_double(upsertStmt_, 3, static_cast<double>(value));
  return write(key, "real", upsertStmt_, "write");
}

bool KeyValueStore::setString(const std::string& key, const std::string& value) {
  if (!upsertStmt_) return false;
  sqlite3_bind_text(upsertStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(upsertStmt_, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  return write(key, "text", upsertStmt_, "write");
}

bool KeyValueStore::deleteKey(const std::string& key) {
  if (!deleteStmt_) return false;
  sqlite3_bind_text(deleteStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  return write(key, nullptr, deleteStmt_, "delete");
}

bool KeyValueStore::deleteAll() {
  if (!deleteAllStmt_) return false;
  return write("*", nullptr, deleteAllStmt_, "delete");
}

namespace {
std::unique_ptr<KeyValueStore>& sharedSlot() {
  static std::unique_ptr<KeyValueStore> store;
  return store;
}
}  // namespace

KeyValueStore& KeyValueStore::shared() {
  auto& slot = sharedSlot();
  if (!slot) {
    slot = std::make_unique<KeyValueStore>();
    slot->open(dataDir());
  }
  return *slot;
}

void KeyValueStore::resetShared() { sharedSlot().reset(); }

}  // namespace fh
