#pragma once
// The wire framing of the game server protocol, both directions: each message is its UTF-8 text
// followed by the byte 0x01; there is no length prefix. A framer cuts a byte stream into messages
// as reads arrive: every run of bytes up to a terminator is one message (an empty run, two
// terminators in a row, is an empty message), and the bytes after the last terminator wait for
// the next read. A message may be at most maxMessageBytes long; a longer one, ended or not, is an
// error after which the framer holds nothing and the stream should be closed.
#include <cstddef>
#include <string>
#include <vector>

namespace netframe {

inline constexpr char kPackEndFlag = '\x01';
// The heartbeat message, sent as it stands (not as JSON).
inline constexpr const char* kHeartBeatFlag = "*HeartBeat*";

class MessageFramer {
public:
  explicit MessageFramer(size_t maxMessageBytes) : max_(maxMessageBytes) {}

  // Appends one read; every message it completes is appended to out, in order. False when a
  // message grew past the limit (the messages completed before it are still in out).
  bool append(const char* data, size_t size, std::vector<std::string>& out);

  // The bytes received after the last terminator.
  const std::string& pending() const { return tail_; }
  size_t maxMessageBytes() const { return max_; }
  void clear() { tail_.clear(); }

private:
  size_t max_;
  std::string tail_;
};

// text + terminator, as written to the socket.
std::string frame(const std::string& text);

}  // namespace netframe
