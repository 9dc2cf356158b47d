/*
 * Keeps typed key-value pairs in one SQLite table, or in a memory database when the file cannot
 * serve. open() drops what was open, takes the folder lock, checks write access, then tries
 * openFile() for the real save, openSnapshot() for a copy in memory or openMemory() for an empty
 * store. checkUsable() decides whether a file is accepted, left alone or moved aside. Reads and
 * writes run on four cached statements prepared for the connection; a guard resets them after use,
 * and a write reports its key to the commit listener once it is through.
 */
#include "engine/store/KeyValueStore.h"

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/store/DataFolderLock.h"
#include "engine/store/moveAside.h"
#include "engine/store/ownerOnly.h"
#include "engine/store/prefsRecords.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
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

// The tag spellings are shared with kindName(), the CHECK in the schema and the setters, so a new
// kind has to be added to them all. None means a missing or unknown tag, which the getters answer
// with their default.
std::optional<KeyValueStore::Kind> kindFromTag(const unsigned char* tag) {
  if (!tag) return std::nullopt;
  std::string t(reinterpret_cast<const char*>(tag));
  if (t == "int") return KeyValueStore::Kind::Int;
  if (t == "real") return KeyValueStore::Kind::Real;
  if (t == "text") return KeyValueStore::Kind::Text;
  return std::nullopt;
}

// Names the storage class of a value for the log. It can differ from the type tag, because the tag
// and the value sit in separate columns.
const char* storageName(int sqliteType) {
  switch (sqliteType) {
    case SQLITE_INTEGER: return "integer";
    case SQLITE_FLOAT: return "real";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "blob";
    default: return "null";
  }
}

// Drops whitespace and case so that two spellings of one schema compare equal: CHECK (type IN
// ('int')) becomes check(typein('int')).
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
    // Bindings made with SQLITE_STATIC point into the caller's strings, so they are cleared before
    // those go away. The reset also ends a SELECT left standing on its row, which would keep a
    // read open and hinder a checkpoint.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

bool isTransient(int rc) {
  // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, which is
  // SQLITE_BUSY.
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM;
}

// SQLite's URI form of a path, for opening a file as immutable.
std::string fileUri(const std::filesystem::path& file, const char* query) {
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    // Other bytes are escaped, since a bare ? or # would end the path and a % would start an
    // escape: /my save/prefs.sqlite with mode=ro becomes file:/my%20save/prefs.sqlite?mode=ro.
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the closing zero.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri + "?" + query;
}

struct ProtectedKey {
  std::string key;
  std::function<void(const std::string&)> rescue;
};

// Static inside the function, so the list exists by the first call, even one made while other
// globals are still being built. All stores of the process share it.
std::vector<ProtectedKey>& protectedKeys() {
  static std::vector<ProtectedKey> keys;
  return keys;
}

std::function<void(const std::string&)>& commitListener() {
  static std::function<void(const std::string&)> listener;
  return listener;
}

// Appends to out, so the caller passes an empty string. False means the file could not be opened,
// as when there is no -wal.
bool readFileBytes(const std::filesystem::path& file, std::string& out) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return true;
}

bool writeFileBytes(const std::filesystem::path& file, const std::string& bytes) {
  // Overwrites the file where it stands: without O_TRUNC it does not shrink, and without O_CREAT a
  // file that is gone is not made anew. A symbolic link in its place is refused.
  const int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    // pwrite may take only part of the bytes: if 6 of 10 are written, the next turn sends the last
    // 4 from offset 6.
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Success needs the flush as well, because the caller logs the value as wiped on the strength of
  // this result.
  const bool ok = done == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The text value of key as SQLite reads it from a file, when it still can.
std::optional<std::string> readTextValue(const std::filesystem::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<std::string> value;
  // A failure on the way leaves value empty, as can happen with a damaged file;
  // wipeProtectedKeys() then falls back on the raw record.
  if (sqlite3_open_v2(fileUri(file, "mode=ro").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1 AND type = 'text'", -1, &s, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_TEXT)
        value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                            static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    }
    // sqlite3_finalize and sqlite3_close_v2 accept null, so both can run whichever step failed.
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(db);
  return value;
}

}  // namespace

void KeyValueStore::protectKey(const std::string& key, std::function<void(const std::string& value)> rescue) {
  // Registering a key again replaces its rescue, so one value is not handed out twice.
  for (ProtectedKey& p : protectedKeys())
    if (p.key == key) {
      p.rescue = std::move(rescue);
      return;
    }
  protectedKeys().push_back({key, std::move(rescue)});
}

void KeyValueStore::setCommitListener(std::function<void(const std::string& key)> listener) {
  commitListener() = std::move(listener);
}

// Runs once the database is closed and before the files are moved. SQLite is asked for each value
// first, while the record is still as found; then the raw bytes of the main file and its -wal are
// worked on directly.
void KeyValueStore::wipeProtectedKeys() {
  for (const ProtectedKey& p : protectedKeys()) {
    std::optional<std::string> value = readTextValue(file_, p.key);
    bool wiped = false;
    for (const char* suffix : {"", "-wal"}) {
      const std::filesystem::path f = file_.string() + suffix;
      std::string bytes;
      if (!readFileBytes(f, bytes)) continue;
      const std::string before = bytes;
      std::optional<std::string> raw = wipeTextRecords(bytes, p.key);
      // SQLite's answer wins, and the raw record serves when the query gave nothing. A value found
      // in the main file is also searched for in the -wal, which comes second. Below 4 bytes there
      // is no such search: so short a run could match unrelated data.
      if (!value && raw && !raw->empty()) value = raw;
      // Copies of a value SQLite could still read, wherever else they sit (a freed cell).
      if (value && value->size() >= 4)
        for (size_t at = bytes.find(*value); at != std::string::npos; at = bytes.find(*value, at + 1))
          std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + value->size()), '\0');
      if (bytes != before) {
        if (writeFileBytes(f, bytes)) wiped = true;
        else log().error("KeyValueStore: could not wipe \"{}\" from {}", p.key, f.string());
      }
    }
    if (value && !value->empty() && p.rescue) p.rescue(*value);
    if (wiped) log().info("KeyValueStore: wiped the value of \"{}\" from {} before keeping it", p.key, file_.string());
  }
}

// What readRow() learns of a row before its value is read. The value itself stays in selectStmt_,
// so a getter must fetch it before its guard resets the statement.
struct KeyValueStore::Row {
  std::optional<Kind> kind;  // none: the type tag is unknown
  int storage = SQLITE_NULL;
};

KeyValueStore::~KeyValueStore() { close(); }

// Each pointer also becomes null, so a second call does no harm and the setters can tell that
// there is no store.
void KeyValueStore::finalizeStatements() {
  for (sqlite3_stmt** s : {&selectStmt_, &upsertStmt_, &deleteStmt_, &deleteAllStmt_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
}

// Ends the connection but keeps the folder lock, because a damaged file is moved aside, or the
// store falls back to memory, while the folder is still held. Statements go first:
// sqlite3_close_v2 puts off the real close while one remains.
void KeyValueStore::closeDb() {
  finalizeStatements();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  persistent_ = false;
}

// The lock goes last: closing the database may still fold the log into the file, and another copy
// of the game must not get in before that is done.
void KeyValueStore::close() {
  closeDb();
  lock_.reset();
}

// The order matters: folder, lock, write access, and then the file, since openFile() is the step
// that may change the save. A false result can still leave a working store in memory; isOpen() and
// isPersistent() tell the cases apart.
bool KeyValueStore::open(const std::filesystem::path& dataDir) {
  close();
  dir_ = dataDir;
  file_ = dataDir / kFileName;
  movedAside_.clear();
  notSaved_.clear();

  std::string error;
  if (!createOwnerOnlyFolder(dataDir, error)) {
    notSaved_ = "the data folder cannot be created (" + error + ")";
    log().error("KeyValueStore: cannot create the data folder {}: {}; settings are kept in memory for this run",
                dataDir.string(), error);
    return openMemory();
  }

  // Who may write: this run only when no other copy of the game holds the folder and every file
  // of the save can be written.
  long holder = 0;
  // acquire() clears error first, so a null lock with an empty error means that another process
  // holds the folder, and a filled error that the lock file itself failed. Holder 123 adds
  // (process 123) to the reason; holder 0 adds nothing.
  lock_ = DataFolderLock::acquire(dataDir, holder, error);
  std::string readOnly;
  if (!lock_ && error.empty())
    readOnly = "is in use by another copy of the game" + (holder > 0 ? " (process " + std::to_string(holder) + ")" : "");
  else if (!lock_)
    readOnly = "cannot be written (" + error + ")";
  else
    readOnly = unwritableReason();
  if (!readOnly.empty()) return openSnapshot(readOnly);

  if (openFile()) return true;
  return openMemory();
}

std::string KeyValueStore::unwritableReason() const {
  // A file that exists must be writable; the folder must take new -wal and -shm files.
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::filesystem::path f = file_.string() + suffix;
    // symlink_status also sees a link whose target is gone. access follows the link and fails, so
    // it counts as unwritable and not as absent.
    if (std::filesystem::exists(std::filesystem::symlink_status(f, ec)) && ::access(f.c_str(), W_OK) != 0)
      return "cannot be written (" + f.filename().string() + ": " + std::strerror(errno) + ")";
  }
  // Making a file in a folder takes both write and search permission on that folder.
  if (::access(dir_.c_str(), W_OK | X_OK) != 0)
    return "cannot be written (the folder: " + std::string(std::strerror(errno)) + ")";
  return "";
}

bool KeyValueStore::openFile() {
  // Two rounds at most: the file as found, then a fresh one after moving a damaged file aside.
  for (int round = 0; round < 2; ++round) {
    std::error_code ec;
    bool existed = std::filesystem::exists(file_, ec);
    if (!existed) {
      // Made owner-only before SQLite sees it: its -wal and -shm take the same mode.
      int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
      }
    }
    for (const char* suffix : {"", "-wal", "-shm"}) makeOwnerOnly(file_.string() + suffix);
    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string why;
    Usable usable = Usable::Unreadable;
    if (rc != SQLITE_OK) {
      // Read before the close below, as the message belongs to the handle. A failed open still
      // gives a handle that must be closed, except when there was no memory for one.
      why = std::string("cannot be opened (") + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)) + ")";
      int primary = rc & 0xff;
      usable = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Usable::Damaged
               : isTransient(rc)                                      ? Usable::Busy
                                                                      : Usable::Unreadable;
      if (db_) sqlite3_close_v2(db_);
      db_ = nullptr;
      // A file that did not exist has no contents to judge or keep, so failing to create it ends
      // the attempt at once.
      if (!existed) {
        log().error("KeyValueStore: cannot create {}: {}; settings are kept in memory for this run",
                    file_.string(), why);
        return false;
      }
    } else {
      // Short wait for another process holding the file; a frame must not stall long on it.
      sqlite3_busy_timeout(db_, 200);
      usable = checkUsable(why);
      if (usable == Usable::Yes) {
        if (sqlite3_db_readonly(db_, "main") == 1) {
          closeDb();
          return openSnapshot("is read-only");
        }
        if (createSchemaAndStatements()) {
          // Set before checkpoint(), which does nothing for a store that is not persistent.
          persistent_ = true;
          // A run killed right after a change leaves that change in the log: fold it in now.
          checkpoint();
          return true;
        }
        why = std::string("cannot be set up (") + sqlite3_errmsg(db_) + ")";
        // Only a damaged file is moved aside; a full disk or a lock leaves a healthy one alone.
        int primary = sqlite3_errcode(db_) & 0xff;
        // SQLITE_FULL, for instance, ends as Busy, which here just means not damaged.
        usable = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Usable::Damaged : Usable::Busy;
      }
    }
    if (usable != Usable::Damaged) {
      closeDb();
      log().error("KeyValueStore: {} cannot be used now ({}); leaving it untouched, settings are kept in memory "
                  "for this run", file_.string(), why);
      notSaved_ = "cannot be used now (" + why + ")";
      return false;
    }
    // A damaged file in the second round is given up on, so the loop cannot go on moving files.
    // db_ is still open then, and openMemory() closes it.
    if (round == 1 || !moveAside(why)) return false;
  }
  return false;
}

// Each path returns false, because none of them leaves a persistent store. The file is opened
// read-only and its pages are copied into the memory database, where later writes go.
bool KeyValueStore::openSnapshot(const std::string& why) {
  notSaved_ = why;
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) {
    log().error("KeyValueStore: {} {}; this run's progress will not be kept", file_.string(), why);
    return openMemory();
  }
  // Read-only, and immutable when even that needs a file it cannot make (a -shm in a folder it
  // cannot write). Nothing here ever changes or moves the file.
  sqlite3* file = nullptr;
  std::string unreadable;
  for (const char* query : {"mode=ro", "mode=ro&immutable=1"}) {
    if (file) sqlite3_close_v2(file);
    file = nullptr;
    if (sqlite3_open_v2(fileUri(file_, query).c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
      unreadable = file ? sqlite3_errmsg(file) : "no memory";
      continue;
    }
    sqlite3_busy_timeout(file, 200);
    // checkUsable() works on db_, so the file's handle takes that place for the call and is then
    // swapped back, leaving db_ free for the memory store.
    std::swap(db_, file);
    Usable usable = checkUsable(unreadable);
    std::swap(db_, file);
    // The text doubles as a flag: it stays filled until one of the two ways of opening has passed
    // the check, and is tested after the loop.
    if (usable == Usable::Yes) {
      unreadable.clear();
      break;
    }
  }
  if (!unreadable.empty()) {
    if (file) sqlite3_close_v2(file);
    log().error("KeyValueStore: {} {} and cannot be read ({}); leaving it untouched, this run starts from defaults "
                "and its progress will not be kept", file_.string(), why, unreadable);
    return openMemory();
  }
  // The run plays on a copy in memory.
  openMemory();
  bool copied = db_ != nullptr;
  if (copied) {
    sqlite3_backup* backup = sqlite3_backup_init(db_, "main", file, "main");
    // A count of -1 copies all pages in one step, so a result other than SQLITE_DONE means that
    // the copy is not complete.
    copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    if (backup) sqlite3_backup_finish(backup);
    // The copy brought the file's tables in place of the empty one: prepare again.
    finalizeStatements();
    // A file with no prefs table passes checkUsable(), but nothing can be prepared against it, so
    // it ends in the empty store below.
    copied = copied && prepareStatements();
  }
  // Closed only now, since the backup reads through this handle until it is finished.
  sqlite3_close_v2(file);
  if (!copied) {
    // Logged before openMemory(), which closes db_ and with it the message read here.
    log().error("KeyValueStore: {} {} and could not be copied ({}); this run starts from defaults", file_.string(),
                why, db_ ? sqlite3_errmsg(db_) : "no store");
    openMemory();
    return false;
  }
  log().error("KeyValueStore: {} {}; this run's progress will not be kept", file_.string(), why);
  return false;
}

// closeDb() comes first, so this can replace a store that failed halfway. The result is false even
// when the memory store works, as nothing will be kept; db_ is then open, and null after a
// failure.
bool KeyValueStore::openMemory() {
  closeDb();
  // Asked for WAL, a memory database keeps its own journal mode without an error, so the setup for
  // a file serves here too.
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
      !createSchemaAndStatements()) {
    log().error("KeyValueStore: cannot even open an in-memory store: {}", db_ ? sqlite3_errmsg(db_) : "no memory");
    closeDb();
    return false;
  }
  persistent_ = false;
  // A more exact reason set earlier by the caller is kept.
  if (notSaved_.empty()) notSaved_ = "the store lives in memory";
  return false;
}

// Whether the open file can serve as the store. Damaged: a file that is not SQLite, fails the
// quick check, or holds anything but the prefs table (it is not ours); only that is moved aside.
// Busy: another program holds it. Unreadable: anything else (permissions, I/O).
KeyValueStore::Usable KeyValueStore::checkUsable(std::string& why) {
  // Sorts an SQLite error into a verdict, and must run while db_ still holds the message of the
  // failed call. An I/O error comes out as Unreadable, so a file that may be healthy is not moved
  // aside.
  auto failure = [this, &why](int rc, const std::string& what) {
    why = what + " (" + sqlite3_errmsg(db_) + ")";
    int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return Usable::Damaged;
    return isTransient(rc) ? Usable::Busy : Usable::Unreadable;
  };

  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &s, nullptr);
  if (rc != SQLITE_OK) return failure(rc, "is not a readable database");
  std::string firstRow;
  int rows = 0;
  // After the first row the loop goes on just to count: a healthy file gives exactly one row, and
  // it reads ok.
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
    // The dots mark text left out: further rows, further lines, or a first line longer than 200
    // characters.
    why = "fails the integrity check (" + first + (rows > 1 || first.size() < firstRow.size() ? " ..." : "") + ")";
    return Usable::Damaged;
  }

  // SQLite's own objects are named sqlite_...; everything else but the prefs table is foreign
  // (a trigger or a view could change what the game stores).
  rc = sqlite3_prepare_v2(db_, "SELECT name, type, sql FROM sqlite_master WHERE substr(name, 1, 7) <> 'sqlite_'", -1,
                          &s, nullptr);
  if (rc != SQLITE_OK) return failure(rc, "has an unreadable schema");
  bool hasPrefs = false;
  std::string foreign;
  std::string prefsSql;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    auto name = sqlite3_column_text(s, 0);
    auto type = sqlite3_column_text(s, 1);
    auto sql = sqlite3_column_text(s, 2);
    std::string n = name ? reinterpret_cast<const char*>(name) : "";
    std::string t = type ? reinterpret_cast<const char*>(type) : "";
    // The type is tested too, so a view called prefs does not pass and counts as foreign. One
    // foreign object is enough to refuse the file, so the first is kept for the message.
    if (n == "prefs" && t == "table") {
      hasPrefs = true;
      prefsSql = sql ? reinterpret_cast<const char*>(sql) : "";
    } else if (foreign.empty()) {
      foreign = t + " \"" + textExcerpt(n, 40) + "\"";
    }
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return failure(rc, "has an unreadable schema");
  if (!hasPrefs && !foreign.empty()) {
    why = "holds other tables and no prefs table";
    return Usable::Damaged;
  }
  if (!foreign.empty()) {
    why = "holds a " + foreign + " besides the prefs table, so it is not ours";
    return Usable::Damaged;
  }
  // An empty file, such as one openFile() has just made, holds no objects at all;
  // createSchemaAndStatements() then adds the table.
  if (!hasPrefs) return Usable::Yes;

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
    // table_info gives the name in column 1, the declared type in 2, the not-null flag in 3, and
    // in 5 the place in the primary key, counted from 1, with 0 for a column outside it.
    cols.push_back({txt(1), txt(2), sqlite3_column_int(s, 3), sqlite3_column_int(s, 5)});
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return failure(rc, "has an unreadable prefs table");
  // value must have no declared type, or SQLite could convert what it is given: in an INTEGER
  // column the text 12 would be kept as a number. table_info does not list a CHECK, hence the
  // search in the table's own SQL.
  bool shapeOk = cols.size() == 3 &&
                 cols[0].name == "key" && cols[0].type == "text" && cols[0].pk == 1 &&
                 cols[1].name == "type" && cols[1].type == "text" && cols[1].notNull == 1 && cols[1].pk == 0 &&
                 cols[2].name == "value" && cols[2].type.empty() && cols[2].pk == 0 &&
                 squeeze(prefsSql).find("check(typein('int','real','text'))") != std::string::npos;
  if (!shapeOk) {
    why = "has a prefs table of another shape";
    return Usable::Damaged;
  }
  return Usable::Yes;
}

// The table made here must match the shape that checkUsable() asks for. If one changes without the
// other, the next open judges a healthy save damaged and moves it aside.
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
  return prepareStatements();
}

// The callers rely on these places: ?1 is the key, ?2 the type tag that write() binds, ?3 the
// value. The prefs table must exist by now, as SQLite looks names up while preparing.
bool KeyValueStore::prepareStatements() {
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
      // All or nothing: after a failure every statement is null, so the setters refuse to write.
      finalizeStatements();
      return false;
    }
  return true;
}

// A store in memory has no log to fold in, so the answer is true. For a file, TRUNCATE may have to
// wait for readers, up to the busy timeout of 200 ms; if it is still blocked the result is false
// and the committed changes stay in the log.
bool KeyValueStore::checkpoint() {
  if (!db_ || !persistent_) return true;
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    log().warn("KeyValueStore: the log of {} could not be folded in now ({})", file_.string(), sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

// Clears the way for the second round of openFile(): true means the damaged file has been moved.
// The database is closed before the bytes are wiped and the files moved, so SQLite is not working
// on them meanwhile.
bool KeyValueStore::moveAside(const std::string& why) {
  // Keep SQLite from folding a WAL into the bad file while closing it.
  if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  closeDb();
  wipeProtectedKeys();
  std::string err;
  auto aside = moveFileAside(file_, {"-wal", "-shm", "-journal"}, err);
  if (aside.empty()) {
    log().error("KeyValueStore: {} {}, and it cannot be moved aside ({}); leaving it untouched, settings are kept "
                "in memory for this run", file_.string(), why, err);
    notSaved_ = why + ", and it cannot be moved aside (" + err + ")";
    return false;
  }
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) makeOwnerOnly(aside.string() + suffix);
  movedAside_ = aside;
  log().error("KeyValueStore: {} {}; moved it to {} and starting with an empty store", file_.string(), why,
              aside.string());
  return true;
}

// Steps selectStmt_ to the row of key and leaves it there. None covers both an absent key and a
// failed read, and just the failure is logged. Callers set up StmtReset before the call, so the
// statement is reset on every way out.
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

// A value passes three gates: the type tag, the storage class and the 32-bit range. Failing one
// logs the mismatch and gives the default, while an absent key gives it without a log line.
int32_t KeyValueStore::getInt(const std::string& key, int32_t defaultValue) {
  StmtReset reset{selectStmt_};
  auto row = readRow(key);
  if (!row) return defaultValue;
  // An unknown tag is an empty optional, which also differs from Kind::Int, so it must be tested
  // before it is read for the log.
  if (row->kind != Kind::Int) {
    logMismatch(key, row->kind ? kindName(*row->kind) : "a value of unknown kind", "int");
    return defaultValue;
  }
  if (row->storage != SQLITE_INTEGER) {
    logMismatch(key, (std::string("an int stored as ") + storageName(row->storage)).c_str(), "int");
    return defaultValue;
  }
  sqlite3_int64 v = sqlite3_column_int64(selectStmt_, 1);
  // SQLite integers have 64 bits: 3000000000 is above 2147483647, so it gives the default instead
  // of being cut to a wrong number.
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
  // A float fits a double exactly, so narrowing gives back what setFloat() stored: 0.1f returns as
  // the same 0.1f. An integer under a real tag is converted as well.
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
  // The text is fetched before its length, so that the length counts this UTF-8 form. The string
  // is copied out before the guard's reset makes the pointer invalid.
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(selectStmt_, 1));
  int n = sqlite3_column_bytes(selectStmt_, 1);
  return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

// A row of unknown kind still counts as present. A failed read gives false, just like an absent
// key.
bool KeyValueStore::hasKey(const std::string& key) {
  StmtReset reset{selectStmt_};
  return readRow(key).has_value();
}

// None means either no row or a row whose tag is unknown; hasKey() tells the two apart.
std::optional<KeyValueStore::Kind> KeyValueStore::kindOf(const std::string& key) {
  StmtReset reset{selectStmt_};
  auto row = readRow(key);
  return row ? row->kind : std::nullopt;
}

// The common end of the setters and deletes. The caller has already bound the key and the value; a
// null type marks a delete, whose SQL has no ?2. No transaction is opened here, so each statement
// commits by itself.
bool KeyValueStore::write(const std::string& key, const char* type, sqlite3_stmt* s, const char* op) {
  {
    // This guard's block ends before the listener is called, so the statement is already reset if
    // the listener uses the store in its turn.
    StmtReset reset{s};
    if (type) sqlite3_bind_text(s, 2, type, -1, SQLITE_STATIC);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) {
      logSqlError(op, key, rc);
      return false;
    }
  }
  if (commitListener()) commitListener()(key);  // the statement is done: the change is committed
  return true;
}

bool KeyValueStore::setInt(const std::string& key, int32_t value) {
  if (!upsertStmt_) return false;
  sqlite3_bind_text(upsertStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int64(upsertStmt_, 3, value);
  return write(key, "int", upsertStmt_, "write");
}

// SQLite keeps a NaN bound here as NULL under the real tag, and getFloat() turns it back into a
// NaN.
bool KeyValueStore::setFloat(const std::string& key, float value) {
  if (!upsertStmt_) return false;
  sqlite3_bind_text(upsertStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_double(upsertStmt_, 3, static_cast<double>(value));
  return write(key, "real", upsertStmt_, "write");
}

// The length is passed along, so zero bytes inside the value are kept. SQLite needs no copy of its
// own for the binding, because write() runs the statement while value is still alive.
bool KeyValueStore::setString(const std::string& key, const std::string& value) {
  if (!upsertStmt_) return false;
  sqlite3_bind_text(upsertStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(upsertStmt_, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  return write(key, "text", upsertStmt_, "write");
}

// Deleting an absent key also succeeds, and the listener is told all the same.
bool KeyValueStore::deleteKey(const std::string& key) {
  if (!deleteStmt_) return false;
  sqlite3_bind_text(deleteStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  return write(key, nullptr, deleteStmt_, "delete");
}

// There is no single key to report, so the listener gets an asterisk.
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

// The result of open() is not checked, since false can still mean a usable store in memory;
// callers who care ask isPersistent(). The reference holds until resetShared().
KeyValueStore& KeyValueStore::shared() {
  auto& slot = sharedSlot();
  if (!slot) {
    slot = std::make_unique<KeyValueStore>();
    slot->open(dataDir());
  }
  return *slot;
}

// Destroying the store closes its database and gives up its share of the folder lock. References
// taken from shared() earlier must not be used after this.
void KeyValueStore::resetShared() { sharedSlot().reset(); }

}  // namespace fh
