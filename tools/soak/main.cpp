// fh_soak: autoplay battles back to back in this one process, with varied heroes, start levels
// and seeds, for a given time; samples the process's resident memory every second, prints the
// curve and fails when memory grows (README.md beside this file).
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "engine/core/log.h"
#include "tools/soak/Soak.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

struct Config {
  double minutes = 30;
  unsigned firstSeed = 1;
  double maxGrowthMb = 8;
  double warmupMinutes = -1;  // default: a fifth of the run, at most 2 minutes
};

// Returns the exit status so that main can report and leave in one statement.
int usage(const std::string& why) {
  std::fprintf(stderr,
               "fh_soak: %s\nusage: fh_soak [--minutes N] [--seed FIRST] [--max-growth-mb MB] [--warmup-minutes N]\n",
               why.c_str());
  return 2;
}

// Accepts the text only if strtod consumes all of it, so "5x" and "" fail. The negated range test
// also rejects NaN, for which both comparisons are false. On failure out keeps its old value.
bool number(const char* text, double lo, double hi, double& out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Config cfg;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    double d = 0;
    // A value is skipped with ++i only when its option matched and the number was in range;
    // everything else falls through to the usage error.
    if (a == "--minutes" && v && number(v, 0.1, 24 * 60, cfg.minutes)) ++i;
    else if (a == "--seed" && v && number(v, 0, 4294967295.0, d)) cfg.firstSeed = static_cast<unsigned>(d), ++i;
    else if (a == "--max-growth-mb" && v && number(v, 0, 1e6, cfg.maxGrowthMb)) ++i;
    else if (a == "--warmup-minutes" && v && number(v, 0, 24 * 60, cfg.warmupMinutes)) ++i;
    else return usage("bad option '" + a + "'" + (v ? std::string(" ") + v : ""));
  }
  // number() refuses negative values, so a negative warm-up means the option was not given. A
  // 30-minute run gets 2 minutes, a 5-minute run gets 1.
  if (cfg.warmupMinutes < 0) cfg.warmupMinutes = std::min(2.0, cfg.minutes / 5);

  // mkdtemp overwrites the X characters in place, so this must be a writable array.
  char pattern[] = "/tmp/fh-soak-XXXXXX";
  if (!mkdtemp(pattern)) return usage("cannot make a temporary folder");
  const fs::path work = pattern;
  const fs::path dataDir = work / "data";
  const fs::path battleLog = work / "battles.log";

  // The soak's own lines go to the real stdout; the bot's lines and the game's log to a file.
  FILE* out = fdopen(dup(STDOUT_FILENO), "w");
  const int logFd = ::open(battleLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!out || logFd < 0) return usage("cannot open " + battleLog.string());
  // Flush before the descriptor is switched, or text still buffered would end up in the battle
  // log. The stream out keeps the real stdout because it owns a duplicate made before dup2.
  std::fflush(stdout);
  dup2(logFd, STDOUT_FILENO);
  dup2(logFd, STDERR_FILENO);
  fh::log().set_level(spdlog::level::warn);

  std::fprintf(out, "soak: %.1f minutes, warm-up %.1f, growth limit %.1f MB, data %s, battle log %s\n", cfg.minutes,
               cfg.warmupMinutes, cfg.maxGrowthMb, dataDir.c_str(), battleLog.c_str());
  std::fflush(out);

  const auto start = clock_type::now();
  // Sample times, the loop limit and battle times all come from this one steady clock, so they
  // share a zero point.
  auto elapsed = [&] { return std::chrono::duration<double>(clock_type::now() - start).count(); };
  std::vector<fh::soak::Sample> samples;
  std::mutex samplesMutex;
  std::atomic<bool> done{false};
  // Samples are appended in time order, as curve and judge need. The pause is cut into ten 100 ms
  // slices so that the thread notices done quickly and the join at the end is short.
  std::thread sampler([&] {
    while (!done) {
      {
        std::lock_guard<std::mutex> lock(samplesMutex);
        samples.push_back({elapsed(), static_cast<double>(fh::soak::residentBytes()) / (1024.0 * 1024.0)});
      }
      for (int i = 0; i < 10 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });

  int battles = 0, stuck = 0, failed = 0;
  // The time is checked only between battles, so one that has begun runs to its end and the total
  // can exceed the requested minutes.
  while (elapsed() < cfg.minutes * 60) {
    const int hero = 1 + battles % 4;
    // Steps of 5 modulo 16 visit all 16 levels before repeating: 1, 6, 11, 16, 5 and so on. Hero
    // and level pairs therefore recur every 16 battles, while the seed keeps rising.
    const int level = 1 + (battles * 5) % 16;
    const unsigned seed = cfg.firstSeed + static_cast<unsigned>(battles);
    std::string error;
    auto options = fh::app::parseOptions({"--headless", "--battle", std::to_string(hero), "--level", std::to_string(level),
                                          "--autoplay", "--seed", std::to_string(seed), "--fixed-dt", "0.016666667",
                                          "--data-dir", dataDir.string()},
                                         error);
    if (!options) return usage(error);
    const double t0 = elapsed();
    const int status = fh::app::run(*options);
    std::fflush(stdout);
    ++battles;
    // Status 4 is counted apart because it does not fail the run; other nonzero statuses do.
    if (status == 4) ++stuck;
    else if (status != 0) ++failed;
    // Every battle in the battle log, every twentieth and every unexpected end here.
    std::printf("soak: battle %d hero %d level %d seed %u status %d\n", battles, hero, level, seed, status);
    // battles has already been incremented, so this picks battles 1, 21, 41 and so on.
    if (battles % 20 == 1 || (status != 0 && status != 4)) {
      std::fprintf(out, "soak: battle %d hero %d level %d seed %u status %d wall %.1fs rss %.1f MB\n", battles, hero,
                   level, seed, status, elapsed() - t0,
                   static_cast<double>(fh::soak::residentBytes()) / (1024.0 * 1024.0));
      std::fflush(out);
    }
  }
  // Must come before the join, since the sampler loops until it sees the flag. After the join the
  // main thread can read samples without the lock.
  done = true;
  sampler.join();

  for (const std::string& line : fh::soak::curve(samples, 60)) std::fprintf(out, "%s\n", line.c_str());
  const fh::soak::Verdict v = fh::soak::judge(samples, cfg.warmupMinutes * 60, cfg.maxGrowthMb);
  std::fprintf(out,
               "soak: %d battles (%d stuck, %d failed) in %.1f minutes; rss after warm-up %.1f -> %.1f MB "
               "(growth %+.1f MB, slope %+.2f MB/h, %zu samples)\n",
               battles, stuck, failed, elapsed() / 60, v.firstMb, v.lastMb, v.growthMb, v.slopeMbPerHour, v.samples);
  // Exit status is 0 for a pass, 1 for memory growth or failed battles, 2 for too few samples. The
  // check for failed battles comes last, so it turns a 2 into a 1.
  int status = 0;
  if (!v.enoughSamples) {
    std::fprintf(out, "soak: too few samples after the warm-up to judge; run longer\n");
    status = 2;
  } else if (v.grew) {
    std::fprintf(out, "soak: FAIL: memory grew by %.1f MB (limit %.1f MB)\n", v.growthMb, cfg.maxGrowthMb);
    status = 1;
  }
  if (failed > 0) {
    std::fprintf(out, "soak: FAIL: %d battles ended with an unexpected status (see %s)\n", failed, battleLog.c_str());
    status = 1;
  }
  if (status == 0) {
    std::fprintf(out, "soak: ok\n");
    std::error_code ec;
    // Only a passing run deletes the work folder; otherwise the battle log stays for inspection.
    // With ec a failed removal does not throw or change the status.
    fs::remove_all(work, ec);
  }
  std::fclose(out);
  return status;
}
