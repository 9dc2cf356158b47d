#pragma once
// A test world for the online client: every piece of process-wide network state cleared before and
// after each test, and a TCP client with handlers that record what reaches the main thread.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/common/CommonUtil.h"
#include "game/net/HttpReqUtil.h"
#include "game/net/LoginLayer.h"
#include "game/net/MatchLayer.h"
#include "game/net/NetEventManager.h"
#include "game/net/NetSettings.h"
#include "game/net/ServerConfigEntity.h"
#include "game/net/SocketEvent_C.h"
#include "game/net/Socket_C.h"
#include "game/shell/DebugLayer.h"
#include "game/shell/NetLoading.h"
#include "engine/ui/Text.h"
#include "support/harness.h"
#include "support/loopback.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace net_test {

// A server-list endpoint on 127.0.0.1: serves `body` at /ServerConfig.json on a free port.
class ListServer {
public:
  ListServer() {
    server_.Get("/ServerConfig.json", [this](const httplib::Request& req, httplib::Response& res) {
      query = req.params.empty() ? "" : req.params.begin()->first;
      res.status = status;
      res.set_content(body, "application/json");
    });
    server_.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      posted = req.body;
      res.set_content("  \n ok", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the listener runs is lost and the join would wait for ever: a test that never
    // calls the server can end that soon.
    while (port_ > 0 && !server_.is_running()) std::this_thread::yield();
  }
  ~ListServer() {
    server_.stop();
    thread_.join();
  }
  std::string host() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string body = "[]";
  int status = 200;
  std::string query;   // the first query key of the last GET
  std::string posted;  // the body of the last POST

private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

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
  // The client connected to a peer, with the dispatch handlers the login screen installs.
  Socket_C* dispatchingClient(fh::test::LoopbackPeer& peer) {
    Socket_C* socket = Socket_C::getInstance();
    socket->m_onSocketEvent_Receive = SocketEvent_C::OnReceive;
    socket->Start("127.0.0.1", "", peer.port());
    EXPECT_TRUE(peer.accept());
    EXPECT_TRUE(until([&] { return socket->m_isStart.load(); }));
    return socket;
  }
  // Messages the peer got within the time (at least atLeast of them, or what came), cut at the
  // terminator.
  std::vector<std::string> messagesAt(fh::test::LoopbackPeer& peer, size_t atLeast, double seconds) {
    std::string bytes;
    std::vector<std::string> out;
    const auto enough = [&] { return std::count(bytes.begin(), bytes.end(), '\x01') >= static_cast<long>(atLeast); };
    while (!enough()) {
      std::string more = peer.read(1, seconds);
      if (more.empty()) break;
      bytes += more;
    }
    CommonUtil::splitStr(bytes, out, '\x01');
    return out;
  }
  bool until(const std::function<bool()>& done, double seconds = 5.0) {
    return fh::test::stepUntil(*world, done, seconds);
  }
  bool logged(const std::string& part) const { return world->log().contains(part); }
  // The log so far, for a failure message.
  std::string logText() const {
    std::string out;
    for (const std::string& line : world->log().lines()) out += line + "\n";
    return out;
  }

  // A high canvas for toasts, and the texts of the toasts shown so far.
  void makeHighCanvas() { world->create("Canvas_High"); }
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    if (fh::GameObject* canvas = world->find("Canvas_High"))
      for (const auto& child : canvas->children())
        if (child->name() == "Toast")
          if (fh::GameObject* t = child->findChild("Text"))
            if (auto* text = t->getComponent<fh::Text>()) out.push_back(text->getText());
    return out;
  }

  std::unique_ptr<fh::test::TestWorld> world;
  std::vector<bool> connects;
  std::vector<std::string> received;
  int closes = 0;
};

}  // namespace net_test
