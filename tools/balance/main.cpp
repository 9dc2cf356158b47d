// fh_balance: how far the bot gets with each hero and profile over many seeded battles.
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "game/data/MapLevelEntity.h"
#include "tools/balance/Profile.h"
#include "tools/balance/Report.h"

namespace fs = std::filesystem;
using namespace fh::balance;

namespace {

struct Config {
  int runs = 30;
  int jobs = 6;
  int firstSeed = 1;
  std::vector<int> heroes{1, 2, 3, 4};
  std::vector<ProfileKind> profiles{ProfileKind::Fresh, ProfileKind::Veteran};
  std::string binary = FH_GAME_BINARY;
  std::string prepareOnly;  // --prepare DIR: write the first hero's first profile there and stop
};

// Any positive hero number gets past the option parser, so ids outside the table fall back to "?".
const char* heroName(int id) {
  static const char* names[] = {"?", "archer", "warrior", "assassin", "mage"};
  return id >= 1 && id <= 4 ? names[id] : names[0];
}

// Strict on purpose: every part must be a whole number of at least 1, so "3x" and "1,,2" are
// refused. On failure out may hold the parts read before the bad one.
bool parseInts(const std::string& text, std::vector<int>& out) {
  out.clear();
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    char* end = nullptr;
    long v = std::strtol(part.c_str(), &end, 10);
    if (part.empty() || *end || v < 1) return false;
    out.push_back(static_cast<int>(v));
  }
  return !out.empty();
}

// Returns the exit status 2, so main can report and leave in one statement.
int usage(const char* why) {
  std::fprintf(stderr,
               "fh_balance: %s\nusage: fh_balance [--runs N] [--jobs N] [--seed FIRST] [--heroes 1,2,3,4] "
               "[--profiles fresh,veteran] [--binary PATH] [--prepare DIR]\n",
               why);
  return 2;
}

// Quotes a word for the POSIX shell, where nothing is special inside single quotes except the
// quote itself. That one closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// One headless battle; the bot's lines and the exit status.
RunResult runOnce(const Config& c, int hero, const fs::path& profile, const fs::path& runDir, int seed) {
  // Each battle starts from a new copy of the profile, so whatever an earlier battle left in the
  // worker's folder cannot influence this one.
  std::error_code ec;
  fs::remove_all(runDir, ec);
  fs::copy(profile, runDir, fs::copy_options::recursive, ec);
  const std::string cmd = quote(c.binary) + " --headless --battle " + std::to_string(hero) + " --autoplay --seed " +
                          std::to_string(seed) + " --fixed-dt 0.016666667 --data-dir " + quote(runDir.string()) +
                          " 2>/dev/null";
  std::string output;
  // Stays -1 when no shell could be started or it ended by a signal. summarize then counts the run
  // as failed, unless it reported being stuck.
  int status = -1;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    const int raw = pclose(p);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  fs::remove_all(runDir, ec);
  RunResult r = parseRun(output, status);
  r.seed = seed;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  Config c;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Every option takes a value, so the arguments are read in pairs and a last word on its own is
    // refused.
    if (i + 1 >= argc) return usage((a + " needs a value").c_str());
    const std::string v = argv[++i];
    std::vector<int> list;
    if (a == "--runs" && parseInts(v, list) && list.size() == 1) c.runs = list[0];
    else if (a == "--jobs" && parseInts(v, list) && list.size() == 1) c.jobs = list[0];
    else if (a == "--seed" && parseInts(v, list) && list.size() == 1) c.firstSeed = list[0];
    else if (a == "--heroes" && parseInts(v, list)) c.heroes = list;
    else if (a == "--binary") c.binary = v;
    else if (a == "--prepare") c.prepareOnly = v;
    else if (a == "--profiles") {
      c.profiles.clear();
      std::stringstream in(v);
      std::string name;
      while (std::getline(in, name, ',')) {
        ProfileKind k;
        if (!parseProfileKind(name, k)) return usage(("unknown profile '" + name + "'").c_str());
        c.profiles.push_back(k);
      }
    } else {
      return usage(("bad option or value: " + a + " " + v).c_str());
    }
  }

  fh::log().set_level(spdlog::level::warn);  // the profile code's chatter is not the report
  // Handled after all options are read, so --heroes and --profiles count wherever they stand on
  // the command line.
  if (!c.prepareOnly.empty()) {
    std::string error;
    if (prepareProfile(c.prepareOnly, c.heroes.front(), c.profiles.front(), error)) return 0;
    std::fprintf(stderr, "fh_balance: %s\n", error.c_str());
    return 1;
  }
  // mkdtemp writes the final name over the X characters, so this must be a writable array, not a
  // pointer to a literal.
  char pattern[] = "/tmp/fh_balance.XXXXXX";
  if (!mkdtemp(pattern)) return usage("cannot make a temporary folder");
  const fs::path root = pattern;
  const auto started = std::chrono::steady_clock::now();
  double gameSeconds = 0;

  // Pairs are handled one after another. prepareProfile switches the data folder and shared stores
  // of the whole process, so it must not run while workers are active; they are joined before the
  // next round.
  for (ProfileKind kind : c.profiles)
    for (int hero : c.heroes) {
      const fs::path profile = root / (std::string(profileName(kind)) + "_hero" + std::to_string(hero));
      std::string error;
      if (!prepareProfile(profile, hero, kind, error)) {
        std::fprintf(stderr, "fh_balance: cannot prepare the %s profile of hero %d: %s\n", profileName(kind), hero,
                     error.c_str());
        return 1;
      }
      // Read only after prepareProfile, which loads the game tables. The highest level of theme 1
      // sets the number of rows.
      int levels = 0;
      for (const auto& row : MapLevelEntity::getInstance()->dataList)
        if (row.theme == 1) levels = std::max(levels, row.level);

      // Sized before the threads start, so each run writes its own slot without a lock. The
      // results stay in seed order, whichever battle ends first.
      std::vector<RunResult> results(static_cast<size_t>(c.runs));
      std::atomic<int> next{0};
      std::vector<std::thread> pool;
      // One folder per worker, not per run: the worker uses it again for its next battle, and no
      // two workers share one.
      for (int j = 0; j < std::max(1, c.jobs); ++j)
        pool.emplace_back([&, j] {
          // The atomic counter hands out each index once. With the defaults, 30 runs get seeds 1
          // to 30, and each worker stops at its first number past the end.
          for (int k = next++; k < c.runs; k = next++)
            results[static_cast<size_t>(k)] =
                runOnce(c, hero, profile, root / ("run" + std::to_string(j)), c.firstSeed + k);
        });
      for (auto& t : pool) t.join();
      for (const RunResult& r : results)
        for (const LevelClear& l : r.clears) gameSeconds += l.seconds;

      const std::string title = std::string("hero ") + std::to_string(hero) + " (" + heroName(hero) + "), " +
                                profileName(kind) + " profile";
      std::fputs(formatSummary(title, summarize(results, levels)).c_str(), stdout);
      // Shows each table as soon as it is done, even when the output goes to a pipe.
      std::fflush(stdout);
    }

  std::error_code ec;
  fs::remove_all(root, ec);
  // Includes the time for preparing profiles, while the game seconds leave out levels that were
  // not cleared.
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("wall time %.1f s (%.0f game seconds on cleared levels)\n", wall, gameSeconds);
  return 0;
}
