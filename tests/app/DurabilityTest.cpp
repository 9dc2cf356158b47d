// Durability: a child process plays battles on one save and is killed with SIGKILL at random
// moments (seeded). After every kill the save opens as ours, passes SQLite's integrity check and
// holds every value whose write the child had logged as committed before it died.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "engine/store/KeyValueStore.h"
#include "support/harness.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildDirEnv = "FH_DURABILITY_DATA_DIR";
constexpr const char* kChildLogEnv = "FH_DURABILITY_LOG";

// What the store holds for a key, as text: "int 5", "real 2.5", "text abc", or "none".
std::string describeValue(fh::KeyValueStore& store, const std::string& key) {
  auto kind = store.kindOf(key);
  if (!kind) return "none";
  switch (*kind) {
    case fh::KeyValueStore::Kind::Int: return "int " + std::to_string(store.getInt(key, 0));
    case fh::KeyValueStore::Kind::Real: {
      std::ostringstream s;
      s.precision(9);
      s << store.getFloat(key, 0);
      return "real " + s.str();
    }
    case fh::KeyValueStore::Kind::Text: return "text " + store.getString(key, "");
  }
  return "none";
}

pid_t spawnChild(const fs::path& dataDir, const fs::path& logFile) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("GTEST_OUTPUT=", 0) != 0) env.emplace_back(*e);
  env.push_back(std::string(kChildDirEnv) + "=" + dataDir.string());
  env.push_back(std::string(kChildLogEnv) + "=" + logFile.string());
  env.push_back("SDL_AUDIODRIVER=dummy");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=Durability.ChildPlaysUntilKilled";
  std::vector<char*> argv = {self.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string integrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return result;
}

TEST(Durability, ASaveKilledAtRandomMomentsKeepsEveryLoggedWrite) {
  fh::test::TempDir dir;
  const fs::path data = dir.path() / "data";
  const fs::path logFile = dir.path() / "commits.log";
  std::mt19937 rng(20240519);
  // Killed at a random moment once the child has begun to write (start-up takes its own time,
  // more of it in a sanitizer build).
  std::uniform_int_distribution<int> delayMs(0, 600);
  std::map<std::string, std::string> logged;  // the last committed value of every key, all trials
  size_t linesSeen = 0;
  int trialsWithWrites = 0;
  for (int trial = 0; trial < 24; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::error_code ec;
    const auto logged0 = fs::exists(logFile, ec) ? fs::file_size(logFile, ec) : 0;
    const pid_t child = spawnChild(data, logFile);
    ASSERT_GT(child, 0);
    for (int waited = 0; waited < 3000 && (fs::exists(logFile, ec) ? fs::file_size(logFile, ec) : 0) == logged0; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was still playing when killed";

    // The commits logged so far (whole lines only: each is one write).
    std::ifstream in(logFile);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line)) {
      if (n++ < linesSeen || in.eof()) continue;
      const size_t tab = line.find('\t');
      if (tab != std::string::npos) logged[line.substr(0, tab)] = line.substr(tab + 1);
    }
    if (n > linesSeen) ++trialsWithWrites;
    linesSeen = n;

    ASSERT_EQ(integrityCheck(data / fh::KeyValueStore::kFileName), "ok");
    fh::KeyValueStore save(data);
    ASSERT_TRUE(save.isPersistent()) << save.notSavedReason();
    ASSERT_TRUE(save.movedAsidePath().empty()) << "the save was taken for damaged";
    // The kill may fall between a commit and its log line: one key may be newer than logged.
    int newer = 0;
    for (const auto& [key, value] : logged) {
      const std::string stored = describeValue(save, key);
      if (stored != value) {
        ++newer;
        EXPECT_LE(newer, 1) << key << ": logged " << value << ", stored " << stored;
      }
    }
  }
  std::printf("durability: 24 kills, %d while writing; %zu commits logged over %zu keys\n", trialsWithWrites,
              linesSeen, logged.size());
  EXPECT_EQ(trialsWithWrites, 24) << "every kill falls while the child plays and writes";
  EXPECT_TRUE(logged.count("killEnemy")) << "battles were played";
}

// The child: battles back to back on the save, each commit logged with one write() once done.
TEST(Durability, ChildPlaysUntilKilled) {
  const char* dataDir = std::getenv(kChildDirEnv);
  const char* logPath = std::getenv(kChildLogEnv);
  if (!dataDir || !logPath) GTEST_SKIP() << "runs as the child of ASaveKilledAtRandomMomentsKeepsEveryLoggedWrite";
  const int log = ::open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(log, 0);
  fh::KeyValueStore::setCommitListener([log](const std::string& key) {
    const std::string line = key + "\t" + describeValue(fh::KeyValueStore::shared(), key) + "\n";
    if (::write(log, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(5);
  });
  for (unsigned seed = static_cast<unsigned>(::getpid());; ++seed) {
    std::string error;
    auto options = fh::app::parseOptions({"--headless", "--battle", std::to_string(1 + seed % 4), "--autoplay", "--seed",
                                          std::to_string(seed), "--fixed-dt", "0.016666667", "--data-dir", dataDir},
                                         error);
    ASSERT_TRUE(options) << error;
    fh::app::run(*options);
  }
}

}  // namespace
