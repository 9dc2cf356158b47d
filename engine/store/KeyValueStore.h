#pragma once
// The device's local key-value store: text keys to an int, a real or a text, kept in one SQLite
// file (prefs.sqlite) in the data folder. Every set is committed at once. A damaged file, or one
// holding anything but the prefs table, is moved aside under a time-stamped name and the store
// starts empty; it is never deleted.
//
// A save this run must not or cannot write (another copy of the game holds the data folder, or
// the file, its -wal or -shm, or the folder is not writable) is never moved aside: its contents
// are read into memory, the run plays on that copy, and one log line says that this run's
// progress will not be kept. The data folder is created owner-only, the save files are 0600.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace fh {

class DataFolderLock;

class KeyValueStore {
public:
  enum class Kind { Int, Real, Text };

  static constexpr const char* kFileName = "prefs.sqlite";

  KeyValueStore() = default;
  explicit KeyValueStore(const std::filesystem::path& dataDir) { open(dataDir); }
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // Opens (or creates) dataDir/prefs.sqlite, creating the folder if needed. When the file is
  // damaged it is moved aside and an empty store is created; when the save must not or cannot
  // be written, or even a fresh file fails, the store lives in memory for this run. Returns
  // false only in that last case.
  bool open(const std::filesystem::path& dataDir);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  // False when the store lives in memory (nothing will survive the process).
  bool isPersistent() const { return persistent_; }
  // Why nothing of this run will be kept ("it is in use by another copy of the game (process
  // 123)", "it cannot be written (...)"); empty when the store is persistent.
  const std::string& notSavedReason() const { return notSaved_; }
  const std::filesystem::path& filePath() const { return file_; }
  // Where an unusable file found by the last open() went; empty when there was none.
  const std::filesystem::path& movedAsidePath() const { return movedAside_; }

  // Copies every committed change from the write-ahead log into the file and empties the log,
  // so that an old page (a deleted value) is gone from every file at once. True when done.
  bool checkpoint();

  // A key whose text value must not stay behind in a copy that is moved aside (the login
  // password of old saves): before the copy is kept, its value is handed to `rescue` and then
  // wiped from the copy and its -wal. Register before the first open.
  static void protectKey(const std::string& key, std::function<void(const std::string& value)> rescue);
  // Tests only: called with the key after every committed set or delete (null: none).
  static void setCommitListener(std::function<void(const std::string& key)> listener);

  // A key that is absent reads as the default; a key holding another kind reads as the default
  // too, with a log line (the stored value is left alone).
  int32_t getInt(const std::string& key, int32_t defaultValue = 0);
  float getFloat(const std::string& key, float defaultValue = 0.0f);
  std::string getString(const std::string& key, const std::string& defaultValue = {});
  bool hasKey(const std::string& key);
  std::optional<Kind> kindOf(const std::string& key);

  // A set replaces both the value and the kind. Each returns false (and logs) when the write failed.
  bool setInt(const std::string& key, int32_t value);
  bool setFloat(const std::string& key, float value);
  bool setString(const std::string& key, const std::string& value);
  bool deleteKey(const std::string& key);
  bool deleteAll();

  // The process-wide store, opened on first use on fh::dataDir().
  static KeyValueStore& shared();
  // Closes the process-wide store; the next shared() opens it again on the current fh::dataDir().
  static void resetShared();

private:
  struct Row;
  enum class Usable { Yes, Damaged, Unreadable, Busy };
  bool openFile();
  bool openSnapshot(const std::string& why);
  bool openMemory();
  void closeDb();
  std::string unwritableReason() const;
  Usable checkUsable(std::string& why);  // Yes when the open file has our schema and passes quick_check
  bool createSchemaAndStatements();
  bool prepareStatements();
  bool moveAside(const std::string& why);
  void wipeProtectedKeys();
  void finalizeStatements();
  std::optional<Row> readRow(const std::string& key);
  bool write(const std::string& key, const char* type, sqlite3_stmt* bound, const char* op);
  void logSqlError(const char* op, const std::string& key, int rc);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* selectStmt_ = nullptr;
  sqlite3_stmt* upsertStmt_ = nullptr;
  sqlite3_stmt* deleteStmt_ = nullptr;
  sqlite3_stmt* deleteAllStmt_ = nullptr;
  std::filesystem::path dir_;
  std::filesystem::path file_;
  std::filesystem::path movedAside_;
  std::string notSaved_;
  std::shared_ptr<DataFolderLock> lock_;
  bool persistent_ = false;
};

}  // namespace fh
