// The whole headless process as a player of the bot's battles starts it: dynamic loading, start-up,
// a battle played by the bot to its result screen, the menu after it, teardown and exit. The
// program is the fourheroes beside this benchmark's folder (build/fourheroes), or the one named by
// FH_BENCH_PROGRAM (an older build, to compare), run with --headless --autoplay --fixed-dt
// 0.016666667 on a fresh data folder each time.
//
// Counters: game_s is the game time the bot's result line reports; game_per_wall is game time
// over wall time (the goal is at least 500). startup runs --help only: loading and exit.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path gameProgram() {
  if (const char* other = std::getenv("FH_BENCH_PROGRAM"); other && *other) return other;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return self.parent_path().parent_path() / "fourheroes";
}

// Runs the program with these arguments; its standard output, or none when it could not run or
// ended with a status other than 0.
bool runProgram(const std::vector<std::string>& args, std::string& out) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  out.clear();
  char buf[4096];
  for (ssize_t n; spawned == 0 && (n = read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The game time of the bot's result line ("autoplay: result ... t=95.52 ..."), 0 without one.
double resultTime(const std::string& out) {
  const size_t line = out.find("autoplay: result ");
  const size_t t = line == std::string::npos ? line : out.find(" t=", line);
  return t == std::string::npos ? 0 : std::atof(out.c_str() + t + 3);
}

void BM_HeadlessAutoplayBattle(benchmark::State& state) {
  const std::string program = gameProgram().string();
  const std::string hero = std::to_string(state.range(0));
  double game = 0;
  for (auto _ : state) {
    state.PauseTiming();
    char dir[] = "/tmp/fh-bench-headless-XXXXXX";
    if (!mkdtemp(dir)) {
      state.SkipWithError("no temporary folder");
      break;
    }
    state.ResumeTiming();
    std::string out;
    const bool ok = runProgram({program, "--headless", "--battle", hero, "--autoplay", "--seed", "1", "--fixed-dt",
                                "0.016666667", "--data-dir", dir},
                               out);
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(dir, ec);
    state.ResumeTiming();
    if (!ok || resultTime(out) <= 0) {
      state.SkipWithError(("the battle did not end with a result: " + program).c_str());
      break;
    }
    game += resultTime(out);
  }
  state.counters["game_s"] = benchmark::Counter(game, benchmark::Counter::kAvgIterations);
  state.counters["game_per_wall"] = benchmark::Counter(game, benchmark::Counter::kIsRate);
}
// Hero ids 1 to 4: archer, warrior, assassin, mage.
BENCHMARK(BM_HeadlessAutoplayBattle)->DenseRange(1, 4)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HeadlessStartup(benchmark::State& state) {
  const std::string program = gameProgram().string();
  for (auto _ : state) {
    std::string out;
    if (!runProgram({program, "--help"}, out)) {
      state.SkipWithError(("cannot run " + program).c_str());
      break;
    }
  }
}
BENCHMARK(BM_HeadlessStartup)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
