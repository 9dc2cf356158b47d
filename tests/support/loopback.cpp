/*
 * Plays the remote end of a TCP connection inside the test process. The constructor opens the
 * listener and notes its port, accept() fills client_, and the read, write and close calls work on
 * that one client. stepUntil() drives the world's frames against a real-time deadline.
 */
#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "support/harness.h"

namespace fh::test {

namespace {
using Clock = std::chrono::steady_clock;
// Clamped at 0 because poll() takes a negative time as no limit at all. With 0 it still reports
// data that has already arrived.
int msLeft(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}
Clock::time_point after(double seconds) {
  return Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
}
}  // namespace

LoopbackPeer::LoopbackPeer(const std::string& address) {
  // Zeroed, so the port stays 0 and bind() lets the system pick a free one.
  sockaddr_storage a{};
  socklen_t len = 0;
  int family = AF_INET;
  if (address.find(':') != std::string::npos) {
    family = AF_INET6;
    auto& v6 = reinterpret_cast<sockaddr_in6&>(a);
    v6.sin6_family = AF_INET6;
    inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr);
    len = sizeof v6;
  } else {
    auto& v4 = reinterpret_cast<sockaddr_in&>(a);
    v4.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &v4.sin_addr);
    len = sizeof v4;
  }
  listener_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // On failure listener_ is -1 and port_ 0, which listening() reports.
  if (listener_ < 0) return;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), len) < 0 || ::listen(listener_, 4) < 0) {
    ::close(listener_);
    listener_ = -1;
    return;
  }
  sockaddr_storage bound{};
  socklen_t blen = sizeof bound;
  // Only the bound socket knows the port that was picked; it comes in network byte order.
  getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &blen);
  port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                   : reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

LoopbackPeer::~LoopbackPeer() {
  closeClient();
  if (listener_ >= 0) ::close(listener_);
}

bool LoopbackPeer::accept(double seconds) {
  if (listener_ < 0) return false;
  pollfd p{listener_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
  // The previous client is dropped only when a new one is waiting; a timeout leaves it connected.
  closeClient();
  client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  return client_ >= 0;
}

void LoopbackPeer::write(const std::string& bytes) {
  size_t sent = 0;
  while (client_ >= 0 && sent < bytes.size()) {
    // send() may take only part of the bytes, so the loop goes on from sent. MSG_NOSIGNAL turns a
    // closed peer into an error instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
}

std::string LoopbackPeer::read(size_t count, double seconds) {
  std::string out;
  const auto end = after(seconds);
  while (client_ >= 0 && out.size() < count) {
    pollfd p{client_, POLLIN, 0};
    if (::poll(&p, 1, msLeft(end)) <= 0) break;
    char buf[4096];
    const ssize_t n = ::recv(client_, buf, sizeof buf, 0);
    if (n <= 0) break;
    // Everything received is handed over, so the result can exceed count: read(4) with 10 bytes
    // waiting returns all 10.
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

bool LoopbackPeer::waitClosed(double seconds) {
  const auto end = after(seconds);
  while (client_ >= 0) {
    pollfd p{client_, POLLIN, 0};
    // The deadline is fixed at the start, so arriving data does not extend the wait.
    if (::poll(&p, 1, msLeft(end)) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::recv(client_, buf, sizeof buf, 0);
    if (n <= 0) return true;
  }
  return true;
}

void LoopbackPeer::closeClient() {
  if (client_ >= 0) ::close(client_);
  // Reset so that a second call cannot close a descriptor number that has since been reused.
  client_ = -1;
}

bool stepUntil(TestWorld& world, const std::function<bool()>& done, double seconds) {
  const auto end = after(seconds);
  while (!done()) {
    // done() is asked before the clock, so a condition met by the last frame still counts, and one
    // that already holds runs no frame.
    if (Clock::now() >= end) return false;
    world.step();
    // The workers run in real time: give them a moment between frames.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace fh::test
