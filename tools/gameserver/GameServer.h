#pragma once
// The game server process's network side: one epoll loop on one thread serves the TCP clients
// (IPv4 and IPv6 through one dual-stack socket) for ServerCore, and cpp-httplib serves the server
// list "/ServerConfig.json" on its own threads. Port 0 picks a free port (tests); the ports in use
// are known once start() has returned.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "tools/gameserver/AccountStore.h"
#include "tools/gameserver/ServerCore.h"

namespace httplib {
class Server;
}

namespace gameserver {

struct ServerOptions {
  std::string bindAddress = "::";  // "::" also takes IPv4; "0.0.0.0" or "127.0.0.1" only IPv4
  int tcpPort = 5555;
  int httpPort = 8080;               // -1: no list server
  std::string database = "fh_gameserver.sqlite";
  std::string listHost = "127.0.0.1";  // what the list advertises: a literal address or a host name
  std::string listFile;              // serve this list instead of the one-entry list of this server
  int serverId = 1;
  std::string serverName = "一区";
  AccountStore::Cost passwordCost = AccountStore::Cost::Interactive;
  size_t maxOutgoingBytes = 1 << 20;  // a client that does not read past this much is closed
  ServerRules rules;
};

class GameServer {
public:
  explicit GameServer(ServerOptions options);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Opens the database and the ports and starts the threads; false with error when any fails.
  bool start(std::string& error);
  void stop();
  int tcpPort() const { return tcpPort_; }
  int httpPort() const { return httpPort_; }
  // The list text served at /ServerConfig.json.
  const std::string& serverList() const { return listText_; }
  ServerCore::Stats stats() const;

private:
  struct Loop;
  bool openListener(std::string& error);
  bool startHttp(std::string& error);

  ServerOptions options_;
  AccountStore accounts_;
  std::unique_ptr<Loop> loop_;
  std::unique_ptr<httplib::Server> http_;
  std::thread loopThread_;
  std::thread httpThread_;
  int wakeFd_ = -1;
  int tcpPort_ = 0;
  int httpPort_ = 0;
  std::string listText_;
};

}  // namespace gameserver
