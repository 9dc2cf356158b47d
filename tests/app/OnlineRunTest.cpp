// The online mode end to end with real processes: fh_gameserver on loopback and two headless game
// processes started with --online and a script each, which log in through the login screen.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "app/options.h"
#include "support/harness.h"
#include "support/program.h"
#include "support/protocol_client.h"

namespace {

using fh::test::GameServerProcess;
using fh::test::ProtocolClient;

// A login through the screen, as a player does it; the list and the connection come in real time.
std::string loginScript(const std::string& account, const std::string& code) {
  return "wait 2s\n"
         "expect Canvas_High/LoginLayer.LoginLayer.curServerId == 1\n"
         "click Canvas_High/LoginLayer/loginPanel/input_phone\n"
         "type \"" + account + "\"\n"
         "click Canvas_High/LoginLayer/loginPanel/input_code\n"
         "type \"" + code + "\"\n"
         "click Canvas_High/LoginLayer/loginPanel/btn_login\n"
         "wait 2s\n"
         "expect Canvas_High/LoginLayer missing\n";
}

TEST(OnlineRun, TheOptionTakesTheListHostOnly) {
  struct Case {
    const char* value;
    const char* host;  // nullptr: refused
  };
  for (const Case& c : {Case{"http://127.0.0.1:8080", "http://127.0.0.1:8080"}, Case{"http://[::1]:8080/", "http://[::1]:8080"},
                        Case{"https://list.example", "https://list.example"}, Case{"127.0.0.1:8080", nullptr},
                        Case{"http://127.0.0.1:8080/ServerConfig.json", nullptr}}) {
    SCOPED_TRACE(c.value);
    std::string err;
    auto o = fh::app::parseOptions({"--online", c.value}, err);
    if (!c.host) {
      EXPECT_FALSE(o);
      EXPECT_NE(err.find("--online"), std::string::npos) << err;
    } else {
      ASSERT_TRUE(o) << err;
      EXPECT_EQ(o->online, c.host);
    }
  }
}

TEST(OnlineRun, TwoGameProcessesLogInAgainstTheServer) {
  fh::test::TempDir dir;
  GameServerProcess server(dir.path().string());
  ASSERT_TRUE(server.running());
  // The game has no registration of its own: the accounts are made through the protocol.
  {
    ProtocolClient admin("127.0.0.1", server.tcpPort());
    ASSERT_EQ(admin.login("13800000001", "7305521"), 1);
    ASSERT_EQ(admin.login("13800000002", "8416632"), 2);
  }
  auto player = [&](int n, const std::string& account, const std::string& code) {
    const std::filesystem::path data = dir.path() / ("player" + std::to_string(n));
    std::filesystem::create_directories(data);
    const std::filesystem::path script = data / "login.fhs";
    std::ofstream(script) << loginScript(account, code);
    return fh::test::runHeadless("--fixed-dt 0.016666667 --frames 1200 --online " + server.listHost() +
                                 " --data-dir " + data.string() + " --script " + script.string());
  };
  auto first = std::async(std::launch::async, player, 1, "13800000001", "7305521");
  auto second = std::async(std::launch::async, player, 2, "13800000002", "8416632");
  const fh::test::ProgramRun a = first.get(), b = second.get();
  EXPECT_EQ(a.status, 0) << a.output;
  EXPECT_EQ(b.status, 0) << b.output;
  EXPECT_NE(a.output.find("LoginLayer: logged in as user 1 on server 1"), std::string::npos) << a.output;
  EXPECT_NE(b.output.find("LoginLayer: logged in as user 2 on server 1"), std::string::npos) << b.output;
  // The codes never reach a log line.
  EXPECT_EQ(a.output.find("7305521"), std::string::npos);
  EXPECT_EQ(b.output.find("8416632"), std::string::npos);
  EXPECT_EQ(server.stop(), 0);
}

}  // namespace
