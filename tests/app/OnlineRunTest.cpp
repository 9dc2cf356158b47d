// The online mode end to end with real processes: fh_gameserver on loopback and two headless game
// processes started with --online and a script each. They log in through the login screen that
// follows the splash, enter the two-player mode from the mode choice, are matched, steer their
// heroes and change maps together; and one of them is killed in the middle of the battle.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <future>
#include <map>
#include <regex>

#include "app/options.h"
#include "engine/store/KeyValueStore.h"
#include "support/harness.h"
#include "support/program.h"
#include "support/protocol_client.h"

namespace {

using fh::test::GameServerProcess;
using fh::test::ProtocolClient;

// The login screen comes after the splash; the list and the connection come in real time.
std::string loginScript(const std::string& account, const std::string& code) {
  return "expect Canvas_High/LoginLayer missing\n"
         "expect Canvas_High/MainLayer missing\n"
         "wait until Canvas_High/LoginLayer.LoginLayer.curServerId == 1 within 15s\n"
         "expect Canvas_High/SplashLayer missing\n"
         "click Canvas_High/LoginLayer/loginPanel/input_phone\n"
         "type \"" + account + "\"\n"
         "click Canvas_High/LoginLayer/loginPanel/input_code\n"
         "type \"" + code + "\"\n"
         "click Canvas_High/LoginLayer/loginPanel/btn_login\n"
         "wait until Canvas_High/MainLayer exists within 10s\n"
         "expect Canvas_High/LoginLayer missing\n";
}

// From the menu into the match wait, and on until the server starts the battle.
const char* const kMatchScript =
    "wait 0.5s\n"
    "click Canvas_High/MainLayer/btn_startGame\n"
    "wait 0.5s\n"
    "click Canvas_High/ChoiceModeLayer/bg/btn_wujin_double\n"
    // The wait is up in the frame of the click; the other player may already be waiting, so the
    // match can close it a few frames later.
    "expect Canvas_High/MatchLayer exists\n"
    "wait until Canvas_High/ChoiceModeLayer missing within 1s\n"
    "wait until GameWorld.GameScript.gameMode == 1 within 20s\n"
    "expect Canvas_High/MainLayer missing\n"
    "expect GameWorld.GameScript.isStart == false\n"
    "wait until GameWorld.GameScript.isStart == true within 10s\n"
    // The developer key W: this client's hero cannot die while the test runs.
    "key W\n";

// Every enemy of this client's level 1 killed (developer key Q), the middle buff taken, the door
// open.
const char* const kClearLevelScript =
    "key Q\nwait 2\nkey Q\nwait 2\nkey Q\nwait 2\nkey Q\nwait 2\nkey Q\nwait 2\nkey Q\nwait 2\n"
    "key Q\nwait 2\nkey Q\nwait 2\nkey Q\nwait 2\nkey Q\nwait 2\nkey Q\nwait 2\nkey Q\nwait 2\n"
    "wait until Canvas/GameBuffLayer exists within 10s\n"
    "wait 1s\n"
    "click Canvas/GameBuffLayer/bg/buff1\n"
    "wait until GameWorld.GameScript.isOpenDooring == true within 5s\n";

// Up on the stick is +z: through the open door into the portal, held until the map changes.
const char* const kIntoThePortalScript =
    "drag -160 -487 -160 -300 10\n"
    "wait until GameWorld.GameScript.curMap == 2 within 20s\n"
    "release\n";

std::string printPositions(const char* hero) {
  return std::string("print GameWorld/") + hero + ".Transform.x\nprint GameWorld/" + hero + ".Transform.z\n";
}

struct Player {
  std::string account, code;
  int heroId;
  std::filesystem::path dataDir, script;
};

// A player's data folder, with its current hero stored, and its script beside it.
Player makePlayer(const std::filesystem::path& root, int n, int heroId, const std::string& script) {
  Player p{"1380000000" + std::to_string(n), std::to_string(7305521 + 1111111 * n), heroId, root / ("player" + std::to_string(n)), {}};
  std::filesystem::create_directories(p.dataDir);
  {
    fh::KeyValueStore store(p.dataDir);
    EXPECT_TRUE(store.setInt("curUseHeroId", heroId));
  }
  p.script = p.dataDir / "run.fhs";
  std::ofstream(p.script) << loginScript(p.account, p.code) << script;
  return p;
}

std::string gameArgs(const GameServerProcess& server, const Player& p) {
  return "--fixed-dt 0.016666667 --frames 7200 --debug-keys --online " + server.listHost() + " --data-dir " +
         p.dataDir.string() + " --script " + p.script.string();
}

// The values a script printed ("FILE:LINE: SUBJECT = VALUE"), by subject, in order.
std::map<std::string, std::vector<float>> printed(const std::string& output) {
  std::map<std::string, std::vector<float>> values;
  static const std::regex line(R"(: (\S+) = (-?[0-9][0-9.eE+-]*))");
  for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
    values[(*it)[1].str()].push_back(std::stof((*it)[2].str()));
  return values;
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
  const Player one = makePlayer(dir.path(), 1, 1, ""), two = makePlayer(dir.path(), 2, 1, "");
  {
    ProtocolClient admin("127.0.0.1", server.tcpPort());
    ASSERT_EQ(admin.login(one.account, one.code), 1);
    ASSERT_EQ(admin.login(two.account, two.code), 2);
  }
  auto run = [&](const Player& p) { return fh::test::runHeadless(gameArgs(server, p)); };
  auto first = std::async(std::launch::async, run, one);
  auto second = std::async(std::launch::async, run, two);
  const fh::test::ProgramRun a = first.get(), b = second.get();
  EXPECT_EQ(a.status, 0) << a.output;
  EXPECT_EQ(b.status, 0) << b.output;
  EXPECT_NE(a.output.find("LoginLayer: logged in as user 1 on server 1"), std::string::npos) << a.output;
  EXPECT_NE(b.output.find("LoginLayer: logged in as user 2 on server 1"), std::string::npos) << b.output;
  // The codes never reach a log line.
  EXPECT_EQ(a.output.find(one.code), std::string::npos);
  EXPECT_EQ(b.output.find(two.code), std::string::npos);
  EXPECT_EQ(server.stop(), 0);
}

// The whole game online: both log in, enter the two-player mode and are matched; each steers its
// hero (the archer forward, the mage to the right), and each client's copy of the other hero ends
// where that player left it. Then both clear their level 1, the archer walks into the portal and
// both clients load level 2.
TEST(OnlineRun, TwoPlayersPlayTogetherAndChangeMapsTogether) {
  fh::test::TempDir dir;
  GameServerProcess server(dir.path().string(), {"--next-map-wait", "2"});
  ASSERT_TRUE(server.running());
  const std::string settle = "wait 2s\n";
  const Player archer = makePlayer(dir.path(), 1, 1,
                                   std::string(kMatchScript) + printPositions("Hero1") +
                                       "drag -160 -487 -160 -300 10\nwait 0.4s\nrelease\n" + settle +
                                       printPositions("Hero1") + printPositions("Hero4") + kClearLevelScript +
                                       kIntoThePortalScript + "wait 1s\nexpect GameWorld.GameScript.curMap == 2\n");
  const Player mage = makePlayer(dir.path(), 2, 4,
                                 std::string(kMatchScript) + printPositions("Hero4") +
                                     "drag -160 -487 0 -487 10\nwait 0.4s\nrelease\n" + settle + printPositions("Hero4") +
                                     printPositions("Hero1") + kClearLevelScript +
                                     "wait until GameWorld.GameScript.curMap == 2 within 30s\n"
                                     "expect GameWorld.GameScript.isGameOver == false\n");
  {
    ProtocolClient admin("127.0.0.1", server.tcpPort());
    ASSERT_EQ(admin.login(archer.account, archer.code), 1);
    ASSERT_EQ(admin.login(mage.account, mage.code), 2);
  }
  auto run = [&](const Player& p) { return fh::test::runHeadless(gameArgs(server, p)); };
  auto first = std::async(std::launch::async, run, archer);
  auto second = std::async(std::launch::async, run, mage);
  const fh::test::ProgramRun a = first.get(), b = second.get();
  ASSERT_EQ(a.status, 0) << a.output;
  ASSERT_EQ(b.status, 0) << b.output;

  // The own hero is printed before the steering and after it, the other one after it; the last
  // values are where each stopped.
  const auto onArcher = printed(a.output), onMage = printed(b.output);
  auto stoppedAt = [](const std::map<std::string, std::vector<float>>& values, const std::string& hero, bool last) {
    const auto x = values.find("GameWorld/" + hero + ".Transform.x"), z = values.find("GameWorld/" + hero + ".Transform.z");
    EXPECT_TRUE(x != values.end() && z != values.end()) << hero << " was not printed";
    if (x == values.end() || z == values.end()) return std::pair{NAN, NAN};
    return last ? std::pair{x->second.back(), z->second.back()} : std::pair{x->second.front(), z->second.front()};
  };
  const auto [archerX, archerZ] = stoppedAt(onArcher, "Hero1", true);
  const auto [mageX, mageZ] = stoppedAt(onMage, "Hero4", true);
  const auto [archerCopyX, archerCopyZ] = stoppedAt(onMage, "Hero1", true);
  const auto [mageCopyX, mageCopyZ] = stoppedAt(onArcher, "Hero4", true);
  EXPECT_LT(std::hypot(archerCopyX - archerX, archerCopyZ - archerZ), 0.5f)
      << "the archer stopped at " << archerX << ", " << archerZ << "; the mage's client shows it at " << archerCopyX
      << ", " << archerCopyZ;
  EXPECT_LT(std::hypot(mageCopyX - mageX, mageCopyZ - mageZ), 0.5f)
      << "the mage stopped at " << mageX << ", " << mageZ << "; the archer's client shows it at " << mageCopyX << ", "
      << mageCopyZ;
  // Each really steered: the archer forward (+z), the mage to the right (+x).
  EXPECT_GT(archerZ - stoppedAt(onArcher, "Hero1", false).second, 1.0f);
  EXPECT_GT(mageX - stoppedAt(onMage, "Hero4", false).first, 1.0f);

  const std::string log = server.log();
  // Whoever asked first is named first.
  EXPECT_TRUE(std::regex_search(log, std::regex("room 1: users (1 and 2|2 and 1) matched"))) << log;
  EXPECT_NE(log.find("room 1: battle started"), std::string::npos) << log;
  EXPECT_NE(log.find("room 1: on to map 2"), std::string::npos) << log;
  EXPECT_EQ(server.stop(), 0);
}

// One client killed in the middle of the battle: the server drops the room, and the other client
// plays on alone, its portal answered at once, into level 2.
TEST(OnlineRun, WhenOnePlayerIsKilledTheOtherPlaysOn) {
  fh::test::TempDir dir;
  GameServerProcess server(dir.path().string());
  ASSERT_TRUE(server.running());
  const Player stays = makePlayer(dir.path(), 1, 1,
                                  std::string(kMatchScript) +
                                      "wait 3s\ndrag -160 -487 -160 -300 10\nwait 0.4s\nrelease\n" +
                                      kClearLevelScript + kIntoThePortalScript +
                                      "expect GameWorld.GameScript.isGameOver == false\n");
  const Player killed = makePlayer(dir.path(), 2, 4, std::string(kMatchScript) + "wait 60s\n");
  {
    ProtocolClient admin("127.0.0.1", server.tcpPort());
    ASSERT_EQ(admin.login(stays.account, stays.code), 1);
    ASSERT_EQ(admin.login(killed.account, killed.code), 2);
  }
  fh::test::GameProcess victim(gameArgs(server, killed), (killed.dataDir / "output.txt").string());
  ASSERT_TRUE(victim.started());
  auto survivor = std::async(std::launch::async, [&] { return fh::test::runHeadless(gameArgs(server, stays)); });
  ASSERT_TRUE(server.waitForLog("room 1: battle started", 60)) << server.log() << victim.output();
  victim.kill();
  EXPECT_EQ(victim.wait(), -1);
  EXPECT_TRUE(server.waitForLog("room 1: dropped, user 2 left; user 1 plays on alone", 20)) << server.log();
  const fh::test::ProgramRun a = survivor.get();
  EXPECT_EQ(a.status, 0) << a.output;
  EXPECT_NE(server.log().find("room 1: on to map 2"), std::string::npos) << server.log();
  EXPECT_EQ(server.stop(), 0);
}

}  // namespace
