// Who may write the save: one copy of the game per data folder, a save that cannot be written
// told apart from one that cannot be read, owner-only files, and damaged copies kept without
// the values that must not stay behind.
#include <gtest/gtest.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/DataFolderLock.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/prefsRecords.h"
#include "support/harness.h"
#include "support/saveholder.h"

namespace fh {
namespace {

namespace fs = std::filesystem;
using fh::test::readFile;
using fh::test::TempDir;

// Returns the nine permission bits, or 0 when stat fails, so a missing file fails the comparisons
// with 0600 and 0700 instead of slipping through.
unsigned permissionsOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// rfind with start 0 can match at the front of the name alone, which makes it a starts-with test.
// The callers ask just whether the list is empty, so the directory's order does not matter.
std::vector<fs::path> corruptCopiesAside(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0) out.push_back(e.path());
  return out;
}

// ---- one copy of the game per data folder ---------------------------------------------------

TEST(SaveAccess, ASecondCopyReadsTheSaveAndWritesNothing) {
  TempDir dir;
  // The 120 expected further down is not written by this test, so it has to come from the save the
  // holder made.
  fh::test::SaveHolder first(dir.path());
  ASSERT_TRUE(first.holding());
  // Taken before the second store opens, so that whatever its constructor, its setInt or its
  // destructor wrote to the file would show as a difference.
  const std::string before = readFile(dir.path() / KeyValueStore::kFileName);
  {
    // Declared before the store because the line about the save being in use is logged while the
    // store is constructed.
    LogCapture log;
    KeyValueStore second(dir.path());
    EXPECT_FALSE(second.isPersistent());
    const std::string why = "is in use by another copy of the game (process " + std::to_string(first.pid()) + ")";
    EXPECT_EQ(second.notSavedReason(), why);
    EXPECT_TRUE(log.contains(why + "; this run's progress will not be kept")) << "one clear line";
    EXPECT_EQ(second.getInt("userExp", 0), 120) << "it plays on the player's progress";
    // The setter reports success although nothing reaches the disk. isPersistent() is what tells a
    // caller that the value will be lost.
    EXPECT_TRUE(second.setInt("userExp", 999));  // for this run only
    EXPECT_EQ(second.getInt("userExp", 0), 999);
  }
  // Compared inside EXPECT_TRUE so that a failure does not print two whole binary databases.
  EXPECT_TRUE(readFile(dir.path() / KeyValueStore::kFileName) == before) << "the second copy wrote nothing";
  EXPECT_TRUE(corruptCopiesAside(dir.path()).empty());
  first.quit();
  // The lock went with the process: the next start writes again.
  KeyValueStore next(dir.path());
  EXPECT_TRUE(next.isPersistent());
  // 120 and not 999: the second copy's value stayed in its memory.
  EXPECT_EQ(next.getInt("userExp", 0), 120);
}

TEST(SaveAccess, StoresOfOneProcessShareTheFolder) {
  TempDir dir;
  KeyValueStore a(dir.path());
  KeyValueStore b(dir.path());
  EXPECT_TRUE(a.isPersistent());
  EXPECT_TRUE(b.isPersistent());
  // With both stores still open, the lock is asked for a third time directly. It must be granted
  // again, because the folder is held per process and not per store.
  long holder = 0;
  std::string error;
  EXPECT_NE(DataFolderLock::acquire(dir.path(), holder, error), nullptr) << error;
}

// ---- a save that cannot be written is not a save that cannot be read -------------------------

constexpr uid_t kOtherUid = 65534;  // nobody
constexpr gid_t kOtherGid = 65534;

// The store closes on return, so the save is complete before a case changes its files. The two
// values are the ones the child looks for later.
void writeHealthySave(const fs::path& dir) {
  KeyValueStore s(dir);
  s.setInt("userExp", 250);
  s.setString("name", "Keeper");
}

// Files of the save written by someone else: as root they are given to root and this test runs
// as nobody; as another user they are only made read-only.
struct AccessCase {
  const char* name;
  // Called in the child after the save is written and before root rights are given up, since the
  // chown calls need them.
  void (*breakIt)(const fs::path& dir, bool asRoot);
  // The full text expected from notSavedReason(), which also has to begin the logged line. Its
  // last words are the system's own text for EACCES.
  const char* reason;
};

// Must stay in the namespace of AccessCase: gtest finds it by argument-dependent lookup and would
// otherwise print the parameter as raw bytes.
void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }

// As root the file goes to root with mode 0644, so the later user can read but not write it.
// Otherwise the test owns the file, and 0444 takes the write bit from the owner too.
void lockOut(const fs::path& f, bool asRoot) {
  if (asRoot) {
    // A failed chown is reported and the run goes on. The file then stays writable, and the checks
    // on the store show it.
    if (::chown(f.c_str(), 0, 0) != 0) std::perror("chown");
    ::chmod(f.c_str(), 0644);
  } else {
    ::chmod(f.c_str(), 0444);
  }
}

// Called just when running as root, because giving a file to another user needs that right.
void giveAway(const fs::path& p) {
  if (::chown(p.c_str(), kOtherUid, kOtherGid) != 0) std::perror("chown");
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in
// AccessCase. The first case locks two files but expects the -wal file to be named, so that one
// has to be reported first.
const AccessCase kAccessCases[] = {
    {"OtherUsersWalAndShm",
     [](const fs::path& dir, bool asRoot) {
       for (const char* f : {"prefs.sqlite-wal", "prefs.sqlite-shm"}) {
         // Append mode creates the file if it is absent and leaves its bytes alone if it is there.
         std::ofstream(dir / f, std::ios::app).close();  // as left by a run of another user
         lockOut(dir / f, asRoot);
       }
     },
     "cannot be written (prefs.sqlite-wal: Permission denied)"},
    {"AReadOnlySave", [](const fs::path& dir, bool asRoot) { lockOut(dir / "prefs.sqlite", asRoot); },
     "cannot be written (prefs.sqlite: Permission denied)"},
    {"AReadOnlyFolder",
     [](const fs::path& dir, bool asRoot) {
       // An owner could simply chmod the folder back, so it is given to root as well. Mode 0555
       // still lets the child list the folder and read the save.
       if (asRoot) {
         if (::chown(dir.c_str(), 0, 0) != 0) std::perror("chown");
       }
       ::chmod(dir.c_str(), 0555);
     },
     "cannot be written (the folder: Permission denied)"},
};

// Has a name of its own because gtest does not allow TEST and TEST_P to share one suite name.
class SaveAccessTest : public ::testing::TestWithParam<AccessCase> {};

// The parent sees nothing but the exit code: 0 for success, 1 for a failed check, 3 when the user
// could not be changed. The folder and files are first given to the other user, so that what
// breakIt does is the one obstacle left in each case.
TEST_P(SaveAccessTest, AHealthySaveThatCannotBeWrittenIsReadAndLeftAlone) {
  const AccessCase c = GetParam();
  TempDir dir;
  // The check runs in a child process: as root it becomes another user for good.
  EXPECT_EXIT(
      {
        const bool asRoot = ::geteuid() == 0;
        if (asRoot) giveAway(dir.path());
        writeHealthySave(dir.path());
        if (asRoot)
          for (auto& e : fs::directory_iterator(dir.path())) giveAway(e.path());
        c.breakIt(dir.path(), asRoot);
        if (asRoot && (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGid) != 0 || ::setuid(kOtherUid) != 0)) {
          // Groups and group id are dropped before the user id, because after setuid the process
          // no longer has the right to change them.
          std::perror("setuid");
          // _Exit runs no destructors, so the child leaves the temporary folder to the parent,
          // which still needs it.
          std::_Exit(3);
        }
        const std::string before = readFile(dir.path() / "prefs.sqlite");
        bool ok = true;
        auto check = [&ok](bool cond, const std::string& what) {
          // gtest failures recorded in the child would not reach the parent, so each failed check
          // goes to stderr and the rest still run.
          if (!cond) std::fprintf(stderr, "FAILED: %s\n", what.c_str());
          // One failure sticks: later successes cannot turn ok back to true.
          ok = ok && cond;
        };
        {
          LogCapture log;
          KeyValueStore store(dir.path());
          check(!store.isPersistent(), "the store knows it cannot save");
          check(store.notSavedReason() == c.reason, "reason: " + store.notSavedReason());
          check(log.contains(std::string(c.reason) + "; this run's progress will not be kept"), "the one line");
          check(store.getInt("userExp", 0) == 250 && store.getString("name", "") == "Keeper", "the save is read");
          check(store.setInt("userExp", 1) && store.getInt("userExp", 0) == 1, "the run plays on");
          check(!log.contains("not a readable database") && !log.contains("moved it"), "not called unreadable");
        }
        check(corruptCopiesAside(dir.path()).empty(), "nothing moved aside");
        check(readFile(dir.path() / "prefs.sqlite") == before, "the file untouched");
        std::fflush(stderr);
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  ::chmod(dir.path().c_str(), 0755);  // so that it can be removed
}

// gtest accepts letters, digits and underscores in these names, so the case names must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, SaveAccessTest, ::testing::ValuesIn(kAccessCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- owner-only files --------------------------------------------------------------------------

TEST(SaveAccess, TheFolderAndTheSaveAreOwnerOnlyWhateverTheUmask) {
  // With an empty mask the system strips no bits, so the narrow modes below have to be set by the
  // store itself. The mask belongs to the whole process, hence the saved value.
  const mode_t old = ::umask(0);
  TempDir root;
  // Not created here: the store has to make the folder, and with mode 0700.
  const fs::path dir = root.path() / "fourheroes";
  {
    KeyValueStore store(dir);
    store.setInt("k", 1);
    EXPECT_EQ(permissionsOf(dir), 0700u);
    // Checked while the store is open, because SQLite normally removes the -wal and -shm files
    // when the last connection closes.
    for (const char* f : {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-shm"}) EXPECT_EQ(permissionsOf(dir / f), 0600u) << f;
  }
  // A save left readable by others is narrowed; a bad one is kept owner-only.
  ::chmod((dir / "prefs.sqlite").c_str(), 0644);
  { KeyValueStore again(dir); }
  EXPECT_EQ(permissionsOf(dir / "prefs.sqlite"), 0600u);
  // 31 bytes, less than SQLite's 100-byte file header, so this cannot be opened as a database. The
  // temporary stream is flushed and closed at the end of the statement.
  std::ofstream(dir / "prefs.sqlite", std::ios::trunc) << "garbage garbage garbage garbage";
  ::chmod((dir / "prefs.sqlite").c_str(), 0666);
  KeyValueStore fresh(dir);
  // Stops here if nothing was moved, since the next check would look up an empty path.
  ASSERT_FALSE(fresh.movedAsidePath().empty());
  EXPECT_EQ(permissionsOf(fresh.movedAsidePath()), 0600u);
  // A new save has taken the old name, and the 0666 of the bad file must not carry over to it.
  EXPECT_EQ(permissionsOf(dir / "prefs.sqlite"), 0600u);
  ::umask(old);
}

// ---- the log is folded in --------------------------------------------------------------------

TEST(SaveAccess, ACheckpointLeavesNoOldPageInAnyFile) {
  TempDir dir;
  const std::string secret = "Qv9-old-page-text";
  {
    KeyValueStore s(dir.path());
    s.setString("note", secret);
  }
  // A second session: the text was already written and closed, so deleting the row has to clear
  // bytes that lie in the file.
  KeyValueStore s(dir.path());
  ASSERT_TRUE(s.deleteKey("note"));
  ASSERT_TRUE(s.checkpoint());
  for (const char* f : {"prefs.sqlite", "prefs.sqlite-wal"})
    EXPECT_EQ(readFile(dir.path() / f).find(secret), std::string::npos) << f;
  // An exact zero asks for a log that was cut, not merely marked for reuse, which would leave old
  // pages in it. file_size throws if the file is missing.
  EXPECT_EQ(fs::file_size(dir.path() / "prefs.sqlite-wal"), 0u);
}

// ---- values that must not stay in a damaged copy ----------------------------------------------

TEST(SaveAccess, AProtectedValueIsRescuedAndWipedBeforeADamagedCopyIsKept) {
  struct Case {
    const char* name;
    void (*damage)(const fs::path& file);
  };
  const Case cases[] = {
      {"a foreign trigger (still readable)",
       [](const fs::path& f) {
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         // The trigger does nothing harmful and the rows stay readable. Its mere presence in the
         // schema must be enough for the save to be moved aside.
         sqlite3_exec(db, "CREATE TRIGGER t AFTER UPDATE ON prefs BEGIN SELECT 1; END;", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
      {"scribbled pages (found by its record)",
       [](const fs::path& f) {
         std::string bytes = readFile(f);
         // SQLite's file header fills bytes 0 to 99, so the file still starts like a database. The
         // overwritten part begins with the tree header of the first page, without which the
         // tables cannot be reached, and the value has to be found in the raw bytes.
         for (size_t i = 100; i < 400 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);  // header gone
         std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
       }},
  };
  const std::string secret = "Zq7#pw-never-plain";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      // Closed before the damage is done, so the rows are in prefs.sqlite itself and not just in
      // its log.
      KeyValueStore old(dir.path());
      old.setString("account", "ann");
      old.setString("secretKey", secret);
      old.setInt("userExp", 5);
    }
    c.damage(dir.path() / "prefs.sqlite");
    std::vector<std::string> rescued;
    // Registered before the store is opened, because the rescue happens while the constructor
    // deals with the damaged file.
    KeyValueStore::protectKey("secretKey", [&rescued](const std::string& v) { rescued.push_back(v); });
    LogCapture log;
    KeyValueStore store(dir.path());
    // The handler refers to rescued, which ends with this turn of the loop, while the registration
    // is static and would outlive it.
    KeyValueStore::protectKey("secretKey", nullptr);
    ASSERT_FALSE(store.movedAsidePath().empty());
    // Equality with a one-element list asks for exactly one call with the exact text.
    EXPECT_EQ(rescued, std::vector<std::string>{secret});
    for (const char* suffix : {"", "-wal", "-shm"})
      EXPECT_EQ(readFile(store.movedAsidePath().string() + suffix).find(secret), std::string::npos) << suffix;
    // Shows that the value was wiped and not the whole copy.
    EXPECT_NE(readFile(store.movedAsidePath()).find("account"), std::string::npos) << "the rest is kept";
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace fh

namespace fh {
namespace {

// The raw form of a prefs row: header size, serial types of key, tag and value, then the bytes.
std::string record(const std::string& key, const std::string& value) {
  std::string header;
  // SQLite gives a text of n bytes the serial type 13 + 2n: 29 for the 8 letters of "hunter22",
  // 613 for 300 letters.
  const unsigned valueType = 13 + 2 * static_cast<unsigned>(value.size());
  // Below 0x80 the number is one byte. Otherwise the high bits come first, marked with 0x80: 613
  // is 4 * 128 + 101, which gives 0x84 0x65. Two bytes reach up to 16383, a value of 8185 bytes.
  std::string varint = valueType < 0x80 ? std::string(1, static_cast<char>(valueType))
                                        : std::string{static_cast<char>(0x80 | (valueType >> 7)), static_cast<char>(valueType & 0x7f)};
  // The size counts its own byte, the key type and the tag type, plus one or two bytes for the
  // value type: 4 or 5 in all.
  header += static_cast<char>(3 + varint.size());
  // Written as a single byte, so keys may have at most 57 characters.
  header += static_cast<char>(13 + 2 * key.size());
  // 13 + 2 * 4, the type of the four letters "text".
  header += static_cast<char>(21);
  header += varint;
  // The three texts follow each other with no separator; the header alone tells where one ends.
  return header + key + "text" + value;
}

TEST(PrefsRecords, TextRecordsOfTheKeyAreFoundAndWipedWhereverTheyLie) {
  struct Case {
    const char* name;
    std::string bytes;
    // nullopt means no record was recognised, and then the bytes must come back unchanged.
    std::optional<std::string> found;
  };
  const std::string longValue(300, 'p');  // a two-byte serial type
  // Finding the letters is not enough. "passwordx" starts with the key but has type 31 instead of
  // 29, and the bare text has no header at all. The cut record would be 4 + 8 + 4 + 8 = 24 bytes
  // long, so 20 bytes hold just half its value.
  const std::vector<Case> cases = {
      {"a short value", "junk" + record("password", "hunter22") + "junk", "hunter22"},
      {"a long value", record("password", longValue), longValue},
      {"the last of two copies", record("password", "old1") + "..." + record("password", "new2"), "new2"},
      {"another key", record("passwordx", "hunter22"), std::nullopt},
      {"no header before it", "passwordtexthunter22", std::nullopt},
      {"cut off at the end", record("password", "hunter22").substr(0, 20), std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wiping works in place, so a copy is passed and the original stays for comparison.
    std::string bytes = c.bytes;
    EXPECT_EQ(wipeTextRecords(bytes, "password"), c.found);
    if (c.found) EXPECT_EQ(bytes.find(*c.found), std::string::npos);
    else EXPECT_EQ(bytes, c.bytes);
    // Bytes are overwritten, not removed, so whatever follows them in a file keeps its offset.
    EXPECT_EQ(bytes.size(), c.bytes.size());
  }
}

}  // namespace
}  // namespace fh
