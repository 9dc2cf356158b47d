#pragma once
// The device's local key-value store: text keys to an int, a real or a text, kept in one SQLite
// file (prefs.sqlite) in the data folder. Every set is committed at once. A file that cannot be
// used is moved aside under a time-stamped name and the store starts empty; it is never deleted.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace fh {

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
  // unusable it is moved aside and an empty store is created; when even that fails the store
  // lives in memory for this run. Returns false only in that last case.
  bool open(const std::filesystem::path& dataDir);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  // False when the store fell back to memory (nothing will survive the process).
  bool isPersistent() const { return persistent_; }
  const std::filesystem::path& filePath() const { return file_; }
  // Where an unusable file found by the last open() went; empty when there was none.
  const std::filesystem::path& movedAsidePath() const { return movedAside_; }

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
  bool openFile();
  bool openMemory();
  std::string checkUsable();  // empty when the open file has the right schema and passes quick_check
  bool createSchemaAndStatements();
  bool moveAside(const std::string& why);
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
  bool persistent_ = false;
};

}  // namespace fh
