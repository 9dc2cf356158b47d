/*
 * Checks the SQLite-backed key-value store on files in temporary folders, through its own
 * interface and by opening prefs.sqlite directly with the SQLite API. The first groups cover typed
 * values, reads under the wrong kind, deletion and persistence, where another store on the same
 * folder shows that a change reached the file. Later groups put a file in place before the store
 * is constructed, then check that an unusable one is moved aside whole and a merely locked one
 * stays put. The last test moves the process-wide store between data folders and clears that
 * global setting when done.
 */
#include "engine/store/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "support/harness.h"
#include "engine/core/paths.h"

namespace fh {
namespace {

namespace fs = std::filesystem;

using fh::test::readFile;
using fh::test::TempDir;
using fh::test::writeFile;

// Runs SQL on a file behind the store's back (to build odd files or inspect what it wrote).
void rawExec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  // The message is copied before SQLite's buffer is freed; err stays null on success, and a
  // std::string must not be built from null.
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  // Asserted after the close, so failing SQL does not leave the handle open. A failed ASSERT
  // leaves only this helper, and the calling test goes on.
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// Matches by prefix, so a moved -wal or -shm companion would be counted as well. The order of the
// result is whatever the directory yields.
std::vector<fs::path> corruptCopiesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0) out.push_back(e.path());
  return out;
}

// The table exactly as the store makes it.
constexpr const char* kPrefsTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN ('int','real','text')), value);";

class KeyValueStoreTest : public ::testing::Test {
protected:
  // Must precede the store, which opens its file in this folder and is destroyed first.
  TempDir dir;
  KeyValueStore store{dir.path()};
};

// ---- values -------------------------------------------------------------------------------

TEST_F(KeyValueStoreTest, IntsRoundTripAcrossTheirWholeRange) {
  // The default 7 is not among the values, so a read that fell back to it could not pass.
  for (int32_t v : {0, 1, -1, 42, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    ASSERT_TRUE(store.setInt("n", v));
    EXPECT_EQ(store.getInt("n", 7), v);
  }
}

// The comparison is exact on purpose: a float widened to SQLite's 8-byte real and narrowed again
// loses nothing, so even 0.1f must return as the same value.
TEST_F(KeyValueStoreTest, RealsRoundTripExactly) {
  for (float v : {0.0f, 1.0f, 0.1f, -3.75f, 1e-30f, std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::infinity()}) {
    ASSERT_TRUE(store.setFloat("r", v));
    EXPECT_EQ(store.getFloat("r", 9.0f), v);
  }
  // NaN needs its own check because it never equals itself. SQLite also turns a bound NaN into
  // NULL, which makes it the float most easily lost; falling back to 9.0f would fail here.
  ASSERT_TRUE(store.setFloat("r", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_TRUE(std::isnan(store.getFloat("r", 9.0f)));
}

TEST_F(KeyValueStoreTest, TextsRoundTripByteForByte) {
  // The explicit length 10 (3 + 1 + 6) keeps the part after the NUL, where a plain literal would
  // end at "nul".
  const std::string texts[] = {"", "plain", "勇者之名", std::string("nul\0inside", 10), "0:3:0:0:10:",
                               std::string(100000, 'x')};
  for (const auto& t : texts) {
    ASSERT_TRUE(store.setString("t", t));
    EXPECT_EQ(store.getString("t", "default"), t);
  }
}

TEST_F(KeyValueStoreTest, KeysAreTakenLiterallyEvenWhenTheyLookLikeSql) {
  const std::string keys[] = {"a'; DROP TABLE prefs; --", "\"quoted\"", "%", "_", "", "名字", "heroPoint2"};
  // All keys are written before any is read, so two keys treated as one would show: the later
  // index would have replaced the earlier.
  for (size_t i = 0; i < std::size(keys); ++i) ASSERT_TRUE(store.setInt(keys[i], static_cast<int32_t>(i)));
  for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(store.getInt(keys[i], -1), static_cast<int32_t>(i)) << keys[i];
  EXPECT_FALSE(store.hasKey("heroPoint"));  // no prefix matching
  EXPECT_FALSE(store.hasKey("a"));
}

TEST_F(KeyValueStoreTest, AbsentKeysReadTheDefaultSilently) {
  LogCapture cap;
  EXPECT_EQ(store.getInt("missing", 5), 5);
  EXPECT_EQ(store.getFloat("missing", 0.5f), 0.5f);
  EXPECT_EQ(store.getString("missing", "d"), "d");
  EXPECT_FALSE(store.hasKey("missing"));
  EXPECT_FALSE(store.kindOf("missing").has_value());
  // Absence is an ordinary case and must stay quiet, unlike a key that holds another kind.
  EXPECT_TRUE(cap.lines().empty());
}

// A key has one value and one kind, both taken from the last write: here int, then text, then
// real.
TEST_F(KeyValueStoreTest, SetReplacesValueAndKind) {
  store.setInt("k", 3);
  store.setString("k", "now text");
  EXPECT_EQ(store.kindOf("k"), KeyValueStore::Kind::Text);
  EXPECT_EQ(store.getString("k", ""), "now text");
  LogCapture cap;
  EXPECT_EQ(store.getInt("k", -1), -1);
  EXPECT_TRUE(cap.contains("holds text, asked for int"));
  store.setFloat("k", 2.5f);
  EXPECT_EQ(store.kindOf("k"), KeyValueStore::Kind::Real);
  EXPECT_EQ(store.getFloat("k", 0.0f), 2.5f);
}

// ---- kind mismatches ----------------------------------------------------------------------

struct MismatchCase {
  const char* stored;  // kind written
  const char* asked;   // kind read
};

// Joins the fixture's folder and store with a parameter; WithParamInterface is the form for a
// fixture that already derives from Test.
class KeyValueStoreMismatchTest : public KeyValueStoreTest, public ::testing::WithParamInterface<MismatchCase> {};

// For the pair int and real, the key holds 1, the read as real must give "-9.500000", the log must
// say what was held and what was asked for, and a final read as int must still give "1".
TEST_P(KeyValueStoreMismatchTest, ReturnsTheCallersDefaultLogsTheKeyAndKeepsTheValue) {
  const std::string stored = GetParam().stored, asked = GetParam().asked;
  if (stored == "int") store.setInt("volume", 1);
  if (stored == "real") store.setFloat("volume", 0.25f);
  // The text looks like a number, so a store that converted between kinds would return 12 instead
  // of the default.
  if (stored == "text") store.setString("volume", "12");
  // Reads every kind back as text so the three cases compare alike.
  auto readAs = [&](const std::string& kind) {
    if (kind == "int") return std::to_string(store.getInt("volume", -9));
    if (kind == "real") return std::to_string(store.getFloat("volume", -9.5f));
    return store.getString("volume", "dflt");
  };
  // Formatted by the same to_string as in readAs, so both sides spell a float alike, with six
  // decimals.
  const std::string defaults = asked == "int" ? "-9" : asked == "real" ? std::to_string(-9.5f) : "dflt";
  const std::string original = stored == "int" ? "1" : stored == "real" ? std::to_string(0.25f) : "12";

  LogCapture cap;
  EXPECT_EQ(readAs(asked), defaults);
  EXPECT_TRUE(cap.contains("\"volume\"")) << "the log line names the key";
  EXPECT_TRUE(cap.contains("holds " + stored + ", asked for " + asked));
  // The stored value is untouched by the failed read.
  EXPECT_EQ(readAs(stored), original);
}

// Three kinds, each asked for as the two others, make six pairs; matching kinds are covered by the
// round trips above.
INSTANTIATE_TEST_SUITE_P(AllPairs, KeyValueStoreMismatchTest,
                         ::testing::Values(MismatchCase{"int", "real"}, MismatchCase{"int", "text"},
                                           MismatchCase{"real", "int"}, MismatchCase{"real", "text"},
                                           MismatchCase{"text", "int"}, MismatchCase{"text", "real"}),
                         [](const auto& info) {
                           // Gives names such as int_read_as_real, which have to be unique within
                           // the suite.
                           return std::string(info.param.stored) + "_read_as_" + info.param.asked;
                         });

TEST_F(KeyValueStoreTest, RowsItCannotReadReturnTheDefaultWithALogLine) {
  store.close();
  // These rows satisfy the CHECK on type, yet the value column has no declared type and takes
  // anything. 1099511627776 is 2 to the 40th: it fits SQLite's 64-bit integer but not an int32_t.
  // The other two carry a storage class that contradicts their type.
  rawExec(dir.path() / "prefs.sqlite",
          "INSERT INTO prefs VALUES('big', 'int', 1099511627776);"
          "INSERT INTO prefs VALUES('intAsText', 'int', 'seven');"
          "INSERT INTO prefs VALUES('textAsBlob', 'text', x'00ff');");
  // The same object is opened again after close, so the rows are read through a new connection.
  store.open(dir.path());
  LogCapture cap;
  EXPECT_EQ(store.getInt("big", 3), 3);
  EXPECT_TRUE(cap.contains("\"big\" holds an int outside 32 bits"));
  EXPECT_EQ(store.getInt("intAsText", 3), 3);
  EXPECT_TRUE(cap.contains("\"intAsText\" holds an int stored as text"));
  EXPECT_EQ(store.getString("textAsBlob", "d"), "d");
  EXPECT_TRUE(cap.contains("\"textAsBlob\" holds a text stored as blob"));
}

// ---- deleting -----------------------------------------------------------------------------

TEST_F(KeyValueStoreTest, DeleteKeyRemovesOnlyThatKey) {
  store.setInt("a", 1);
  store.setInt("b", 2);
  ASSERT_TRUE(store.deleteKey("a"));
  EXPECT_FALSE(store.hasKey("a"));
  EXPECT_EQ(store.getInt("a", -1), -1);
  EXPECT_EQ(store.getInt("b", -1), 2);
  // Deleting an absent key counts as success, since the key is gone either way.
  EXPECT_TRUE(store.deleteKey("never there"));
}

TEST_F(KeyValueStoreTest, DeleteAllEmptiesTheStoreDurably) {
  store.setInt("a", 1);
  store.setFloat("MusicVolume", 0.5f);
  store.setString("GiftKey_abc", "x");
  ASSERT_TRUE(store.deleteAll());
  for (const char* k : {"a", "MusicVolume", "GiftKey_abc"}) EXPECT_FALSE(store.hasKey(k)) << k;
  // Opened after the wipe, this store sees only what the file holds, so the deletion must have
  // reached it.
  KeyValueStore other(dir.path());
  EXPECT_FALSE(other.hasKey("a"));
  store.setInt("after", 4);  // still writable after the wipe
  // The other store was open before this write, so its read must go to the file and not to values
  // remembered from opening.
  EXPECT_EQ(other.getInt("after", 0), 4);
}

// ---- persistence --------------------------------------------------------------------------

TEST_F(KeyValueStoreTest, EveryChangeIsCommittedAndSeenByASecondStoreOnTheSameFolder) {
  store.setInt("userExp", 1200);
  store.setFloat("SoundVolume", 0.75f);
  store.setString("name", "旅人");
  // Read while the first one is still open: nothing waits for a close or a flush.
  KeyValueStore second(dir.path());
  EXPECT_EQ(second.getInt("userExp", 0), 1200);
  EXPECT_EQ(second.getFloat("SoundVolume", 0.0f), 0.75f);
  EXPECT_EQ(second.getString("name", ""), "旅人");

  store.close();
  second.close();
  // With both earlier stores closed, the third has only the file to read. The empty aside path
  // shows that an ordinary reopening is not taken for damage.
  KeyValueStore third(dir.path());
  EXPECT_EQ(third.getInt("userExp", 0), 1200);
  EXPECT_TRUE(third.movedAsidePath().empty());
}

TEST_F(KeyValueStoreTest, FileHoldsTheAgreedTableInWalMode) {
  store.setInt("k", 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / "prefs.sqlite").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'prefs'", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  // SQLite keeps the text of the CREATE statement, without its semicolon, so spacing and wording
  // count in this comparison.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))),
            "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN ('int','real','text')), "
            "value)");
  // Each statement is finalized before its pointer is reused; one left open would make
  // sqlite3_close refuse with SQLITE_BUSY.
  sqlite3_finalize(s);
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))), "wal");
  sqlite3_finalize(s);
  // Two different things are read here: the type label the store wrote ("int") and the storage
  // class SQLite gave the value ("integer").
  sqlite3_prepare_v2(db, "SELECT type, typeof(value) FROM prefs WHERE key = 'k'", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))), "int");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))), "integer");
  sqlite3_finalize(s);
  sqlite3_close(db);
}

TEST(KeyValueStoreOpen, CreatesAMissingDataFolder) {
  TempDir dir;
  fs::path nested = dir.path() / "a" / "b";
  KeyValueStore store(nested);
  EXPECT_TRUE(store.isPersistent());
  EXPECT_TRUE(fs::exists(nested / "prefs.sqlite"));
}

TEST(KeyValueStoreOpen, AnEmptyFileIsANewStoreNotACorruptOne) {
  TempDir dir;
  // SQLite itself treats a zero-length file as a new, empty database, so there is nothing to keep
  // aside.
  writeFile(dir.path() / "prefs.sqlite", "");
  KeyValueStore store(dir.path());
  EXPECT_TRUE(store.isPersistent());
  EXPECT_TRUE(store.movedAsidePath().empty());
  EXPECT_TRUE(corruptCopiesIn(dir.path()).empty());
  EXPECT_TRUE(store.setInt("k", 1));
}

// ---- unusable files -----------------------------------------------------------------------

struct BadFileCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  // A plain function pointer is enough because the lambdas below capture nothing.
  void (*make)(const fs::path& file);
};

// Has no store member: the bad file must be on disk before a store is constructed on that folder.
class KeyValueStoreBadFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(KeyValueStoreBadFileTest, IsMovedAsideKeptAndTheStoreStartsEmpty) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite";
  GetParam().make(file);
  // Read before the store opens, since opening is what moves the file.
  const std::string original = readFile(file);

  LogCapture cap;
  KeyValueStore store(dir.path());

  auto aside = corruptCopiesIn(dir.path());
  // Exactly one match also means that no -wal or -shm companion was left beside the copy.
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(store.movedAsidePath(), aside[0]);
  EXPECT_EQ(readFile(aside[0]), original) << "the old file is kept byte for byte";
  EXPECT_TRUE(cap.contains(aside[0].string())) << "the log says where the old file went";
  EXPECT_TRUE(store.isPersistent());
  EXPECT_FALSE(store.hasKey("curUseHeroId"));
  EXPECT_EQ(store.getInt("curUseHeroId", 1), 1);

  // The fresh file works and persists.
  ASSERT_TRUE(store.setInt("curUseHeroId", 3));
  store.close();
  KeyValueStore again(dir.path());
  EXPECT_EQ(again.getInt("curUseHeroId", 1), 3);
  // Still one copy: the replacement file was accepted on reopening and not moved aside in its
  // turn.
  EXPECT_EQ(corruptCopiesIn(dir.path()).size(), 1u);
}

// The cases run from bytes that are no database, through valid databases with a different schema,
// to one with the right schema and damaged pages. The "SQLite format 3" case stops one byte short
// of the 16-byte signature, which ends in a NUL.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KeyValueStoreBadFileTest,
    ::testing::Values(
        BadFileCase{"GarbageBytes",
                    [](const fs::path& f) { writeFile(f, std::string("this is not a database\x01\x02\xff", 25)); }},
        BadFileCase{"TruncatedHeader", [](const fs::path& f) { writeFile(f, "SQLite format 3"); }},
        BadFileCase{"PrefsWithoutTypeColumn",
                    [](const fs::path& f) {
                      rawExec(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('a',1);");
                    }},
        BadFileCase{"PrefsWithoutKindCheck",
                    [](const fs::path& f) {
                      // Differs from the store's own table only in the missing CHECK, so looking
                      // at column names alone would not tell them apart.
                      rawExec(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);");
                    }},
        BadFileCase{"OtherTablesOnly",
                    [](const fs::path& f) { rawExec(f, "CREATE TABLE scores(id INTEGER, points INTEGER);"); }},
        // Anything beyond the prefs table means the file is not ours: a trigger or a view could
        // change what the game stores (one such trigger lost four keys in one battle).
        BadFileCase{"ATriggerThatDeletesOnUpdate",
                    [](const fs::path& f) {
                      // The table text ends in a semicolon, so further statements can follow it in
                      // one call. With this trigger, updating one key would delete all the others.
                      rawExec(f, std::string(kPrefsTable) + "INSERT INTO prefs VALUES('userExp','int',5);"
                                 "CREATE TRIGGER eat AFTER UPDATE ON prefs BEGIN DELETE FROM prefs WHERE key <> NEW.key; END;");
                    }},
        BadFileCase{"AViewBesidesPrefs",
                    [](const fs::path& f) { rawExec(f, std::string(kPrefsTable) + "CREATE VIEW v AS SELECT key FROM prefs;"); }},
        BadFileCase{"AnIndexBesidesPrefs",
                    [](const fs::path& f) { rawExec(f, std::string(kPrefsTable) + "CREATE INDEX byType ON prefs(type);"); }},
        BadFileCase{"ATableNamedAlmostLikeSqlitesOwn",
                    [](const fs::path& f) { rawExec(f, std::string(kPrefsTable) + "CREATE TABLE sqliteXnotes(a);"); }},
        BadFileCase{"DamagedPages",
                    [](const fs::path& f) {
                      // The page size has to be set before the first table exists. 400 rows of 100
                      // characters are over 40,000 bytes, which spreads them over more than 78
                      // pages of 512, and the DELETE journal mode keeps everything in this one
                      // file.
                      rawExec(f,
                              "PRAGMA page_size=512; PRAGMA journal_mode=DELETE;"
                              "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN "
                              "('int','real','text')), value);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400) "
                              "INSERT INTO prefs SELECT 'key'||i, 'text', printf('%.100c', 'v') FROM n;");
                      // Scribble over the middle of the file, past the header and schema page.
                      std::string bytes = readFile(f);
                      // Starting at 1024 leaves the first two pages whole, so the file still opens
                      // and shows the right table; the damage lies in the pages after them. The
                      // size is far above 512, so the unsigned subtraction cannot wrap.
                      for (size_t i = 1024; i < bytes.size() - 512; i += 7) bytes[i] = static_cast<char>(0xA5);
                      writeFile(f, bytes);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyValueStoreOpen, CompanionWalAndShmFilesMoveWithTheBadFile) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite";
  writeFile(file, "garbage garbage garbage garbage");
  writeFile(dir.path() / "prefs.sqlite-wal", "old wal");
  writeFile(dir.path() / "prefs.sqlite-shm", "old shm");
  KeyValueStore store(dir.path());
  fs::path aside = store.movedAsidePath();
  ASSERT_FALSE(aside.empty());
  // SQLite finds a log by adding -wal to the database's name, so the copy's log must carry the
  // copy's name to stay paired with it.
  EXPECT_EQ(readFile(aside.string() + "-wal"), "old wal");
  // The -shm is only an index that SQLite rebuilds from the -wal; it goes along, its bytes may not.
  EXPECT_TRUE(fs::exists(aside.string() + "-shm"));
  EXPECT_NE(readFile(dir.path() / "prefs.sqlite-wal"), "old wal") << "the old log must not feed the new file";
  EXPECT_TRUE(store.setInt("k", 1));
}

TEST(KeyValueStoreOpen, ASecondBadFileInTheSameSecondGetsItsOwnName) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite";
  // The two files have different contents, so the checks at the end can tell whether one copy
  // overwrote the other.
  writeFile(file, "first bad file, long enough to be read");
  KeyValueStore first(dir.path());
  first.close();
  writeFile(file, "second bad file, long enough to be read");
  KeyValueStore second(dir.path());
  auto aside = corruptCopiesIn(dir.path());
  ASSERT_EQ(aside.size(), 2u);
  // The first store is closed by now but still reports where its bad file went.
  EXPECT_NE(first.movedAsidePath(), second.movedAsidePath());
  EXPECT_EQ(readFile(first.movedAsidePath()), "first bad file, long enough to be read");
  EXPECT_EQ(readFile(second.movedAsidePath()), "second bad file, long enough to be read");
}

TEST(KeyValueStoreOpen, AHealthyFileLockedByAnotherProgramIsLeftAlone) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite";
  // The journal mode matters: with a rollback journal an exclusive transaction shuts out readers
  // as well, while in WAL mode they could still read and the store would not be blocked.
  rawExec(file,
          "PRAGMA journal_mode=DELETE;"
          "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN ('int','real','text')), value);"
          "INSERT INTO prefs VALUES('userExp','int',5);");
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  LogCapture cap;
  {
    // The scope destroys this store before the lock is released, so it is gone by the time the
    // file can be written again.
    KeyValueStore store(dir.path());
    EXPECT_FALSE(store.isPersistent());
    EXPECT_TRUE(store.movedAsidePath().empty());
    EXPECT_TRUE(cap.contains("leaving it untouched"));
    // The file holds 5, but the store cannot read it and answers with the default.
    EXPECT_EQ(store.getInt("userExp", 0), 0);
    EXPECT_TRUE(store.setInt("userExp", 9));  // kept in memory for the run
  }
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);

  EXPECT_TRUE(corruptCopiesIn(dir.path()).empty());
  KeyValueStore later(dir.path());
  // Reads 5, not 9: the value set during the lock stayed out of the file.
  EXPECT_EQ(later.getInt("userExp", 0), 5);
}

// ---- the process-wide store ---------------------------------------------------------------

TEST(KeyValueStoreShared, OpensOnTheDataFolderAndFollowsItWhenReset) {
  TempDir a, b;
  setDataDir(a.path());
  // The folder is set before the reset, so that the next call to shared() opens there.
  KeyValueStore::resetShared();
  KeyValueStore::shared().setInt("where", 1);
  EXPECT_EQ(KeyValueStore::shared().filePath(), a.path() / "prefs.sqlite");

  setDataDir(b.path());
  KeyValueStore::resetShared();
  EXPECT_EQ(KeyValueStore::shared().filePath(), b.path() / "prefs.sqlite");
  // The key was written in the first folder, so finding it here would mean the old store was still
  // in use.
  EXPECT_FALSE(KeyValueStore::shared().hasKey("where"));

  // Lets go of the store on the second folder before the temporary folders are deleted, then
  // clears the data folder so that later tests in this process do not inherit a deleted path.
  KeyValueStore::resetShared();
  setDataDir({});
  // What was written through the shared store is still in the first folder after the switch.
  EXPECT_EQ(KeyValueStore(a.path()).getInt("where", 0), 1);
}

}  // namespace
}  // namespace fh
