/*
 * Moves bytes between TCP clients and ServerCore on one epoll thread, and serves the server list
 * over HTTP from another. Received bytes go from Loop::read() to the core, whose answers come back
 * through send() into a buffer per connection that flush() empties as the socket allows. Closing
 * is only noted at first and carried out by closePending() at the end of each pass, so connections
 * do not vanish while events are handled. start() opens the database, the listener, the timer and
 * HTTP in that order before the loop thread runs, and stop() joins the threads before it releases
 * what they use.
 */
#include "tools/gameserver/GameServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "game/net/protocol/ServerConfigData.h"

namespace gameserver {

namespace {

// Seconds on a clock that does not jump when the system time is set. Only differences between two
// values mean anything.
double nowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string peerName(const sockaddr_storage& a) {
  char buf[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    // On the dual-stack socket an IPv4 client shows up as a mapped IPv6 address, whose last four
    // of sixteen bytes are the IPv4 address. It is printed in the plain IPv4 form.
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
      inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], buf, sizeof buf);
      return std::string(buf) + ":" + std::to_string(ntohs(v6.sin6_port));
    }
    inet_ntop(AF_INET6, &v6.sin6_addr, buf, sizeof buf);
    return "[" + std::string(buf) + "]:" + std::to_string(ntohs(v6.sin6_port));
  }
  const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
  inet_ntop(AF_INET, &v4.sin_addr, buf, sizeof buf);
  return std::string(buf) + ":" + std::to_string(ntohs(v4.sin_port));
}

bool isLiteralAddress(const std::string& host) {
  in6_addr v6;
  in_addr v4;
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

constexpr size_t kReadChunk = 64 * 1024;  // one connection's share of one wake-up

}  // namespace

// The event loop's state. Apart from stopping, lastStats and the worker's own queue, it belongs to
// the loop thread once run() has begun, so it needs no locks.
struct GameServer::Loop : ServerOutput {
  struct Conn {
    int fd = -1;
    // Bytes before outSent have already gone to the socket; the rest still waits. With 1000 bytes
    // in out and outSent at 400, 600 are pending.
    std::string out;
    size_t outSent = 0;
    bool wantWrite = false;
  };

  const ServerOptions& options;
  int epoll = -1;
  int listener = -1;
  int wake = -1;   // eventfd: account results and stop
  int timer = -1;  // timerfd: the relay ticks
  // epoll events carry an id instead of a descriptor. 0 is the listener, the two highest values
  // are the wake-up and the timer, and connections count up from 1. A descriptor number may be
  // reused by the system, an id is not.
  static constexpr uint64_t kWakeId = UINT64_MAX;
  static constexpr uint64_t kTimerId = UINT64_MAX - 1;
  std::atomic<bool> stopping{false};
  std::unordered_map<uint64_t, Conn> conns;
  std::vector<std::pair<uint64_t, std::string>> toClose;
  uint64_t nextId = 0;
  // Declared before core, which keeps a reference to it, so the core is built after the worker and
  // destroyed before it.
  AccountWorker worker;
  ServerCore core;
  mutable std::mutex statsLock;
  ServerCore::Stats lastStats;

  Loop(const ServerOptions& o, AccountStore& store, int wakeFd)
      : options(o), wake(wakeFd), worker(store, true, wakeFd), core(o.rules, worker, *this) {}

  ~Loop() override {
    for (auto& [id, c] : conns) ::close(c.fd);
    if (listener >= 0) ::close(listener);
    if (epoll >= 0) ::close(epoll);
    if (timer >= 0) ::close(timer);
    // wake belongs to GameServer: the account worker may still write to it while this goes.
  }

  void send(uint64_t id, const std::string& bytes) override {
    auto it = conns.find(id);
    if (it == conns.end()) return;
    Conn& c = it->second;
    // The limit covers the unsent bytes plus the new message. A message that would pass it is
    // dropped whole and the connection is closed, so one slow reader cannot use up memory.
    if (c.out.size() - c.outSent + bytes.size() > options.maxOutgoingBytes) {
      close(id, "does not read its messages");
      return;
    }
    c.out += bytes;
    flush(id, c);
  }

  // Only notes the wish. Callers may be in the middle of using the Conn or the core's session, so
  // the socket stays open until closePending(). Asking twice for one id does no harm, since the
  // second entry no longer finds the connection.
  void close(uint64_t id, const std::string& why) override { toClose.emplace_back(id, why); }

  // Sends as much as the socket takes now and keeps the rest for the next EPOLLOUT.
  void flush(uint64_t id, Conn& c) {
    while (c.outSent < c.out.size()) {
      const ssize_t n = ::send(c.fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
      if (n > 0) {
        c.outSent += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      close(id, n < 0 ? std::strerror(errno) : "send failed");
      return;
    }
    if (c.outSent == c.out.size()) {
      c.out.clear();
      c.outSent = 0;
    } else if (c.outSent > (1 << 16)) {
      // Drops the sent part only once it is over 65536 bytes, so a buffer that never quite empties
      // does not keep growing, yet the remainder is not moved on each send.
      c.out.erase(0, c.outSent);
      c.outSent = 0;
    }
    // EPOLLOUT is watched only while bytes wait. A socket with free space reports it continually,
    // so leaving it on would make epoll_wait() return at once every time.
    const bool want = !c.out.empty();
    if (want != c.wantWrite) {
      c.wantWrite = want;
      epoll_event ev{};
      ev.events = want ? (EPOLLIN | EPOLLOUT) : EPOLLIN;
      ev.data.u64 = id;
      epoll_ctl(epoll, EPOLL_CTL_MOD, c.fd, &ev);
    }
  }

  void accept(double now) {
    // Takes every waiting client until the call would block, so one wake-up serves a whole burst
    // of connections.
    while (true) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) spdlog::warn("accept: {}", std::strerror(errno));
        return;
      }
      int one = 1;
      // Turns off Nagle's algorithm, so small messages leave at once instead of waiting to be
      // merged.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      const uint64_t id = ++nextId;
      // The entry has to exist before core.onOpen(), because a send() to an unknown id is silently
      // dropped.
      conns[id].fd = fd;
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = id;
      epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
      core.onOpen(id, peerName(addr), now);
    }
  }

  // Reads until the socket is empty or this connection has had its share. epoll is level-triggered
  // here, so bytes left after 64 KiB are reported again on the next pass and other clients get
  // their turn between.
  void read(uint64_t id, double now) {
    auto it = conns.find(id);
    if (it == conns.end()) return;
    char buffer[16 * 1024];
    size_t taken = 0;
    while (taken < kReadChunk) {
      const ssize_t n = ::recv(it->second.fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        taken += static_cast<size_t>(n);
        core.onBytes(id, buffer, static_cast<size_t>(n), now);
        if (conns.find(id) == conns.end()) return;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      // A result of 0 means the peer closed its side in good order; a negative one that reaches
      // this line is a real socket error.
      close(id, n == 0 ? "closed by the client" : std::strerror(errno));
      return;
    }
  }

  // Runs after all events of a pass. flush() and core.onClosed() may ask for further closes, so
  // the list is moved out before it is walked, and the outer loop repeats until no new requests
  // came in.
  void closePending(double now) {
    while (!toClose.empty()) {
      auto list = std::move(toClose);
      toClose.clear();
      for (auto& [id, why] : list) {
        auto it = conns.find(id);
        if (it == conns.end()) continue;
        flush(id, it->second);  // a last reply still goes out when it can
        epoll_ctl(epoll, EPOLL_CTL_DEL, it->second.fd, nullptr);
        ::close(it->second.fd);
        // Erased before the core hears of it, so anything the core still sends to this id is
        // ignored.
        conns.erase(it);
        core.onClosed(id, now);
      }
    }
  }

  void run() {
    epoll_event events[256];
    while (!stopping) {
      // The 100 ms timeout bounds how long a stop can go unnoticed. If a signal interrupts the
      // wait, n is -1 and the event loop below is skipped.
      const int n = epoll_wait(epoll, events, 256, 100);
      double now = nowSeconds();
      bool ticked = false;
      for (int i = 0; i < n; ++i) {
        const uint64_t id = events[i].data.u64;
        if (id == 0) {
          accept(now);
        } else if (id == kWakeId || id == kTimerId) {
          uint64_t count = 0;
          // Reading resets the counter; without it the descriptor would stay readable. Several
          // account results, or several timer periods missed while busy, thus fold into one
          // wake-up and at most one tick per pass.
          [[maybe_unused]] ssize_t r = ::read(id == kWakeId ? wake : timer, &count, sizeof count);
          ticked = ticked || id == kTimerId;
        } else {
          if (events[i].events & EPOLLOUT) {
            auto it = conns.find(id);
            if (it != conns.end()) flush(id, it->second);
          }
          // Errors and hang-ups go through read() too, because recv() then returns the reason and
          // the normal closing path follows.
          if (events[i].events & (EPOLLIN | EPOLLERR | EPOLLHUP)) read(id, now);
        }
      }
      core.collectAccounts(now);
      // Takes the time afresh, since handling the events may have used up a good part of a tick.
      if (ticked) core.tick(nowSeconds());
      closePending(now);
      // The core itself has no lock, so other threads get this copy, renewed once per pass.
      std::lock_guard<std::mutex> guard(statsLock);
      lastStats = core.stats();
    }
  }
};

GameServer::GameServer(ServerOptions options) : options_(std::move(options)) {}

GameServer::~GameServer() { stop(); }

// Parses the bind address, IPv6 first, then listens on it and records the port. It stores the
// socket in loop_, so the Loop has to exist by now.
bool GameServer::openListener(std::string& error) {
  auto tryBind = [&](const std::string& address) -> int {
    sockaddr_storage addr{};
    socklen_t len = 0;
    int family = AF_INET;
    if (inet_pton(AF_INET6, address.c_str(), &reinterpret_cast<sockaddr_in6&>(addr).sin6_addr) == 1) {
      family = AF_INET6;
      auto& v6 = reinterpret_cast<sockaddr_in6&>(addr);
      v6.sin6_family = AF_INET6;
      v6.sin6_port = htons(static_cast<uint16_t>(options_.tcpPort));
      len = sizeof v6;
    } else if (inet_pton(AF_INET, address.c_str(), &reinterpret_cast<sockaddr_in&>(addr).sin_addr) == 1) {
      auto& v4 = reinterpret_cast<sockaddr_in&>(addr);
      v4.sin_family = AF_INET;
      v4.sin_port = htons(static_cast<uint16_t>(options_.tcpPort));
      len = sizeof v4;
    } else {
      error = "not an address: " + address;
      return -1;
    }
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      error = std::strerror(errno);
      return -1;
    }
    int one = 1, zero = 0;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // With IPV6_V6ONLY off, a socket bound to "::" also accepts IPv4 clients.
    if (family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) < 0 || ::listen(fd, 1024) < 0) {
      error = "cannot listen on " + address + " port " + std::to_string(options_.tcpPort) + ": " + std::strerror(errno);
      ::close(fd);
      return -1;
    }
    return fd;
  };
  int fd = tryBind(options_.bindAddress);
  if (fd < 0 && options_.bindAddress == "::") {
    spdlog::warn("no IPv6 here ({}); listening on IPv4 only", error);
    fd = tryBind("0.0.0.0");
  }
  if (fd < 0) return false;
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  // Asks the system for the port, because with tcpPort 0 the real number is known only after
  // bind(). startHttp() puts tcpPort_ into the list, so it has to run after this.
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  tcpPort_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                               : reinterpret_cast<sockaddr_in&>(bound).sin_port);
  loop_->listener = fd;
  return true;
}

bool GameServer::startHttp(std::string& error) {
  if (!options_.listFile.empty()) {
    std::ifstream in(options_.listFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ServerConfigData> list;
    if (!in || !readServerList(text.str(), list, error)) {
      error = "the list file " + options_.listFile + " is no server list: " + error;
      return false;
    }
    listText_ = text.str();
  } else {
    ServerConfigData self;
    self.id = options_.serverId;
    self.state = 1;
    self.name = options_.serverName;
    (isLiteralAddress(options_.listHost) ? self.ip : self.url) = options_.listHost;
    self.port = tcpPort_;
    listText_ = serverListText({self});
  }
  // Without HTTP the list text is still built, so serverList() works either way.
  if (options_.httpPort < 0) return true;
  http_ = std::make_unique<httplib::Server>();
  // The handler keeps its own copy of the text, so the HTTP threads do not touch this object's
  // members.
  const std::string body = listText_;
  http_->Get("/ServerConfig.json", [body](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/json; charset=utf-8");
  });
  const std::string host = options_.bindAddress;
  if (options_.httpPort == 0) {
    httpPort_ = http_->bind_to_any_port(host);
    if (httpPort_ <= 0 && host == "::") httpPort_ = http_->bind_to_any_port("0.0.0.0");
  } else {
    httpPort_ = http_->bind_to_port(host, options_.httpPort) ? options_.httpPort : -1;
    if (httpPort_ < 0 && host == "::") httpPort_ = http_->bind_to_port("0.0.0.0", options_.httpPort) ? options_.httpPort : -1;
  }
  if (httpPort_ <= 0) {
    error = "cannot serve HTTP on port " + std::to_string(options_.httpPort);
    return false;
  }
  httpThread_ = std::thread([this] { http_->listen_after_bind(); });
  // httplib's stop() does nothing until its loop runs: wait for it, so that a stop soon after the
  // start cannot leave the loop running for ever.
  for (int i = 0; i < 5000 && !http_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The wait above makes up to 5000 turns of 1 ms, so a server that does not come up is reported
  // after roughly five seconds.
  if (!http_->is_running()) {
    error = "the HTTP list server did not start";
    return false;
  }
  return true;
}

bool GameServer::start(std::string& error) {
  if (!accounts_.open(options_.database, options_.passwordCost, error)) return false;
  if (options_.passwordCost == AccountStore::Cost::Fast)
    spdlog::warn("passwords are hashed with the minimum cost: for tests and load runs only");
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  const int wake = wakeFd_;
  // Building the Loop starts the account thread, which is why the database was opened first.
  loop_ = std::make_unique<Loop>(options_, accounts_, wake);
  loop_->epoll = epoll_create1(EPOLL_CLOEXEC);
  if (!openListener(error)) return false;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = 0;
  epoll_ctl(loop_->epoll, EPOLL_CTL_ADD, loop_->listener, &ev);
  ev.data.u64 = Loop::kWakeId;
  epoll_ctl(loop_->epoll, EPOLL_CTL_ADD, wake, &ev);
  // The relay ticks come from a timer of their own, so that their rate holds however busy the
  // sockets are.
  loop_->timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  // 20 ticks a second give 50,000,000 ns. A rate of 0.5 gives 2,000,000,000 ns, which the division
  // below splits into 2 s and 0 ns, because tv_nsec must stay under one second.
  const long periodNs = static_cast<long>(1e9 / options_.rules.relayHz);
  itimerspec spec{};
  spec.it_interval.tv_sec = periodNs / 1000000000L;
  spec.it_interval.tv_nsec = periodNs % 1000000000L;
  // A first expiry of zero would disarm the timer, so the first tick comes after one full period.
  spec.it_value = spec.it_interval;
  timerfd_settime(loop_->timer, 0, &spec, nullptr);
  ev.data.u64 = Loop::kTimerId;
  epoll_ctl(loop_->epoll, EPOLL_CTL_ADD, loop_->timer, &ev);
  if (!startHttp(error)) return false;
  loopThread_ = std::thread([this] { loop_->run(); });
  spdlog::info("fh_gameserver: tcp port {}, http port {}, database {}", tcpPort_, httpPort_, options_.database);
  return true;
}

// Also tidies up after a start() that failed halfway, so each part is checked before use. A second
// call finds nothing left to do.
void GameServer::stop() {
  if (http_) http_->stop();
  if (httpThread_.joinable()) httpThread_.join();
  if (loop_) {
    // Set before the write, so the loop sees it as soon as it wakes.
    loop_->stopping = true;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(loop_->wake, &one, sizeof one);
  }
  if (loopThread_.joinable()) loopThread_.join();
  // Destroying the Loop also joins the account thread, which may write to wakeFd_ until then. The
  // descriptor is therefore closed only afterwards.
  loop_.reset();
  http_.reset();
  if (wakeFd_ >= 0) ::close(wakeFd_);
  wakeFd_ = -1;
}

ServerCore::Stats GameServer::stats() const {
  if (!loop_) return {};
  std::lock_guard<std::mutex> guard(loop_->statsLock);
  return loop_->lastStats;
}

}  // namespace gameserver
