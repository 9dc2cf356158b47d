#pragma once
// Settings of the online mode. As shipped the game plays offline and nothing here is used; the
// developer option --online URL sets the list host and switches the online mode on.
#include <string>

struct NetSettings {
  // Host of the server-list endpoint (scheme, host and port); the list is at host + kServerListPath.
  static inline std::string serverListHost = "http://127.0.0.1:8080";
  static constexpr const char* kServerListPath = "/ServerConfig.json";
  // On under --online: the heartbeat starts when a connection succeeds, and the local hero of a
  // two-player battle submits its state, so that the server can tell a dead client and the other
  // player sees this one move.
  static inline bool isOnline = false;

  static std::string serverListUrl() { return serverListHost + kServerListPath; }
};
