// What survives the process, and what must never reach the save file or the log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/data/GameData.h"
#include "game/data/UserData.h"
#include "tests/game/data/UserDataFixture.h"

extern char** environ;

namespace userdata_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "Zq7#pw-never-plain";
constexpr const char* kChildDataEnv = "FH_USERDATA_CHILD_DATA_DIR";
constexpr const char* kChildTablesEnv = "FH_USERDATA_CHILD_TABLES_DIR";

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of the key-value store in the folder (the database, its WAL and shared memory).
std::vector<fs::path> storeFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind("prefs.sqlite", 0) == 0) files.push_back(entry.path());
  return files;
}

// Rows of prefs that hold the text anywhere in their key or value, read with SQLite itself.
int rowsMentioning(const fs::path& file, const std::string& text) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return -1;
  }
  sqlite3_stmt* s = nullptr;
  int count = -1;
  if (sqlite3_prepare_v2(db,
                         "SELECT count(*) FROM prefs WHERE key = 'password' OR instr(key, ?1) > 0 "
                         "OR instr(CAST(value AS TEXT), ?1) > 0",
                         -1, &s, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(s, 1, text.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW) count = sqlite3_column_int(s, 0);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return count;
}

void expectNowhereInTheStore(const fs::path& dir, const std::string& secret) {
  std::vector<fs::path> files = storeFiles(dir);
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) EXPECT_EQ(readBytes(f).find(secret), std::string::npos) << f;
  EXPECT_EQ(rowsMentioning(dir / fh::KeyValueStore::kFileName, secret), 0);
}

// A save written by an older build, closed as such a build would have left it.
void writeOldSaveWithPlainPassword(const fs::path& dir) {
  fh::KeyValueStore old(dir);
  old.setString("password", kPassword);
  old.setString("account", "ann");
}

void expectNotLogged(const fh::LogCapture& log, const std::string& secret) {
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// ---- the password -------------------------------------------------------------------------------

TEST_F(UserDataTest, ThePasswordNeverReachesTheStoreFileOrTheLog) {
  UserData& u = initProfile();
  u.setAccount("ann");
  u.setPassword(kPassword);
  EXPECT_EQ(u.getPassword(), kPassword);

  expectNowhereInTheStore(dataDir(), kPassword);
  resetProfileState();  // closes the store: the WAL is folded into the file
  expectNowhereInTheStore(dataDir(), kPassword);

  EXPECT_EQ(initProfile().getPassword(), kPassword);
  expectNotLogged(log(), kPassword);
}

TEST_F(UserDataTest, APlainPasswordIsTakenOverOnceAndDeleted) {
  writeOldSaveWithPlainPassword(dataDir());
  UserData& u = initProfile();
  EXPECT_EQ(u.getPassword(), kPassword);
  EXPECT_FALSE(store().hasKey("password"));
  EXPECT_EQ(fh::CredentialStore::shared().load(UserData::kPasswordCredential), kPassword);
  EXPECT_EQ(store().getString("account", ""), "ann");

  // Once the store is closed, not even the freed page of the old row may keep the text (the
  // store's SQLite overwrites deleted content).
  resetProfileState();
  expectNowhereInTheStore(dataDir(), kPassword);
  EXPECT_EQ(initProfile().getPassword(), kPassword);  // now from the credential store alone
  expectNotLogged(log(), kPassword);
}

// Right after the move, with the store still open as in a run killed from here on: no file of
// the save holds the clear text any more (the old page used to wait in the log for a clean exit).
TEST_F(UserDataTest, ThePlainPasswordIsGoneFromEveryFileRightAfterTheMove) {
  writeOldSaveWithPlainPassword(dataDir());
  UserData& u = initProfile();
  EXPECT_EQ(u.getPassword(), kPassword);
  EXPECT_FALSE(store().hasKey("password"));
  expectNowhereInTheStore(dataDir(), kPassword);
}

// A damaged old save is kept, but not with the password in it: the password moves into the
// credential store first, then the copy is wiped of it.
TEST_F(UserDataTest, ADamagedOldSaveIsKeptWithoutThePassword) {
  writeOldSaveWithPlainPassword(dataDir());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dataDir() / "prefs.sqlite").c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE VIEW leftover AS SELECT key FROM prefs;", nullptr, nullptr, nullptr);
  sqlite3_close(db);

  UserData& u = initProfile();
  const fs::path aside = store().movedAsidePath();
  ASSERT_FALSE(aside.empty());
  for (const char* suffix : {"", "-wal", "-shm"})
    EXPECT_EQ(readBytes(aside.string() + suffix).find(kPassword), std::string::npos) << suffix;
  EXPECT_NE(readBytes(aside).find("ann"), std::string::npos) << "the rest of the copy is kept";
  EXPECT_EQ(fh::CredentialStore::shared().load(UserData::kPasswordCredential), kPassword);
  EXPECT_EQ(u.getPassword(), kPassword);
  expectNotLogged(log(), kPassword);
}

TEST_F(UserDataTest, AnEmptyPasswordRemovesTheStoredOne) {
  UserData& u = initProfile();
  u.setPassword(kPassword);
  u.setPassword("");
  EXPECT_FALSE(fh::CredentialStore::shared().load(UserData::kPasswordCredential).has_value());
  EXPECT_EQ(restart().getPassword(), "");
}

// ---- persistence across processes ----------------------------------------------------------------

// Runs this test binary again with only `filter`, the given extra environment, and its output
// collected; returns the exit status (or -1) and the output.
int runChild(const std::string& filter, const std::vector<std::string>& extraEnv, std::string& output,
             const fs::path& outFile) {
  std::vector<std::string> env;
  // The child must not write over the parent's test report.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("GTEST_OUTPUT=", 0) != 0) env.emplace_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string filterArg = "--gtest_filter=" + filter;
  std::vector<char*> argv = {self.data(), filterArg.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  output = readBytes(outFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(UserDataTest, ChangesAreReadBackByANewProcess) {
  UserData& u = initProfile();
  u.changeMaterial(MaterialType::Gold, 1234);
  u.changeMaterial(std::string("2:56;10:7"));
  u.addHeroAddPoint(2, HeroBaseDataType::Atk);
  u.setHeroAddPoint(2, HeroBaseDataType::SuckBlood, 10);
  u.unlockSkin(11);
  u.changeHeroUseSkin(1, 11);
  u.unlockWeapon(42);
  u.changeHeroUseWeapon(2, 42);
  u.upgradeHeroSkillLevel(3);
  u.setPassMapLevel(2, 5);
  u.getAchievementReward(3);
  u.addUserExp(120);
  u.addKillEnemy(33);
  u.addGuideStep();
  u.setCurUseHeroId(2);
  u.changeCurMapId(2);
  u.setName("Persisted");
  u.setAccount("ann");
  u.setPassword(kPassword);
  u.setIsOpenMusic(false);
  u.setIsOpenSound(false);
  u.setIsOpenVibrate(false);
  u.setLanguage(2);
  u.setGraphicLevel(3);
  u.setFpsLevel(1);
  resetProfileState();  // this process lets go of every file

  std::string output;
  int status = runChild("UserDataChildProcess.ReadsBackThePersistedProfile",
                        {std::string(kChildDataEnv) + "=" + dataDir().string(),
                         std::string(kChildTablesEnv) + "=" + tablesRoot().string()},
                        output, tablesRoot() / "child-output.txt");
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[       OK ] UserDataChildProcess.ReadsBackThePersistedProfile"), std::string::npos)
      << output;
}

// Runs only as the child of the test above (it names the folders through the environment).
TEST(UserDataChildProcess, ReadsBackThePersistedProfile) {
  const char* dataDir = std::getenv(kChildDataEnv);
  const char* tables = std::getenv(kChildTablesEnv);
  if (!dataDir || !tables) GTEST_SKIP() << "runs as a child process of ChangesAreReadBackByANewProcess";
  fh::setDataDir(dataDir);
  fh::resources().setRoots({tables});
  resetProfileState();

  UserData& u = *UserData::getInstance();
  u.init();
  EXPECT_EQ(u.getMaterial(MaterialType::Gold), 1234);
  EXPECT_EQ(u.getMaterial(MaterialType::Diamond), 56);
  EXPECT_EQ(u.getMaterial(MaterialType::Talent), 7);
  EXPECT_EQ(u.allHeroAddPoint.at(2), "0:1:0:0:10:");
  EXPECT_EQ(u.allHeroAddPoint.at(1), "0:0:0:0:0:");
  EXPECT_TRUE(u.isUnlockSkin(11));
  EXPECT_EQ(u.getHeroCurUseSkin(1), 11);
  EXPECT_TRUE(u.isUnlockWeapon(42));
  EXPECT_EQ(u.getHeroCurUseWeapon(2), 42);
  EXPECT_EQ(u.getHeroCurSkillLevel(3), 2);
  EXPECT_EQ(u.getPassMapLevel(2), 5);
  EXPECT_TRUE(u.checkAchievementIsGet(3));
  EXPECT_EQ(u.getUserExp(), 120);
  EXPECT_EQ(u.getUserLevel(), 2);
  EXPECT_EQ(u.getKillEnemy(), 33);
  EXPECT_EQ(u.getGuideStep(), GuideStep::FirstEnterGame);
  EXPECT_EQ(u.getCurUseHeroId(), 2);
  EXPECT_EQ(u.getCurMapId(), 2);
  EXPECT_EQ(u.getName(), "Persisted");
  EXPECT_EQ(u.getAccount(), "ann");
  EXPECT_EQ(u.getPassword(), kPassword);
  EXPECT_FALSE(u.getIsOpenMusic());
  EXPECT_FALSE(u.getIsOpenSound());
  EXPECT_FALSE(u.getIsOpenVibrate());
  EXPECT_EQ(u.getLanguage(), 2);
  EXPECT_EQ(u.getGraphicLevel(), 3);
  EXPECT_EQ(u.getFpsLevel(), 1);

  resetProfileState();
  fh::setDataDir({});
}

// ---- start-up ------------------------------------------------------------------------------------

TEST_F(UserDataTest, StartUpRefusesWhenATableIsMissing) {
  // The profile's own tables are there, the other eleven are not.
  std::string error;
  EXPECT_FALSE(loadGameData(error));
  EXPECT_NE(error.find("datas/enemy"), std::string::npos) << error;
  EXPECT_NE(error.find("datas/shop"), std::string::npos) << error;
  EXPECT_EQ(profile().getName(), "");  // the profile was not read
  EXPECT_FALSE(store().hasKey("name"));
}

TEST_F(UserDataTest, StartUpOnTheShippedTablesFillsTheProfile) {
  fh::resources().setRoots({FH_RESOURCES_DIR, FH_GENERATED_DIR});
  resetAllTables();
  std::string error;
  ASSERT_TRUE(loadGameData(error)) << error;
  EXPECT_TRUE(error.empty());
  UserData& u = profile();
  EXPECT_EQ(store().getString("name", ""), u.getName());
  EXPECT_EQ(u.allHeroAddPoint.size(), HeroConfigEntity::getInstance()->dataList.size());
  for (const HeroConfigData& hero : HeroConfigEntity::getInstance()->dataList) {
    EXPECT_EQ(u.getHeroCurUseSkin(hero.id), UserData::defaultSkinOf(hero.id));
    EXPECT_NE(SkinEntity::getInstance()->getDataById(u.getHeroCurUseSkin(hero.id)), nullptr) << hero.id;
    EXPECT_NE(WeaponEntity::getInstance()->getDataById(u.getHeroCurUseWeapon(hero.id)), nullptr) << hero.id;
  }
}

}  // namespace
}  // namespace userdata_test
