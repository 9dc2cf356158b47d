#pragma once
// Talking to the game server from tests: a blocking client that speaks the game's framing, and
// the server as a process of its own (build/fh_gameserver on free ports, stopped by its id).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/protocol/MessageFramer.h"
#include "game/net/protocol/Messages.h"

namespace fh::test {

// A client of the game server speaking the framing on a plain blocking socket (loopback only).
class ProtocolClient {
public:
  ProtocolClient(const std::string& address, int port) {
    const bool v6 = address.find(':') != std::string::npos;
    fd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage a{};
    socklen_t len;
    if (v6) {
      auto& s = reinterpret_cast<sockaddr_in6&>(a);
      s.sin6_family = AF_INET6;
      s.sin6_port = htons(static_cast<uint16_t>(port));
      inet_pton(AF_INET6, address.c_str(), &s.sin6_addr);
      len = sizeof s;
    } else {
      auto& s = reinterpret_cast<sockaddr_in&>(a);
      s.sin_family = AF_INET;
      s.sin_port = htons(static_cast<uint16_t>(port));
      inet_pton(AF_INET, address.c_str(), &s.sin_addr);
      len = sizeof s;
    }
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), len) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~ProtocolClient() { close(); }
  bool ok() const { return fd_ >= 0; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void raw(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  template <class M>
  void send(const M& m) {
    raw(netframe::frame(messageText(m)));
  }
  // The next message, or "" after the time (closed: "<closed>").
  std::string next(double seconds = 5.0) {
    while (messages_.empty()) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return "";
      char buf[4096];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return "<closed>";
      framer_.append(buf, static_cast<size_t>(n), messages_);
    }
    std::string m = messages_.front();
    messages_.erase(messages_.begin());
    return m;
  }
  template <class M>
  M reply(double seconds = 5.0) {
    M m;
    std::string error;
    const std::string text = next(seconds);
    EXPECT_TRUE(readMessageText(text, m, error)) << text << ": " << error;
    return m;
  }
  int32_t login(const std::string& account, const std::string& password, bool registerFirst = true) {
    if (registerFirst) {
      C2S_Register r;
      r.Account = account;
      r.Password = password;
      send(r);
      next();
    }
    C2S_Login l;
    l.Account = account;
    l.Password = password;
    send(l);
    S2C_Login got = reply<S2C_Login>();
    return got.Code == 0 ? got.UserId : -got.Code;
  }

private:
  int fd_ = -1;
  netframe::MessageFramer framer_{1 << 20};
  std::vector<std::string> messages_;
};


// build/fh_gameserver started on free ports (127.0.0.1, a fresh database in dataDir, fast password
// hashing); stopped with SIGTERM to its own process id when this goes.
class GameServerProcess {
public:
  explicit GameServerProcess(const std::string& dataDir, const std::vector<std::string>& extraArgs = {});
  ~GameServerProcess();
  GameServerProcess(const GameServerProcess&) = delete;
  GameServerProcess& operator=(const GameServerProcess&) = delete;

  bool running() const { return tcpPort_ > 0; }
  int tcpPort() const { return tcpPort_; }
  int httpPort() const { return httpPort_; }
  std::string listHost() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }
  // Its log (stderr) so far.
  std::string log() const;
  // True once the log holds the text; false when it did not come within the time.
  bool waitForLog(const std::string& text, double seconds) const;
  // Stops it; its exit status (-1 when it did not exit by itself).
  int stop();

private:
  pid_t pid_ = -1;
  std::string logFile_;
  int tcpPort_ = 0;
  int httpPort_ = 0;
};

}  // namespace fh::test
