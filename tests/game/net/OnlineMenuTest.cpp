// The online mode's way through the shell on the real start scene: the login screen after the
// splash, the main menu's listener, the mode choice's two-player button, and the match that builds
// the two-player battle. Server messages come from a real peer on loopback through the real
// dispatch.
#include "engine/ui/Text.h"
#include "game/battle/GameScript.h"
#include "game/battle/GameUIScript.h"
#include "game/battle/HeroScript.h"
#include "game/data/GameData.h"
#include "game/enemies/EnemyManager.h"
#include "game/shell/ChoiceModeLayer.h"
#include "game/shell/MainLayer.h"
#include "tests/game/net/NetTestSupport.h"

namespace {

using fh::test::LoopbackPeer;

class OnlineMenuTest : public net_test::NetTest {
protected:
  void SetUp() override {
    NetTest::SetUp();
    EnemyManager::removeAllEnemy();
    std::string error;
    ASSERT_TRUE(loadGameData(error)) << error;
    NetSettings::serverListHost = list.host();
  }
  void TearDown() override {
    EnemyManager::removeAllEnemy();
    GameScript::s_instance = {};
    GameUIScript::s_instance = {};
    NetTest::TearDown();
  }
  // The start scene as the program builds it, with the waiting overlay of the shipped scene.
  void buildStart() {
    ASSERT_TRUE(Global::buildStartScene());
    world->step();
    world->instantiate("Prefabs/Commons/NetLoading");
    world->step();
  }
  // The menu as a login shows it, the player being user 9.
  MainLayer* menuAfterLogin() {
    buildStart();
    UserData::getInstance()->setUserId(9);
    if (!MainLayer::s_instance) LayerManager::showLayer(LayerManager::Layer::MainLayer, true, false);
    world->step();
    return MainLayer::s_instance.get();
  }
  void send(LoopbackPeer& peer, const std::string& message) { peer.write(message + '\x01'); }
  size_t menuListeners() const {
    return static_cast<size_t>(std::count_if(NetEventManager::eventList.begin(), NetEventManager::eventList.end(),
                                             [](const NetEventData& e) { return e.netEventName == NetEventName::MainLayer; }));
  }
  net_test::ListServer list;
};

TEST_F(OnlineMenuTest, OnlineTheLoginScreenFollowsTheSplashInsteadOfTheMenu) {
  NetSettings::isOnline = true;
  buildStart();
  EXPECT_TRUE(world->find("Canvas_High/SplashLayer"));
  EXPECT_FALSE(MainLayer::s_instance);
  EXPECT_FALSE(LoginLayer::s_instance);
  world->runFor(2.6f);
  EXPECT_FALSE(world->find("Canvas_High/SplashLayer"));
  ASSERT_TRUE(LoginLayer::s_instance);
  EXPECT_FALSE(MainLayer::s_instance);
  // The offline button (or a login) shows the menu, whose music and tutorial do not start then.
  LoginLayer::s_instance->onClickOffline();
  world->step(2);
  ASSERT_TRUE(MainLayer::s_instance);
  EXPECT_FALSE(LoginLayer::s_instance);
  EXPECT_FALSE(world->find("Canvas_High/GuideTalkLayer"));
  EXPECT_EQ(menuListeners(), 1u);
}

TEST_F(OnlineMenuTest, TheMenuHandlesItsMessagesFromItsStart) {
  LoopbackPeer peer;
  MainLayer* menu = menuAfterLogin();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menuListeners(), 1u);
  dispatchingClient(peer);
  struct Case {
    const char* message;
    const char* toast;    // nullptr: none
    const char* logLine;  // nullptr: nothing asked
  };
  for (const Case& c : {
           Case{R"({"Tag":"Bag","Code":3})", "获取背包错误：3", nullptr},
           Case{R"({"Tag":"Bag","Code":0,"data":"sword:1"})", nullptr, "背包数据:sword:1"},
           Case{R"({"Tag":"EnterGameMode2","Code":0})", nullptr, "收到EnterGameMode2回复"},
           Case{R"({"Tag":"Bag","Code":"3"})", nullptr, "服务端传的数据异常："},
           // No match is waited for: nothing starts.
           Case{R"({"Tag":"CanEnterGameMode2","Code":0,"allUserId":[7,9],"allHeroId":[2,4]})", nullptr,
                "a match arrived after the wait was closed"},
       }) {
    SCOPED_TRACE(c.message);
    const size_t toastsBefore = toasts().size();
    send(peer, c.message);
    // Every case leaves a toast or a log line once the menu has had the message.
    ASSERT_TRUE(until([&] { return c.toast ? toasts().size() > toastsBefore : logged(c.logLine); })) << logText();
    world->step();
    const std::vector<std::string> shown = toasts();
    if (c.toast) {
      ASSERT_EQ(shown.size(), toastsBefore + 1);
      EXPECT_EQ(shown.back(), c.toast);
    } else {
      EXPECT_EQ(shown.size(), toastsBefore);
    }
    if (c.logLine) {
      EXPECT_TRUE(logged(c.logLine)) << logText();
    }
  }
  EXPECT_TRUE(MainLayer::s_instance);
  EXPECT_FALSE(GameScript::s_instance);
  // A tag that the dispatcher does not send to the menu, given to it all the same.
  menu->onNetEvent(R"({"Tag":"Login","Code":0})");
  EXPECT_TRUE(logged("未知tag，不予处理：{\"Tag\":\"Login\",\"Code\":0}"));
}

TEST_F(OnlineMenuTest, TheTwoPlayerButtonMatchesAndTheMatchBuildsTheBattle) {
  NetSettings::isOnline = true;
  LoopbackPeer peer;
  MainLayer* menu = menuAfterLogin();
  ASSERT_TRUE(menu);
  dispatchingClient(peer);
  UserData::getInstance()->setCurUseHeroId(4);

  menu->onClickStartGame();
  world->step(2);
  ChoiceModeLayer* modes = ChoiceModeLayer::s_instance.get();
  ASSERT_TRUE(modes);
  fh::GameObject* button = modes->bg->findChild("btn_wujin_double");
  EXPECT_EQ(button->findChild("lock")->transform().localScale().x, 0.0f);
  EXPECT_EQ(button->findChild("desc")->getComponent<fh::Text>()->getText(), "在线匹配队友");
  modes->onClickWuJinDouble();
  world->step();
  EXPECT_FALSE(ChoiceModeLayer::s_instance);
  ASSERT_TRUE(MatchLayer::s_instance);
  EXPECT_EQ(MatchLayer::s_instance->gameObject().parent(), world->find("Canvas_High"));
  EXPECT_TRUE(NetLoading::s_instance->gameObject().activeSelf());
  EXPECT_EQ(messagesAt(peer, 1, 5.0), (std::vector<std::string>{R"({"HeroId":4,"Tag":"EnterGameMode2","UserId":9})"}));

  send(peer, R"({"Tag":"EnterGameMode2","Code":0})");
  send(peer, R"({"Tag":"CanEnterGameMode2","Code":0,"allUserId":[7,9],"allHeroId":[2,4]})");
  ASSERT_TRUE(until([] { return GameScript::s_instance.valid(); }));
  world->step();
  GameScript* game = GameScript::s_instance.get();
  EXPECT_FALSE(MainLayer::s_instance);
  EXPECT_FALSE(MatchLayer::s_instance);
  EXPECT_TRUE(world->find("Canvas/GameUILayer"));
  EXPECT_TRUE(world->find("Canvas_High/LoadingLayer"));
  EXPECT_EQ(game->gameMode, GameMode::Double);
  ASSERT_TRUE(world->find("GameWorld/Hero2"));
  ASSERT_TRUE(world->find("GameWorld/Hero4"));
  ASSERT_TRUE(game->myHeroScript);
  EXPECT_EQ(game->myHeroScript->heroId, 4);
  EXPECT_EQ(game->myHeroScript->userId, 9);
  // The cover goes, the battle waits for the server.
  world->runFor(2.5f);
  EXPECT_FALSE(world->find("Canvas_High/LoadingLayer"));
  EXPECT_FALSE(game->isStart);
  send(peer, R"({"Tag":"GameMode2Start","Code":0})");
  EXPECT_TRUE(until([&] { return game->isStart; }));
}

TEST_F(OnlineMenuTest, AMatchThatCannotBeThisPlayersStartsNothing) {
  LoopbackPeer peer;
  MainLayer* menu = menuAfterLogin();
  ASSERT_TRUE(menu);
  dispatchingClient(peer);
  struct Case {
    const char* users;
    const char* heroes;
    const char* why;
    bool waitStays;  // a bad hero id is found after the wait has closed
  };
  for (const Case& c : {
           Case{"[7,9]", "[2]", "match dropped (2 user ids but 1 hero ids)", true},
           Case{"[9]", "[2]", "match dropped (1 players (2 to 4))", true},
           Case{"[7,9,11,12,13]", "[1,1,1,1,1]", "match dropped (5 players (2 to 4))", true},
           Case{"[9,9]", "[1,2]", "match dropped (user 9 twice)", true},
           Case{"[7,8]", "[1,2]", "match dropped (this player (user 9) is not in it)", true},
           Case{"[7,9]", "[2,99]", "the two-player battle cannot start: unknown hero id 99", false},
       }) {
    SCOPED_TRACE(c.users);
    if (!MatchLayer::s_instance) menu->enterGame(GameMode::Double);
    world->step();
    ASSERT_TRUE(MatchLayer::s_instance);
    send(peer, std::string(R"({"Tag":"CanEnterGameMode2","Code":0,"allUserId":)") + c.users + ",\"allHeroId\":" + c.heroes +
                   "}");
    ASSERT_TRUE(until([&] { return logged(c.why); })) << logText();
    world->step();
    EXPECT_EQ(MatchLayer::s_instance.valid(), c.waitStays);
    EXPECT_FALSE(GameScript::s_instance);
    EXPECT_FALSE(world->find("GameWorld"));
    EXPECT_FALSE(world->find("Canvas/GameUILayer"));
    ASSERT_TRUE(MainLayer::s_instance);
  }
  EXPECT_EQ(toasts().back(), "战斗无法开始");
}

// Disconnected, the wait opens and nothing is sent; closing it sends nothing either, and a match
// that still comes after the close is dropped.
TEST_F(OnlineMenuTest, AfterTheWaitIsClosedAMatchStartsNothing) {
  MainLayer* menu = menuAfterLogin();
  ASSERT_TRUE(menu);
  menu->enterGame(GameMode::Double);
  world->step();
  ASSERT_TRUE(MatchLayer::s_instance);
  EXPECT_FALSE(NetLoading::s_instance->gameObject().activeSelf());
  EXPECT_TRUE(logged("Socket_C----发送消息失败：已经与服务端断开"));

  LoopbackPeer peer;
  dispatchingClient(peer);
  MatchLayer::s_instance->onClickClose();
  world->step();
  EXPECT_FALSE(MatchLayer::s_instance);
  EXPECT_EQ(messagesAt(peer, 1, 5.0), (std::vector<std::string>{R"({"Tag":"ExitMatchGameMode2","UserId":9})"}));
  send(peer, R"({"Tag":"CanEnterGameMode2","Code":0,"allUserId":[7,9],"allHeroId":[2,4]})");
  ASSERT_TRUE(until([&] { return logged("a match arrived after the wait was closed"); }));
  world->step();
  EXPECT_FALSE(GameScript::s_instance);
  EXPECT_TRUE(MainLayer::s_instance);
}

}  // namespace
