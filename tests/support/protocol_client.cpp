/*
 * Starts the game server as a child process and follows it through two channels: its first stdout
 * line gives the ports, its stderr goes to a log file. stop() ends and collects it, also from the
 * destructor.
 */
#include "support/protocol_client.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace fh::test {

GameServerProcess::GameServerProcess(const std::string& dataDir, const std::vector<std::string>& extraArgs) {
  int out[2];
  if (pipe(out) != 0) return;
  const std::string program = std::string(FH_BINARY_DIR) + "/fh_gameserver";
  const std::string db = dataDir + "/accounts.sqlite";
  logFile_ = dataDir + "/fh_gameserver.log";
  // Port 0 lets the system choose, so servers of parallel tests do not collide.
  std::vector<std::string> args = {program,  "--port", "0",         "--http-port", "0", "--bind", "127.0.0.1",
                                   "--db",   db,       "--fast-password-hash"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    ::close(out[0]);
    FILE* log = std::fopen(logFile_.c_str(), "w");
    if (log) dup2(fileno(log), 2);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // execv() needs a null at the end; the pointers refer to the strings in args, which must stay
    // unchanged until then.
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ::close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  char line[256] = {};
  // Blocks until the server reports, so the ports are known when the constructor returns. If it
  // ends without that line, they stay 0 and running() is false.
  if (lines && std::fgets(line, sizeof line, lines))
    std::sscanf(line, "fh_gameserver listening tcp %d http %d", &tcpPort_, &httpPort_);
  if (lines) std::fclose(lines);
}

GameServerProcess::~GameServerProcess() { stop(); }

std::string GameServerProcess::log() const {
  std::ifstream in(logFile_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool GameServerProcess::waitForLog(const std::string& text, double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The whole file is read again on each round, so text written before the call counts too.
  while (log().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int GameServerProcess::stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  // A second stop(), such as the destructor's, then returns at once.
  pid_ = -1;
  tcpPort_ = 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace fh::test
