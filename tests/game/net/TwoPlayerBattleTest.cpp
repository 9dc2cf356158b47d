// The two-player battle on the shipped battle world: the heroes of a match, the wait for the
// server's start, the relayed states, the once-per-map portal request, the match wait's close and
// the online mode's own state submission. Server messages go through the real dispatch, and
// requests to a real peer on loopback.
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/character_controller.h"
#include "game/battle/GameScript.h"
#include "game/battle/GameUIScript.h"
#include "game/battle/HeroScript.h"
#include "game/common/CommonUtil.h"
#include "game/data/GameData.h"
#include "game/enemies/EnemyManager.h"
#include "game/net/SocketEvent_C.h"
#include "tests/game/net/NetTestSupport.h"

namespace {

using fh::test::LoopbackPeer;

// Builds a two-player match in which the local user is 9 and the other player is 7, then feeds it
// server messages and looks at the heroes, the map and the requests sent. Most messages are passed
// straight to SocketEvent_C::OnReceive, which acts before it returns; tests about requests connect
// a client with dispatchingClient and read what reached the peer. A match made by startMatch
// stands still until GameMode2Start arrives, so tests of the running battle send that first.
// Enemies and script instances are static, so they are cleared around each test.
class TwoPlayerBattleTest : public net_test::NetTest {
protected:
  void SetUp() override {
    NetTest::SetUp();
    EnemyManager::removeAllEnemy();
    std::string error;
    ASSERT_TRUE(loadGameData(error)) << error;
    ASSERT_TRUE(Global::buildStartScene());
    world->step();
    world->instantiate("Prefabs/Commons/NetLoading");
    // The local player is second in the match lists, so a battle that simply took the first hero
    // as its own would fail.
    UserData::getInstance()->setUserId(9);
  }
  void TearDown() override {
    EnemyManager::removeAllEnemy();
    // These statics would otherwise carry over into the next test; they are emptied before the
    // base class takes down its part.
    GameScript::s_instance = {};
    GameUIScript::s_instance = {};
    NetTest::TearDown();
  }
  // What the main menu does on CanEnterGameMode2 with [7, 9] and [2, 4].
  GameScript* startMatch() {
    LayerManager::showLayer(LayerManager::Layer::GameUILayer, false, false);
    fh::Ref<fh::GameObject> obj = world->instantiate("Prefabs/Game/GameWorld");
    // A prefab that fails to load gives null here, which startMatch passes on to its caller.
    GameScript* game = obj ? obj->getComponent<GameScript>() : nullptr;
    // The two lists run in parallel: user 7 plays hero 2 and user 9 plays hero 4.
    if (game) game->init({7, 9}, {2, 4});
    world->step();
    return game;
  }
  fh::Vec3 position(HeroScript* hero) { return hero->transform().position(); }
};

TEST_F(TwoPlayerBattleTest, TheMatchListsMakeOneHeroEachAndTheLocalOneIsSteered) {
  GameScript* game = startMatch();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->gameMode, GameMode::Double);
  ASSERT_EQ(game->heroScriptList.size(), 2u);
  HeroScript* warrior = game->heroScriptList[0].get();
  HeroScript* mage = game->heroScriptList[1].get();
  EXPECT_EQ(warrior->userId, 7);
  EXPECT_EQ(warrior->heroId, 2);
  EXPECT_EQ(mage->userId, 9);
  EXPECT_EQ(mage->heroId, 4);
  // Chosen by the user id set in SetUp, 9, and not by the place in the list.
  EXPECT_EQ(game->myHeroScript.get(), mage);
  EXPECT_TRUE(mage->isSelf);
  EXPECT_FALSE(warrior->isSelf);
}

TEST_F(TwoPlayerBattleTest, NothingRunsBeforeTheServerStartsTheBattle) {
  GameScript* game = startMatch();
  fh::GameObject* block = GameUIScript::s_instance->touchBlock.get();
  ASSERT_NE(block, nullptr);
  HeroScript* mage = game->myHeroScript.get();
  // Mana is noted before the wait because it must not change while the battle has not started.
  const float mana = mage->cur_mp;
  std::vector<fh::Vec3> enemies;
  for (const auto& e : EnemyManager::list) enemies.push_back(e->transform().position());
  world->runFor(3.0f);  // longer than the loading cover
  EXPECT_FALSE(game->isStart);
  EXPECT_TRUE(block->activeSelf());
  EXPECT_FLOAT_EQ(mage->cur_mp, mana);
  // Both sizes bound the loop, so a change in the enemy list cannot lead to a read past its end.
  // Positions are compared exactly: an enemy that moves at all fails.
  for (size_t i = 0; i < enemies.size() && i < EnemyManager::list.size(); ++i)
    EXPECT_EQ(EnemyManager::list[i]->transform().position(), enemies[i]);

  SocketEvent_C::OnReceive(R"({"Tag":"GameMode2Start","Code":0})");
  // Checked without a frame in between: the message starts the battle and lifts the touch block
  // within the call.
  EXPECT_TRUE(game->isStart);
  EXPECT_FALSE(block->activeSelf());
}

TEST_F(TwoPlayerBattleTest, ABroadcastMovesOnlyTheOtherHeroAndGetUserStateMovesBoth) {
  GameScript* game = startMatch();
  SocketEvent_C::OnReceive(R"({"Tag":"GameMode2Start","Code":0})");
  HeroScript* warrior = game->heroScriptList[0].get();
  HeroScript* mage = game->heroScriptList[1].get();
  const fh::Vec3 mageAt = position(mage);
  // Three entries, one for each case: the local hero, whose own steering must win over the relayed
  // state; the other hero, who follows it; and user 55, who is not in this match and must be
  // passed over.
  SocketEvent_C::OnReceive(R"({"Tag":"BroadcastState","Code":0,"list":[)"
                           R"({"UserId":9,"action":1,"pos_x":3,"pos_y":0,"pos_z":3,"rotate_y":0},)"
                           R"({"UserId":7,"action":1,"pos_x":2,"pos_y":0,"pos_z":-1.5,"rotate_y":90},)"
                           R"({"UserId":55,"action":1,"pos_x":9,"pos_y":0,"pos_z":9,"rotate_y":0}]})");
  // The state is replayed as a movement over time, so a few frames pass before the hero is
  // expected at its target.
  world->step(10);
  EXPECT_NEAR(position(warrior).x, 2.0f, 0.05f);
  EXPECT_NEAR(position(warrior).z, -1.5f, 0.05f);
  EXPECT_NEAR(warrior->transform().eulerAngles().y, 90.0f, 0.5f);
  // Wider than the 0.05 used for the replayed hero, since this one is still simulated locally and
  // is only required not to go to the relayed (3, 3).
  EXPECT_NEAR(position(mage).x, mageAt.x, 0.3f);
  EXPECT_NEAR(position(mage).z, mageAt.z, 0.3f);

  // Unlike the broadcast, this answer also places the local hero, so the entry for user 9 now
  // takes effect.
  SocketEvent_C::OnReceive(R"({"Tag":"GetUserState","Code":0,"list":[)"
                           R"({"UserId":9,"action":0,"pos_x":-2,"pos_y":0,"pos_z":1}]})");
  world->step(10);
  EXPECT_NEAR(position(mage).x, -2.0f, 0.05f);
  EXPECT_NEAR(position(mage).z, 1.0f, 0.05f);
}

TEST_F(TwoPlayerBattleTest, ABadStateMessageChangesNoHero) {
  GameScript* game = startMatch();
  SocketEvent_C::OnReceive(R"({"Tag":"GameMode2Start","Code":0})");
  HeroScript* warrior = game->heroScriptList[0].get();
  // The third row matters most: its first entry is good and would move the hero to x = 4, but the
  // second has a text as UserId. The second row's 1e40 is too large for a float.
  for (const char* text : {R"({"Tag":"BroadcastState","list":[{"UserId":7,"pos_x":"far"}]})",
                           R"({"Tag":"BroadcastState","list":[{"UserId":7,"pos_x":1e40}]})",
                           R"({"Tag":"BroadcastState","list":[{"UserId":7,"pos_x":4},{"UserId":"7"}]})",
                           R"({"Tag":"BroadcastState","list":"all"})"}) {
    SocketEvent_C::OnReceive(text);
    // The whole message is dropped: no replay started, not even for its good entry.
    EXPECT_FALSE(warrior->tween_move.isActive()) << text;
    world->step(10);
    // The hero must stay more than one unit away from x = 4, the target of the good entry.
    EXPECT_GT(std::fabs(position(warrior).x - 4.0f), 1.0f) << text;
  }
  EXPECT_TRUE(logged("GameScript.onNetEvent: bad message"));
}

TEST_F(TwoPlayerBattleTest, ThePortalTwiceOnOneMapSendsOneRequest) {
  LoopbackPeer peer;
  dispatchingClient(peer);
  GameScript* game = startMatch();
  SocketEvent_C::OnReceive(R"({"Tag":"GameMode2Start","Code":0})");
  fh::Ref<fh::GameObject> portal = world->create("TP");
  portal->setTag("TP");
  auto* collider = portal->addComponent<fh::BoxCollider>();
  // The hit is made by hand and passed to the handler directly, so the test does not depend on a
  // hero walking into the portal.
  fh::ControllerHit hit;
  hit.collider = collider;
  // The other player's hero, replayed here, asks nothing: that player's own client does.
  HeroScript* warrior = game->getHeroById(7);
  ASSERT_TRUE(warrior);
  warrior->onControllerColliderHit(hit);
  EXPECT_FALSE(warrior->isTouchTP);
  HeroScript* mage = game->myHeroScript.get();
  mage->onControllerColliderHit(hit);
  // The first hit set isTouchTP, and while it is set a further hit sends nothing.
  mage->onControllerColliderHit(hit);
  EXPECT_TRUE(mage->isTouchTP);
  EXPECT_EQ(game->curMap, 1);  // only the server's answer changes the map
  // Asks for two messages though one is expected, so a second request arriving within the 0.3 s
  // would show up in the comparison.
  EXPECT_EQ(messagesAt(peer, 2, 0.3), (std::vector<std::string>{R"({"Tag":"EnterNextMap","UserId":9})"}));

  // This answer takes the whole way through the socket and the dispatch, so the map changes some
  // frames later and has to be waited for.
  peer.write(std::string(R"({"Tag":"EnterNextMap","Code":0})") + '\x01');
  ASSERT_TRUE(until([&] { return game->curMap == 2; }));
  // Cleared with the change of map, so that the portal on the new map can send its own request.
  EXPECT_FALSE(mage->isTouchTP);
}

TEST_F(TwoPlayerBattleTest, ClosingTheMatchWaitSendsOneRequestAndCloses) {
  // The disconnected pass comes first, before this test has connected any client.
  for (bool connected : {false, true}) {
    SCOPED_TRACE(connected ? "connected" : "disconnected");
    LoopbackPeer peer;
    if (connected) dispatchingClient(peer);
    // The failed sends are counted below, so lines from before this pass must not be in the log.
    world->log().clear();
    fh::Ref<fh::GameObject> layer = world->instantiate("Prefabs/Layers/MatchLayer");
    ASSERT_TRUE(MatchLayer::s_instance);
    MatchLayer::s_instance->onClickClose();
    world->step();
    // The Ref turns empty once its object is destroyed, which shows that the layer itself is gone
    // and not just hidden.
    EXPECT_FALSE(layer);
    EXPECT_FALSE(MatchLayer::s_instance);
    if (connected) {
      EXPECT_EQ(messagesAt(peer, 2, 0.3), (std::vector<std::string>{R"({"Tag":"ExitMatchGameMode2","UserId":9})"}));
      // A request that was sent leaves the overlay up until an answer comes; the failed one in the
      // other pass must not show it.
      EXPECT_TRUE(NetLoading::s_instance->gameObject().activeSelf());
    } else {
      EXPECT_EQ(world->log().count("Socket_C----发送消息失败"), 1u);
      EXPECT_FALSE(NetLoading::s_instance->gameObject().activeSelf());
    }
  }
}

TEST_F(TwoPlayerBattleTest, TheMatchRequestAndTheMatchThatFollows) {
  LoopbackPeer peer;
  dispatchingClient(peer);
  UserData::getInstance()->setCurUseHeroId(4);
  MatchLayer::requestMatch();
  ASSERT_TRUE(MatchLayer::s_instance);
  EXPECT_TRUE(NetLoading::s_instance->gameObject().activeSelf());
  // The hero id comes from the user data set above, the user id from SetUp.
  EXPECT_EQ(messagesAt(peer, 1, 5.0), (std::vector<std::string>{R"({"HeroId":4,"Tag":"EnterGameMode2","UserId":9})"}));

  std::vector<int32_t> users, heroes;
  const std::string match = R"({"Tag":"CanEnterGameMode2","Code":4,"allUserId":[7,9],"allHeroId":[2,4]})";
  // The lists are taken although Code is 4 here, so a nonzero Code does not reject a match.
  ASSERT_TRUE(MatchLayer::takeMatch(match, users, heroes));
  EXPECT_EQ(users, (std::vector<int32_t>{7, 9}));
  EXPECT_EQ(heroes, (std::vector<int32_t>{2, 4}));
  world->step();
  EXPECT_FALSE(MatchLayer::s_instance);
  // After the wait has closed (the player cancelled), a match is dropped.
  EXPECT_FALSE(MatchLayer::takeMatch(match, users, heroes));
  MatchLayer::requestMatch();
  // The wait is open again, but allUserId is a text and not a list. The message is refused, and
  // the wait stays open for a proper one.
  EXPECT_FALSE(MatchLayer::takeMatch(R"({"Tag":"CanEnterGameMode2","allUserId":"7"})", users, heroes));
  EXPECT_TRUE(MatchLayer::s_instance);
}

TEST_F(TwoPlayerBattleTest, RefreshPingWritesTheDebugPanel) {
  GameScript* game = startMatch();
  fh::Ref<fh::GameObject> panel = world->create("DebugLayer");
  auto* text = world->create("Text_ping", panel.get())->addComponent<fh::Text>();
  // The panel is put together by hand and not from a prefab, so its text field has to be assigned
  // here.
  panel->addComponent<DebugLayer>()->Text_ping = text->ref<fh::Text>();
  game->ping = 42;
  game->refreshPing();
  EXPECT_EQ(text->getText(), "ping:42");
}

// The local hero's state goes to the server only in the online mode: about ten a second.
TEST_F(TwoPlayerBattleTest, TheLocalHeroSubmitsItsStateOnlyOnline) {
  for (bool online : {false, true}) {
    SCOPED_TRACE(online ? "online" : "as shipped");
    NetSettings::isOnline = online;
    LoopbackPeer peer;
    Socket_C* socket = dispatchingClient(peer);
    GameScript* game = startMatch();
    SocketEvent_C::OnReceive(R"({"Tag":"GameMode2Start","Code":0})");
    world->runFor(1.0f);
    // Online, the call waits up to 5 s for nine messages; otherwise 0.3 s is enough to show that
    // none comes.
    std::vector<std::string> sent = messagesAt(peer, online ? 9 : 1, online ? 5.0 : 0.3);
    if (!online) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_GE(sent.size(), 9u);
      // One second at about ten a second, with room on both sides for where the interval falls
      // among the frames.
      EXPECT_LE(sent.size(), 13u);
      C2S_SubmitState state;
      std::string error;
      ASSERT_TRUE(readMessageText(sent.back(), state, error)) << sent.back();
      EXPECT_EQ(state.UserId, 9);
      EXPECT_NEAR(state.pos_x, game->myHeroScript->transform().position().x, 0.01f);
    }
    // The next pass builds a new match in the same world, so this one's battle, UI, connection and
    // enemies are removed first.
    fh::GameObject::destroy(&game->gameObject());
    fh::GameObject::destroy(&GameUIScript::s_instance->gameObject());
    socket->Stop();
    world->step(2);
    EnemyManager::removeAllEnemy();
  }
}

}  // namespace
