// fh_gameserver_load: the game server under many simulated clients on loopback. It starts
// fh_gameserver on a free port (fast password hashing, a fresh database), logs every client in,
// matches them two by two, lets each submit states at a fixed rate for a fixed time, and prints the
// relay delay (submit to the partner's receipt), the states lost, and the server's CPU and memory.
// Bounded: every phase has a time limit, and the tool stops the server and itself at the end.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/net/protocol/MessageFramer.h"
#include "game/net/protocol/Messages.h"

namespace {

// Seconds on the steady clock, so the difference of two calls stays right when the wall clock is
// adjusted; a single value means nothing by itself.
double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Options {
  std::string server;
  int clients = 1000;
  double seconds = 60;
  double rate = 10;
};

enum class Phase { Register, Login, Match, Wait, Run, Done };

struct Client {
  int fd = -1;
  int index = 0;
  int32_t userId = 0;
  int32_t partner = 0;  // partner's user id
  Phase phase = Phase::Register;
  netframe::MessageFramer framer{1 << 20};
  // Framed bytes the socket has not taken yet; flush() sends from the front, so frames stay whole
  // and in order.
  std::string out;
  double nextSend = 0;
  int32_t seq = 0;
  // 0 marks a state not sent yet, a positive value one still outstanding, and -1 one already
  // counted as received or superseded, so none is counted twice.
  std::vector<double> sentAt;  // by seq
  size_t lastReceived = 0;     // highest seq the partner got (0 before the first)
};

long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The command name before this point stands in parentheses and may hold spaces or parentheses
  // itself, so splitting starts after the last one. What follows begins with field 3, hence the
  // loop's first index; 14 and 15 are user and system time.
  const size_t close = text.rfind(')');
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::atol(f.c_str());
    if (i == 15) stime = std::atol(f.c_str());
  }
  return utime + stime;
}

// Returns the number behind key, or 0 when no line starts with it: "VmRSS:   5120 kB" gives 5120,
// since atol skips the blanks and stops at the unit.
long statusKb(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return 0;
}

// Sends what the non-blocking socket takes and keeps the rest in out. It is called again with the
// client's next message and after each read event.
void flush(Client& c) {
  while (!c.out.empty()) {
    const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    c.out.erase(0, static_cast<size_t>(n));
  }
}

template <class M>
void send(Client& c, const M& m) {
  c.out += netframe::frame(messageText(m));
  flush(c);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.server = (std::filesystem::path(argv[0]).parent_path() / "fh_gameserver").string();
  // Options come as name and value, so the index moves by two. Rooms hold two players, so the
  // client count is rounded down to an even number, at least 2: 7 becomes 6, and 1 becomes 0 and
  // then 2.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--server") o.server = v;
    else if (a == "--clients") o.clients = std::max(2, std::atoi(v.c_str()) / 2 * 2);
    else if (a == "--seconds") o.seconds = std::atof(v.c_str());
    else if (a == "--rate") o.rate = std::atof(v.c_str());
    else {
      std::fprintf(stderr, "usage: fh_gameserver_load [--server PATH] [--clients N] [--seconds S] [--rate PER_SECOND]\n");
      return 2;
    }
  }
  // Each client needs a descriptor here and another in the server. Raising the limit before the
  // fork lets the child inherit it.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  signal(SIGPIPE, SIG_IGN);

  // The server, on a free port with a fresh database.
  char dir[] = "/tmp/fh-load-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string db = std::string(dir) + "/accounts.sqlite";
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 1;
  const pid_t server = fork();
  if (server == 0) {
    dup2(pipeFds[1], 1);
    const int quiet = ::open("/dev/null", O_WRONLY);
    dup2(quiet, 2);
    // Clients that are already matched stay silent until the last one is ready, so the silence
    // timeout is raised well above the default 10 seconds.
    execl(o.server.c_str(), o.server.c_str(), "--port", "0", "--http-port", "-1", "--bind", "127.0.0.1", "--db",
          db.c_str(), "--fast-password-hash", "--start-delay", "1", "--silence-timeout", "60", static_cast<char*>(nullptr));
    // Reached only when execl fails. Leaving closes the last write end of the pipe, so the
    // parent's fgets sees end of file instead of blocking.
    _exit(127);
  }
  ::close(pipeFds[1]);
  char line[256] = {};
  FILE* serverOut = fdopen(pipeFds[0], "r");
  int port = 0;
  // Blocks until the server prints its port line. The format must match the printf in main.cpp:
  // "fh_gameserver listening tcp 40123 ..." gives 40123.
  if (!serverOut || !std::fgets(line, sizeof line, serverOut) || std::sscanf(line, "fh_gameserver listening tcp %d", &port) != 1) {
    std::fprintf(stderr, "fh_gameserver_load: the server did not start (%s)\n", o.server.c_str());
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return 1;
  }

  const int ep = epoll_create1(0);
  std::vector<Client> clients(static_cast<size_t>(o.clients));
  std::unordered_map<int32_t, int> byUser;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  for (int i = 0; i < o.clients; ++i) {
    Client& c = clients[static_cast<size_t>(i)];
    c.index = i;
    c.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (c.fd < 0 || ::connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      std::fprintf(stderr, "fh_gameserver_load: client %d could not connect: %s\n", i, std::strerror(errno));
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
      return 1;
    }
    int one = 1;
    // Without this, small states could be held back to be joined with later ones, which would
    // inflate the measured delay.
    setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Set only after connect, which is meant to block until it succeeds or fails. The receive loop
    // below relies on it: recv must return when the socket is empty.
    fcntl(c.fd, F_SETFL, O_NONBLOCK);
    epoll_event ev{};
    ev.events = EPOLLIN;
    // The event carries the index into clients rather than the descriptor, so the handler finds
    // its client directly.
    ev.data.u32 = static_cast<uint32_t>(i);
    epoll_ctl(ep, EPOLL_CTL_ADD, c.fd, &ev);
    C2S_Register r;
    r.Account = "load" + std::to_string(i);
    r.Password = "pw" + std::to_string(i);
    send(c, r);
  }

  std::vector<double> delays;
  // Room for every expected delay, so the vector need not grow while measuring: 1000 clients at 10
  // a second for 60 seconds make 600000.
  delays.reserve(static_cast<size_t>(o.clients * o.rate * o.seconds));
  uint64_t sent = 0, received = 0, superseded = 0, unknown = 0;
  int running = 0;
  double runStart = 0, runEnd = 0;
  long cpuStart = 0, cpuEnd = 0;
  const double setupLimit = now() + 120;
  const double period = 1.0 / o.rate;
  bool measuring = false, draining = false;
  double drainUntil = 0;
  std::vector<std::string> messages;
  epoll_event events[512];

  while (true) {
    // The 1 ms limit keeps the sending part below running on time even when nothing arrives.
    const int n = epoll_wait(ep, events, 512, 1);
    // One receipt time serves the whole batch. Sending comes later in the loop, so this is never
    // earlier than the send times it is compared with.
    const double t = now();
    for (int e = 0; e < n; ++e) {
      Client& c = clients[events[e].data.u32];
      char buf[65536];
      while (true) {
        const ssize_t got = ::recv(c.fd, buf, sizeof buf, 0);
        if (got <= 0) break;
        messages.clear();
        c.framer.append(buf, static_cast<size_t>(got), messages);
        for (const std::string& text : messages) {
          S2C_BroadcastState base;
          std::string error;
          if (text.find("\"BroadcastState\"") != std::string::npos) {
            if (!readMessageText(text, base, error)) continue;
            for (const BroadcastStateData& d : base.list) {
              if (d.UserId != c.partner) continue;
              auto it = byUser.find(d.UserId);
              if (it == byUser.end()) continue;
              Client& from = clients[static_cast<size_t>(it->second)];
              // The sender put its sequence number into pos_x. A float holds whole numbers exactly
              // up to 16777216, far above the 600 or so a client sends by default.
              const auto s = static_cast<size_t>(d.pos_x);
              if (s < from.sentAt.size() && from.sentAt[s] > 0) {
                delays.push_back(t - from.sentAt[s]);
                from.sentAt[s] = -1;
                ++received;
                // The relay sends a player's latest state: earlier ones that came in the same tick
                // are superseded, not lost.
                for (size_t k = from.lastReceived + 1; k < s; ++k)
                  if (from.sentAt[k] > 0) {
                    from.sentAt[k] = -1;
                    ++superseded;
                  }
                from.lastReceived = std::max(from.lastReceived, s);
              }
            }
            continue;
          }
          // One type reads all the other replies, since the branches mostly need just the tag; the
          // login reply is parsed a second time as S2C_Login to get the user id.
          S2C_CanEnterGameMode2 m;
          if (!readMessageText(text, m, error)) {
            ++unknown;
            continue;
          }
          if (c.phase == Phase::Register && m.Tag == "Register") {
            C2S_Login l;
            l.Account = "load" + std::to_string(c.index);
            l.Password = "pw" + std::to_string(c.index);
            send(c, l);
            c.phase = Phase::Login;
          } else if (c.phase == Phase::Login && m.Tag == "Login") {
            S2C_Login login;
            readMessageText(text, login, error);
            c.userId = login.UserId;
            byUser[c.userId] = c.index;
            C2S_EnterGameMode2 enter;
            enter.UserId = c.userId;
            enter.HeroId = 1 + c.index % 4;
            send(c, enter);
            c.phase = Phase::Match;
          } else if (m.Tag == "CanEnterGameMode2" && m.allUserId.size() == 2) {
            c.partner = m.allUserId[0] == c.userId ? m.allUserId[1] : m.allUserId[0];
            c.phase = Phase::Wait;
          } else if (m.Tag == "GameMode2Start" && c.phase == Phase::Wait) {
            c.phase = Phase::Run;
            ++running;
          }
        }
      }
      flush(c);
    }
    if (!measuring && !draining) {
      // Measuring waits until every client is in a battle, so logins and matching do not count in
      // the CPU figure.
      if (running == o.clients) {
        measuring = true;
        runStart = t;
        runEnd = t + o.seconds;
        cpuStart = cpuTicks(server);
        for (Client& c : clients) {
          // At 10 states a second the period is 0.1 s, so client 250 starts 0.05 s in, and the
          // sends do not all fall on one moment.
          c.nextSend = t + period * (c.index % 100) / 100.0;  // spread over one period
          c.sentAt.assign(static_cast<size_t>(o.seconds * o.rate) + 16, 0.0);
        }
      } else if (t > setupLimit) {
        std::fprintf(stderr, "fh_gameserver_load: only %d of %d clients reached a battle in time\n", running, o.clients);
        break;
      }
    }
    if (measuring) {
      for (Client& c : clients) {
        if (t < c.nextSend || static_cast<size_t>(c.seq) >= c.sentAt.size()) continue;
        C2S_SubmitState s;
        s.UserId = c.userId;
        s.action = 1;
        s.pos_x = static_cast<float>(c.seq);
        s.pos_z = static_cast<float>(c.index);
        // Read afresh just before the send rather than reusing t, because walking through the
        // clients ahead of this one takes time too.
        c.sentAt[static_cast<size_t>(c.seq)] = now();
        send(c, s);
        ++c.seq;
        ++sent;
        // Adding to the planned time, not to t, keeps a late send from shifting the later ones, so
        // the average rate holds.
        c.nextSend += period;
      }
      if (t >= runEnd) {
        measuring = false;
        draining = true;
        // States still on their way get two seconds to arrive before they count as lost. The CPU
        // reading is taken now, so this pause stays out of it.
        drainUntil = t + 2.0;
        cpuEnd = cpuTicks(server);
      }
    }
    if (draining && t >= drainUntil) break;
  }

  // Both memory values must be read before the server is stopped, as its /proc entry goes away
  // with it.
  const long rssKb = statusKb(server, "VmRSS:");
  const long peakKb = statusKb(server, "VmHWM:");
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  std::filesystem::remove_all(dir);

  std::sort(delays.begin(), delays.end());
  // Picks from the sorted delays, rounding the index down, and converts to milliseconds: of five
  // delays, 0.5 takes index 2, 0.9 takes 3 and 1.0 the last.
  auto pct = [&](double p) { return delays.empty() ? 0.0 : delays[static_cast<size_t>(p * (delays.size() - 1))] * 1000.0; };
  const double measured = runEnd - runStart;
  // Ticks become seconds, then a share of the run: at 100 ticks a second, 3000 ticks over 60 s are
  // 50%. If the run never began, the result is 0.
  const double cpu = measured > 0 ? (cpuEnd - cpuStart) / static_cast<double>(sysconf(_SC_CLK_TCK)) / measured * 100.0 : 0;
  std::printf("clients %d in %d rooms, %.0f states/s each, %.1f s\n", o.clients, o.clients / 2, o.rate, measured);
  const uint64_t lost = sent - received - superseded;
  std::printf("states sent %llu, received by the partner %llu, superseded by a later one %llu, lost %llu\n",
              static_cast<unsigned long long>(sent), static_cast<unsigned long long>(received),
              static_cast<unsigned long long>(superseded), static_cast<unsigned long long>(lost));
  std::printf("relay delay ms: p50 %.3f  p90 %.3f  p99 %.3f  max %.3f\n", pct(0.5), pct(0.9), pct(0.99), pct(1.0));
  std::printf("server cpu %.1f%% of one core, memory rss %ld KiB (peak %ld KiB)\n", cpu, rssKb, peakKb);
  if (unknown) std::printf("unreadable replies %llu\n", static_cast<unsigned long long>(unknown));
  // Exit code 3 covers lost states as well as a run that sent nothing, such as one whose setup
  // timed out.
  return sent == 0 || lost != 0 ? 3 : 0;
}
