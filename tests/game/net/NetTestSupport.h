#pragma once
// A test world for the online client: every piece of process-wide network state cleared before and
// after each test, and a TCP client with handlers that record what reaches the main thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/net/HttpReqUtil.h"
#include "game/net/LoginLayer.h"
#include "game/net/MatchLayer.h"
#include "game/net/NetEventManager.h"
#include "game/net/NetSettings.h"
#include "game/net/ServerConfigEntity.h"
#include "game/net/Socket_C.h"
#include "game/shell/DebugLayer.h"
#include "game/shell/NetLoading.h"
#include "support/harness.h"
#include "support/loopback.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace net_test {

inline void resetNetState() {
  NetEventManager::eventList.clear();
  Socket_C::s_Socket_C = {};
  Socket_C::s_socketObj = {};
  HttpReqUtil::s_instance = {};
  LoginLayer::s_instance = {};
  MatchLayer::s_instance = {};
  DebugLayer::s_instance = {};
  ServerConfigEntity::getInstance()->data_list.clear();
  NetSettings::isOnline = false;
  NetSettings::serverListHost = "http://127.0.0.1:8080";
}

class NetTest : public ::testing::Test {
protected:
  void SetUp() override {
    shell_test::resetShellState();
    resetNetState();
    world = std::make_unique<fh::test::TestWorld>();
  }
  void TearDown() override {
    world.reset();  // the client closes its socket and waits for its workers
    resetNetState();
    shell_test::resetShellState();
  }

  // The client with recording handlers.
  Socket_C* recordingClient() {
    Socket_C* socket = Socket_C::getInstance();
    socket->m_onSocketEvent_Connect = [this](bool ok) { connects.push_back(ok); };
    socket->m_onSocketEvent_Receive = [this](const std::string& m) { received.push_back(m); };
    socket->m_onSocketEvent_Close = [this] { ++closes; };
    return socket;
  }
  // Connects the client to the peer and waits for the connect result.
  bool connect(Socket_C* socket, fh::test::LoopbackPeer& peer, const std::string& address = "127.0.0.1") {
    if (!socket->Start(address, "", peer.port())) return false;
    if (!peer.accept()) return false;
    return fh::test::stepUntil(*world, [this] { return !connects.empty(); }) && connects.back();
  }
  bool until(const std::function<bool()>& done, double seconds = 5.0) {
    return fh::test::stepUntil(*world, done, seconds);
  }
  bool logged(const std::string& part) const { return world->log().contains(part); }

  std::unique_ptr<fh::test::TestWorld> world;
  std::vector<bool> connects;
  std::vector<std::string> received;
  int closes = 0;
};

}  // namespace net_test
