#pragma once
// What the network code writes into the log about a peer's message: the text with every password
// masked and cut to a readable length, and the server it came from.
#include <stdexcept>
#include <string>

class NetLog {
public:
  // Longest part of a message text written into one log line.
  static constexpr size_t kMaxShownBytes = 2048;

  // The text for a log line: passwords masked, longer texts cut (with the full length noted).
  static std::string shown(const std::string& text);
  // "address  port" of the server the TCP client talks to ("" without a client).
  static std::string serverName();

  // A message that is not what its reader expects; its text says what was wrong.
  class BadMessage : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
  };
};
