#pragma once
// The three handlers the login screen installs on the TCP client: a received message is routed
// by its Tag to the login screen, the main menu or the battle; a connection result is shown as a
// toast; a closed connection lets the login screen reconnect after a server change. They run on
// the main thread (the client hands everything over there).
#include <string>

class SocketEvent_C {
public:
  static void OnReceive(const std::string& data);
  static void OnConnect(bool result);
  static void OnClose();
};
