#pragma once
// Real peers on the loopback interface for network tests: a TCP listener on 127.0.0.1 or ::1 with
// a free port that takes one client and lets the test write exact bytes and read what arrives, and
// a wait that steps a test world until a condition holds (bounded in real time, for the workers).
#include <functional>
#include <string>

namespace fh::test {

class TestWorld;

class LoopbackPeer {
public:
  // Listens on a free port of address ("127.0.0.1" or "::1").
  explicit LoopbackPeer(const std::string& address = "127.0.0.1");
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  bool listening() const { return listener_ >= 0; }
  int port() const { return port_; }
  // Takes the next client; false when none came within the time.
  bool accept(double seconds = 5.0);
  bool connected() const { return client_ >= 0; }
  // One send() of these bytes.
  void write(const std::string& bytes);
  // Reads until at least count bytes arrived since the last call, or the time is up.
  std::string read(size_t count, double seconds = 5.0);
  // True when the client closed its end within the time (what was read on the way is dropped).
  bool waitClosed(double seconds = 5.0);
  void closeClient();

private:
  int listener_ = -1;
  int client_ = -1;
  int port_ = 0;
};

// Steps the world (one frame at a time) until done() holds or `seconds` of real time have passed.
bool stepUntil(TestWorld& world, const std::function<bool()>& done, double seconds = 5.0);

}  // namespace fh::test
