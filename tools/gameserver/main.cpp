// fh_gameserver: the game server of the two-player mode. See README.md.
#include <signal.h>
#include <sys/resource.h>

#include <pthread.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/gameserver/GameServer.h"

namespace {

// The defaults in this text are written by hand; those of the delays, the silence timeout and the
// relay rate come from ServerRules, so change both together.
const char* kUsage =
    "usage: fh_gameserver [options]\n"
    "  --port N             TCP port of the game (default 5555; 0 picks a free one)\n"
    "  --http-port N        HTTP port of the server list /ServerConfig.json (default 8080; 0 picks one; -1 none)\n"
    "  --bind ADDRESS       address to listen on (default :: , which takes IPv4 too)\n"
    "  --db FILE            SQLite file of the accounts (default fh_gameserver.sqlite)\n"
    "  --list-host HOST     address or host name the list advertises for this server (default 127.0.0.1)\n"
    "  --list-file FILE     serve this server list instead of a one-entry list of this server\n"
    "  --server-id N        id of this server in the list (default 1)\n"
    "  --server-name TEXT   name of this server in the list (default 一区)\n"
    "  --start-delay S      seconds from a match to the battle's start (default 3)\n"
    "  --next-map-wait S    seconds after the first portal request before the map changes anyway (default 5)\n"
    "  --silence-timeout S  seconds without a byte before a connection is closed (default 10)\n"
    "  --relay-hz N         relay ticks a second (default 1000)\n"
    "  --fast-password-hash minimum hashing cost: for tests and load runs only\n"
    "  --help\n";

// Accepts the text only if strtod uses all of it: "1.5" passes, "80x" fails because the end
// pointer stops at the x. Empty text needs its own test, since there the end pointer already
// stands on the terminating zero.
bool number(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end && *end == '\0' && !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
  gameserver::ServerOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the argument after the option and moves i past it, so the loop does not read the value
    // as an option. It exits with 2 on a missing or malformed number, so the branches below need
    // no check.
    auto value = [&](double& out) {
      if (i + 1 >= argc || !number(argv[i + 1], out)) {
        std::fprintf(stderr, "fh_gameserver: %s needs a number\n%s", a.c_str(), kUsage);
        std::exit(2);
      }
      ++i;
    };
    auto text = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "fh_gameserver: %s needs a value\n%s", a.c_str(), kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    double n = 0;
    // The comma runs value(n) before n is converted and keeps both in one branch; the cast drops a
    // fraction, so 80.9 becomes 80.
    if (a == "--port") value(n), o.tcpPort = static_cast<int>(n);
    else if (a == "--http-port") value(n), o.httpPort = static_cast<int>(n);
    else if (a == "--bind") o.bindAddress = text();
    else if (a == "--db") o.database = text();
    else if (a == "--list-host") o.listHost = text();
    else if (a == "--list-file") o.listFile = text();
    else if (a == "--server-id") value(n), o.serverId = static_cast<int>(n);
    else if (a == "--server-name") o.serverName = text();
    else if (a == "--start-delay") value(o.rules.startDelay);
    else if (a == "--next-map-wait") value(o.rules.nextMapWait);
    else if (a == "--silence-timeout") value(o.rules.silenceTimeout);
    else if (a == "--relay-hz") value(o.rules.relayHz);
    else if (a == "--fast-password-hash") o.passwordCost = gameserver::AccountStore::Cost::Fast;
    else if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "fh_gameserver: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  // Port 0 is allowed for both, as it asks for a free port, while -1 is allowed for HTTP alone,
  // where it means no server list.
  if (o.tcpPort < 0 || o.tcpPort > 65535 || o.httpPort < -1 || o.httpPort > 65535 || o.rules.relayHz <= 0 || o.rules.relayHz > 10000) {
    std::fprintf(stderr, "fh_gameserver: a port or rate is out of range\n");
    return 2;
  }
  // Every client is a socket: take the whole allowance of open files.
  rlimit files{};
  // A failure here is not fatal: the server goes on with the limit it has.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  // SIGINT and SIGTERM are taken by the main thread alone (sigwait below): every thread started
  // from here on inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must come before server.start(). Blocked signals stay pending, so one that arrives during the
  // start is still picked up by sigwait; unblocked, it would end the process without reaching
  // server.stop().
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a socket whose client has gone would otherwise end the whole process; now the write
  // just returns an error.
  signal(SIGPIPE, SIG_IGN);
  // The log goes to stderr; stdout carries only the line with the ports.
  spdlog::set_default_logger(spdlog::stderr_color_mt("fh_gameserver"));

  gameserver::GameServer server(o);
  std::string error;
  if (!server.start(error)) {
    std::fprintf(stderr, "fh_gameserver: %s\n", error.c_str());
    return 1;
  }
  // The first line on stdout names the ports (tests and tools started with port 0 read it).
  std::printf("fh_gameserver listening tcp %d http %d\n", server.tcpPort(), server.httpPort());
  // On a pipe stdout is fully buffered, and this thread is about to block in sigwait. Without the
  // flush, the load tool would wait in fgets for a line that stays in the buffer.
  std::fflush(stdout);
  int received = 0;
  // The main thread sleeps here for the server's whole life, so the shutdown runs as ordinary code
  // on this thread and not inside a signal handler.
  sigwait(&stopSignals, &received);
  server.stop();
  spdlog::info("fh_gameserver: stopped");
  return 0;
}
