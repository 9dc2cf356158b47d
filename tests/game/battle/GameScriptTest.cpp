// The battle controller on the shipped battle world and small fixture maps and tables
// (tests/resources/Battle/Maps: theme 1 has three levels with known camera points; level n holds
// n + 1 plain enemies): the start at theme 1 level 1, the idle time before the start, the
// level-clear watch, the map transition and its timings, the end of the battle (paid once), the
// debug keys, server messages, and broken heroes, maps and tables. Also the camera follower and
// the shipped battle world and test maps.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/resources.h"
#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/Camera.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Graphic.h"
#include "game/battle/CameraTrack.h"
#include "game/battle/GameScript.h"
#include "game/battle/GameUIScript.h"
#include "game/battle/HeroActionBase.h"
#include "game/battle/HeroScript.h"
#include "game/battle/RockerScript.h"
#include "game/battle/TPScript.h"
#include "game/common/CommonUtil.h"
#include "game/data/HeroConfigEntity.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"
#include "game/shell/Global.h"
#include "support/GameState.h"
#include "support/harness.h"

// A hero action that shows nothing: the controller's tests need heroes, not their animations.
class GameScriptTestAction : public HeroActionBase {
  FH_COMPONENT(GameScriptTestAction, HeroActionBase)

public:
  static void reflect(fh::Reflect<GameScriptTestAction>&) {}
};
FH_REGISTER_COMPONENT(GameScriptTestAction)

namespace {

void resetBattleState() { fh::test::resetGameState(); }

void expectNear(fh::Vec3 a, fh::Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class GameScriptTest : public ::testing::Test {
protected:
  // extraRoot: a fixture folder under Battle/Maps searched before the others ("" for none).
  void makeWorld(const std::string& extraRoot = "") {
    world_ = std::make_unique<fh::test::TestWorld>();
    GameScript::debugKeysEnabled = true;
    std::vector<std::filesystem::path> roots;
    if (!extraRoot.empty()) roots.emplace_back(std::string(FH_TEST_RESOURCES_DIR "/Battle/Maps/") + extraRoot);
    for (const char* r : {FH_TEST_RESOURCES_DIR "/Battle/Maps", FH_TEST_RESOURCES_DIR, FH_RESOURCES_DIR, FH_GENERATED_DIR})
      roots.emplace_back(r);
    fh::resources().setRoots(roots);
    resetBattleState();
    worldObj_ = world_->instantiate("Prefabs/Game/GameWorld");
    ASSERT_TRUE(worldObj_);
    game_ = worldObj_->getComponent<GameScript>();
    ASSERT_NE(game_, nullptr);
  }
  void TearDown() override {
    resetBattleState();
    world_.reset();
    GameScript::debugKeysEnabled = false;
  }

  fh::test::TestWorld& world() { return *world_; }
  int me() const { return UserData::getInstance()->getUserId(); }

  // init with the local player on hero 2 (the fixture hero), then one frame.
  void initBattle(int heroId = 2) {
    game_->init({me()}, {heroId});
    world_->step();
  }
  void startBattle() {
    initBattle();
    game_->setGameStart();
    world_->step();
  }
  void killAll() {
    if (fh::GameObject* enemys = game_->curMapObj ? game_->curMapObj->findChild("enemys") : nullptr)
      for (const auto& e : enemys->children()) fh::GameObject::destroy(e.get());
  }
  // Clears the current level and walks into its teleport; returns once the next map is fought on.
  void clearAndTeleport() {
    killAll();
    world_->step(2);
    game_->loadNextMap();
    world_->runFor(3.2f);
  }
  fh::GameObject* cameraObj() { return &game_->camera_world->gameObject(); }
  bool buffRequested() { return world_->log().contains("GameBuffLayer"); }
  // An inactive enemy object in the living list: its model idles, the list and die() work.
  EnemyScript* addListedEnemy(const std::string& name) {
    fh::GameObject* obj = world_->create(name).get();
    obj->setActive(false);
    EnemyScript* e = obj->addComponent<EnemyScript>();
    EnemyManager::addEnemy(obj);
    return e;
  }

  std::unique_ptr<fh::test::TestWorld> world_;
  fh::Ref<fh::GameObject> worldObj_;
  GameScript* game_ = nullptr;
};

// ---- the battle world and the start

TEST_F(GameScriptTest, TheBattleWorldHoldsItsCameraAndProjectileParent) {
  makeWorld();
  EXPECT_EQ(GameScript::s_instance.get(), game_);
  ASSERT_TRUE(game_->camera_world);
  ASSERT_TRUE(game_->flyobjTrans);
  EXPECT_EQ(game_->flyobjTrans->name(), "flyobjTrans");
  fh::GameObject* cam = cameraObj();
  EXPECT_EQ(cam->name(), "Camera");
  expectNear(cam->transform().localPosition(), {0, 18, -15});
  expectNear(cam->transform().localEulerAngles(), {45, 0, 0});
  ASSERT_NE(cam->getComponent<CameraTrack>(), nullptr);
  EXPECT_EQ(CameraTrack::s_instance.get(), cam->getComponent<CameraTrack>());
  EXPECT_NE(world().find("GameWorld/Environment"), nullptr);
}

TEST_F(GameScriptTest, ABattleStartsAtThemeOneLevelOneWhateverWasChosen) {
  makeWorld();
  game_->cur_Theme = 2;  // as if the menu showed another map
  game_->curMap = 3;
  initBattle();
  EXPECT_EQ(game_->cur_Theme, 1);
  EXPECT_EQ(game_->curMap, 1);
  ASSERT_TRUE(game_->curMapObj);
  EXPECT_EQ(game_->curMapObj->name(), "Scence1");
  EXPECT_EQ(game_->curMapObj->transform().parent(), &worldObj_->transform());
  EXPECT_EQ(game_->curEnemyParentTrans.get(), game_->curMapObj->findChild("enemys"));
  EXPECT_FALSE(game_->isLoadMap);
  EXPECT_EQ(game_->gameMode, GameMode::Single);
  ASSERT_EQ(game_->heroList.size(), 1u);
  EXPECT_EQ(game_->heroList[0]->name(), "Hero2");
  EXPECT_EQ(game_->heroList[0]->transform().parent(), &worldObj_->transform());
  EXPECT_TRUE(game_->myHeroScript);
}

TEST_F(GameScriptTest, NothingHappensBeforeSetGameStart) {
  makeWorld();
  initBattle();
  EnemyScript* enemy = addListedEnemy("Listed");
  killAll();
  fh::Input::instance().scripted().key("W");
  world().step(2);
  fh::Input::instance().scripted().key("Q");
  world().runFor(1.0f);
  EXPECT_FALSE(game_->isStart);
  EXPECT_FALSE(game_->myHeroScript->isWuDi);
  EXPECT_FALSE(enemy->isDie);
  EXPECT_EQ(UserData::getInstance()->getPassMapLevel(1), 0);
  EXPECT_FALSE(buffRequested());
  EXPECT_TRUE(game_->curEnemyParentTrans);  // still watching

  game_->setGameStart();
  EXPECT_TRUE(game_->isStart);
  world().step();
  EXPECT_EQ(UserData::getInstance()->getPassMapLevel(1), 1);
  EXPECT_FALSE(game_->curEnemyParentTrans);
}

// ---- the level-clear watch

TEST_F(GameScriptTest, OddLevelsOfferABuffAndEvenLevelsOpenTheDoorAtOnce) {
  makeWorld();
  startBattle();
  world().log().clear();

  // Level 1: the buff choice; the watch runs once.
  killAll();
  world().step();
  EXPECT_TRUE(game_->curEnemyParentTrans);  // destruction lands at the end of the frame
  world().step();
  EXPECT_FALSE(game_->curEnemyParentTrans);
  EXPECT_EQ(UserData::getInstance()->getPassMapLevel(1), 1);
  EXPECT_TRUE(buffRequested());

  // Level 2: the door, no buff.
  game_->loadNextMap();
  world().runFor(3.2f);
  ASSERT_EQ(game_->curMap, 2);
  ASSERT_TRUE(game_->curEnemyParentTrans);
  EXPECT_FALSE(game_->isOpenDooring);
  world().log().clear();
  killAll();
  world().step(2);
  EXPECT_EQ(UserData::getInstance()->getPassMapLevel(1), 2);
  EXPECT_FALSE(buffRequested());
  EXPECT_TRUE(game_->isOpenDooring);
  fh::Animator* door = game_->curMapObj->findChild("map/door")->getComponent<fh::Animator>();
  EXPECT_EQ(door->currentStateName(), "door_open");

  // Level 3: the buff choice again.
  game_->loadNextMap();
  world().runFor(3.2f);
  ASSERT_EQ(game_->curMap, 3);
  EXPECT_FALSE(game_->isOpenDooring);
  world().log().clear();
  killAll();
  world().step(2);
  EXPECT_EQ(UserData::getInstance()->getPassMapLevel(1), 3);
  EXPECT_TRUE(buffRequested());
}

TEST_F(GameScriptTest, ADeadHeroClearsNothingButTheResultStillCountsTheLevel) {
  makeWorld();
  startBattle();
  game_->myHeroScript->isDie = true;
  killAll();
  world().step(2);
  EXPECT_FALSE(game_->curEnemyParentTrans);
  EXPECT_EQ(UserData::getInstance()->getPassMapLevel(1), 0);
  EXPECT_FALSE(buffRequested());
  EXPECT_FALSE(game_->isOpenDooring);
  game_->heroDie();
  EXPECT_TRUE(game_->isGameOver);
  EXPECT_TRUE(world().log().contains("(theme 1, level 1)"));
}

// Leaving through the exit screen: once the result is up the level-clear watch, the door and
// the teleport stop, and nothing more is recorded.
TEST_F(GameScriptTest, AfterTheResultTheMapIsNoLongerWatchedNorLeft) {
  makeWorld();
  startBattle();
  game_->gameResult();
  ASSERT_TRUE(game_->isGameOver);
  world().log().clear();
  killAll();
  world().step(2);
  EXPECT_EQ(UserData::getInstance()->getPassMapLevel(1), 0);
  EXPECT_FALSE(buffRequested());
  game_->openDoor();  // a buff picked behind the result
  EXPECT_FALSE(game_->isOpenDooring);
  EXPECT_NE(game_->curMapObj->findChild("map/door")->getComponent<fh::Animator>()->currentStateName(), "door_open");
  game_->loadNextMap();  // the teleport
  world().runFor(3.2f);
  EXPECT_EQ(game_->curMap, 1);
  EXPECT_FALSE(game_->isLoadMap);
}

TEST_F(GameScriptTest, AnOpenDoorIsNotClearedAgain) {
  makeWorld();
  startBattle();
  game_->openDoor();
  killAll();
  world().step(2);
  EXPECT_EQ(UserData::getInstance()->getPassMapLevel(1), 0);
  EXPECT_FALSE(buffRequested());
}

// ---- the transition

TEST_F(GameScriptTest, TheTransitionFliesTheCameraFadesSwapsTheMapAndHandsBackControl) {
  makeWorld();
  // A HUD holding only its fade mask (idle: its object is inactive).
  fh::GameObject* hudObj = world().create("HUD").get();
  hudObj->setActive(false);
  GameUIScript* hud = hudObj->addComponent<GameUIScript>();
  GameUIScript::s_instance = hud->ref<GameUIScript>();
  fh::GameObject* maskObj = world().create("changeMapMask").get();
  maskObj->setActive(false);
  fh::Image* mask = maskObj->addComponent<fh::Image>();
  mask->setAlpha(0.3f);
  hud->changeMapMask = mask->ref<fh::Image>();
  startBattle();
  fh::Ref<fh::GameObject> oldMap = game_->curMapObj;
  world().create("arrow", game_->flyobjTrans.get());
  fh::Ref<fh::GameObject> stale = world().create("leftover");
  EnemyManager::addEnemy(stale.get());
  game_->myHeroScript->gameObject().transform().setPosition({3, 0, 5});
  killAll();
  world().step(2);

  game_->loadNextMap();  // the hero ran into the teleport
  game_->loadNextMap();  // a second touch changes nothing
  EXPECT_EQ(game_->curMap, 2);
  EXPECT_TRUE(game_->isLoadMap);
  EXPECT_FALSE(game_->curEnemyParentTrans);
  EXPECT_FALSE(CameraTrack::s_instance->isEnable);
  EXPECT_TRUE(EnemyManager::list.empty());
  EXPECT_TRUE(maskObj->activeSelf());
  EXPECT_FLOAT_EQ(mask->alpha(), 0.0f);  // on, still transparent
  world().step();
  EXPECT_FALSE(stale);
  EXPECT_EQ(game_->flyobjTrans->childCount(), 0u);

  // f. 1.5 s of flight up to the level's camera point (theme 1, level 1: "1,30,8").
  world().runFor(1.5f);
  expectNear(cameraObj()->transform().position(), {1, 30, 8});
  fh::Vec3 e = cameraObj()->transform().eulerAngles();
  EXPECT_NEAR(e.x, 90, 0.5f);
  EXPECT_EQ(game_->curMapObj.get(), oldMap.get());
  EXPECT_LT(game_->changeMapMaskAlpha, 0.15f);  // the fade begins as the flight ends

  // g. the fade to black, then h. the new map.
  world().runFor(0.25f);
  EXPECT_GT(game_->changeMapMaskAlpha, 0.0f);
  EXPECT_LT(game_->changeMapMaskAlpha, 1.0f);
  EXPECT_EQ(game_->curMapObj.get(), oldMap.get());
  float swapAt = 0;
  for (int i = 0; i < 60 && game_->curMapObj.get() == oldMap.get(); ++i) {
    world().step();
    swapAt += world().dt();
  }
  ASSERT_NE(game_->curMapObj.get(), oldMap.get());
  EXPECT_LT(swapAt, 0.3f + 3 * world().dt());  // the fade's 0.5 s in all
  EXPECT_NEAR(game_->changeMapMaskAlpha, 1.0f, 0.05f);
  EXPECT_FLOAT_EQ(mask->alpha(), game_->changeMapMaskAlpha);
  EXPECT_EQ(game_->curMapObj->name(), "Scence2");
  world().step();
  EXPECT_FALSE(oldMap);
  expectNear(game_->heroList[0]->transform().position(), {0, 0, 0}, 0.05f);
  expectNear(cameraObj()->transform().localEulerAngles(), {45, 0, 0});
  EXPECT_TRUE(game_->isLoadMap);

  // 0.5 s after the new map: control back, the new map watched.
  world().runFor(0.4f);
  EXPECT_TRUE(game_->isLoadMap);
  world().runFor(0.15f);
  EXPECT_FALSE(game_->isLoadMap);
  EXPECT_EQ(game_->curEnemyParentTrans.get(), game_->curMapObj->findChild("enemys"));
  EXPECT_FALSE(CameraTrack::s_instance->isEnable);  // the fade back takes 1 s

  // i. faded back: the camera follows again.
  world().runFor(0.55f);
  EXPECT_TRUE(CameraTrack::s_instance->isEnable);
  EXPECT_FLOAT_EQ(game_->changeMapMaskAlpha, 0.0f);
  EXPECT_FALSE(maskObj->activeSelf());
}

TEST_F(GameScriptTest, RunningIntoTheTeleportBehindTheOpenDoorChangesTheMap) {
  makeWorld();
  startBattle();
  fh::CharacterController* controller = game_->myHeroScript->gameObject().getComponent<fh::CharacterController>();
  ASSERT_NE(controller, nullptr);
  auto walk = [&](int frames) {
    for (int i = 0; i < frames && !game_->isLoadMap; ++i) {
      controller->move({0, 0, 0.2f});
      world().step();
    }
  };
  walk(120);  // the shut door stops the hero in front of the teleport
  EXPECT_FALSE(game_->isLoadMap);
  EXPECT_LT(game_->myHeroScript->transform().position().z, 12.0f);
  killAll();
  world().step(2);  // level 1 cleared; without a buff screen the door opens
  ASSERT_TRUE(game_->isOpenDooring);
  world().runFor(1.2f);
  walk(120);
  EXPECT_TRUE(game_->isLoadMap);
  EXPECT_EQ(game_->curMap, 2);
}

TEST_F(GameScriptTest, TheLastLevelsTeleportEndsTheBattleWithTheLastLevelCounted) {
  makeWorld();
  startBattle();
  clearAndTeleport();
  clearAndTeleport();
  ASSERT_EQ(game_->curMap, 3);
  killAll();
  world().step(2);
  world().log().clear();
  game_->loadNextMap();
  EXPECT_EQ(game_->curMap, 3);
  EXPECT_FALSE(game_->isLoadMap);
  EXPECT_TRUE(game_->isGameOver);
  EXPECT_TRUE(world().log().contains("GameResultLayer could not be shown (theme 1, level 3)"));
  EXPECT_TRUE(game_->isStart);  // the world runs on behind the result
}

TEST_F(GameScriptTest, TheResultIsPaidOnceAndSkipsALevelWithLivingEnemies) {
  makeWorld();
  startBattle();
  addListedEnemy("Alive");
  game_->gameResult();
  EXPECT_TRUE(world().log().contains("(theme 1, level 0)"));
  world().log().clear();
  game_->heroDie();
  game_->gameResult();
  EXPECT_EQ(world().log().count("already ended"), 2u);
  EXPECT_FALSE(world().log().contains("GameResultLayer could not be shown"));
}

// ---- debug keys

TEST_F(GameScriptTest, DebugKeysAreOffUnlessSwitchedOn) {
  makeWorld();
  startBattle();
  GameScript::debugKeysEnabled = false;  // the shipped desktop game: W and the arrows steer
  EnemyScript* enemy = addListedEnemy("Listed");
  fh::Input::instance().scripted().key("W");
  world().step(2);
  fh::Input::instance().scripted().key("Q");
  world().step(2);
  EXPECT_FALSE(game_->myHeroScript->isWuDi);
  EXPECT_FALSE(enemy->isDie);
}

TEST_F(GameScriptTest, DebugKeysKillInvulnerableAndSpeed) {
  makeWorld();
  startBattle();
  HeroScript* hero = game_->myHeroScript.get();
  auto& input = fh::Input::instance().scripted();

  EnemyScript* first = addListedEnemy("First");
  EnemyScript* second = addListedEnemy("Second");
  input.key("Q");
  world().step(2);
  EXPECT_TRUE(first->isDie);
  EXPECT_FALSE(second->isDie);
  EXPECT_EQ(hero->isWuDi, false);

  input.key("W");
  world().step(2);
  EXPECT_TRUE(hero->isWuDi);

  hero->heroConfigData->speed = 3;
  input.key("Up");
  world().step(2);
  EXPECT_FLOAT_EQ(hero->heroConfigData->speed, 8);

  struct Case {
    float before, after;
  };
  for (Case c : {Case{8, 6}, Case{3, 2}, Case{2, 2}}) {
    hero->heroConfigData->speed = c.before;
    input.key("Down");
    world().step(2);
    EXPECT_FLOAT_EQ(hero->heroConfigData->speed, c.after) << c.before;
  }

  // One key a frame, in the order Q, W, Up, Down.
  hero->isWuDi = false;
  hero->heroConfigData->speed = 5;
  input.keyDown("Up");
  input.keyDown("W");
  world().step();
  input.keyUp("Up");
  input.keyUp("W");
  world().step(2);
  EXPECT_TRUE(hero->isWuDi);
  EXPECT_FLOAT_EQ(hero->heroConfigData->speed, 5);
}

// ---- heroes and server messages

TEST_F(GameScriptTest, TargetsAreTheLivingVisibleHeroesAndIdsFindTheirHero) {
  makeWorld();
  game_->init({me(), me() + 5}, {2, 2});
  world().step();
  EXPECT_EQ(game_->gameMode, GameMode::Double);
  ASSERT_EQ(game_->heroScriptList.size(), 2u);
  HeroScript* mine = game_->heroScriptList[0].get();
  HeroScript* other = game_->heroScriptList[1].get();
  EXPECT_EQ(game_->getHeroById(me() + 5), other);
  EXPECT_EQ(game_->getHeroById(me()), mine);
  EXPECT_EQ(game_->getHeroById(me() + 99), nullptr);
  EXPECT_EQ(game_->getCanBeHitHeroList().size(), 2u);
  mine->isDie = true;
  ASSERT_EQ(game_->getCanBeHitHeroList().size(), 1u);
  EXPECT_EQ(game_->getCanBeHitHeroList()[0], &other->gameObject());
  other->gameObject().getComponent<HeroActionBase>()->isHideBody = true;
  EXPECT_TRUE(game_->getCanBeHitHeroList().empty());
}

TEST_F(GameScriptTest, ServerMessagesStartPingAndChangeTheMap) {
  makeWorld();
  initBattle();
  game_->onNetEvent(R"({"Tag":"GameMode2Start","Code":0})");
  EXPECT_TRUE(game_->isStart);

  game_->onNetEvent(R"({"Tag":"BroadcastState","Code":0,"list":[{"UserId":4242,"action":1,"pos_x":1}]})");
  EXPECT_EQ(game_->ping, 0);
  EXPECT_NE(game_->beforeBroadcastTime, 0);
  CommonUtil::time_start -= 250;  // the next state arrives 250 ms later
  game_->onNetEvent(R"({"Tag":"BroadcastState","Code":0,"list":[]})");
  EXPECT_GE(game_->ping, 250);
  EXPECT_LT(game_->ping, 5000);

  game_->onNetEvent(R"({"Tag":"GetUserState","Code":0,"list":[{"UserId":1,"pos_x":"bad"}]})");
  game_->onNetEvent(R"({"Tag":"Chat","Code":0})");
  EXPECT_TRUE(world().log().contains(R"(未知tag，不予处理：{"Tag":"Chat","Code":0})"));
  game_->onNetEvent("not json");
  EXPECT_TRUE(world().log().contains("not a JSON object: not json"));

  game_->onNetEvent(R"({"Tag":"EnterNextMap","Code":0})");
  EXPECT_EQ(game_->curMap, 2);
  EXPECT_TRUE(game_->isLoadMap);
}

// ---- bad input

TEST_F(GameScriptTest, AHeroIdWithoutARowEndsTheBattleBeforeItStarts) {
  makeWorld();
  game_->init({me()}, {9});
  world().step();
  EXPECT_TRUE(world().log().contains("hero id 9 has no row in datas/hero"));
  EXPECT_TRUE(game_->heroList.empty());
  EXPECT_TRUE(game_->isGameOver);
  EXPECT_TRUE(world().log().contains("(theme 1, level 0)"));
}

TEST_F(GameScriptTest, AHeroWithoutAUsableTemplateEndsTheBattle) {
  makeWorld("BrokenHero");
  game_->init({me()}, {2});
  world().step();
  EXPECT_TRUE(world().log().contains("no hero template Prefabs/Hero/Hero2 for hero id 2"));
  EXPECT_TRUE(game_->heroList.empty());
  EXPECT_TRUE(game_->isGameOver);
}

TEST_F(GameScriptTest, AMapWithoutEnemysEndsTheBattle) {
  makeWorld("NoEnemys");
  initBattle();
  EXPECT_TRUE(world().log().contains(R"(map Prefabs/maps/map1/Scence1 has no child "enemys")"));
  EXPECT_TRUE(game_->isGameOver);
  EXPECT_FALSE(game_->curEnemyParentTrans);
  game_->setGameStart();
  world().runFor(0.5f);  // goes on without crashing
  EXPECT_EQ(UserData::getInstance()->getPassMapLevel(1), 0);
}

TEST_F(GameScriptTest, AMapWithoutADoorEndsTheBattleWhenItAppears) {
  makeWorld("NoDoor");
  startBattle();
  clearAndTeleport();
  EXPECT_TRUE(world().log().contains(R"(map Prefabs/maps/map1/Scence2 has no child "map/door")"));
  EXPECT_TRUE(game_->isGameOver);
  EXPECT_TRUE(world().log().contains("(theme 1, level 1)"));
  EXPECT_FALSE(game_->isLoadMap);  // the transition still finished
}

TEST_F(GameScriptTest, ABrokenCameraPointEndsTheBattleWithoutATransition) {
  makeWorld("BadPoint");
  startBattle();
  killAll();
  world().step(2);
  fh::Ref<fh::GameObject> oldMap = game_->curMapObj;
  game_->loadNextMap();
  EXPECT_TRUE(world().log().contains("theme 1 level 1: camareHighPoint '0,30' is not x,y,z"));
  EXPECT_TRUE(game_->isGameOver);
  EXPECT_TRUE(world().log().contains("(theme 1, level 1)"));
  EXPECT_FALSE(game_->isLoadMap);
  world().runFor(2.5f);
  EXPECT_EQ(game_->curMapObj.get(), oldMap.get());
}

TEST_F(GameScriptTest, AMissingCameraPointRowEndsTheBattle) {
  makeWorld();
  startBattle();
  game_->loadMap(2, 3);  // theme 2 has no level 2 row
  EXPECT_TRUE(world().log().contains("datas/mapLevel has no row for theme 2 level 2 (camareHighPoint)"));
  EXPECT_EQ(game_->curMapObj->name(), "Scence1");
  EXPECT_TRUE(game_->isGameOver);
  EXPECT_FALSE(game_->isLoadMap);
}

// ---- camera follower

TEST_F(GameScriptTest, TheCameraKeepsItsOffsetToTheTarget) {
  makeWorld();
  world().step();
  CameraTrack* track = CameraTrack::s_instance.get();
  fh::GameObject* hero = world().create("Target").get();
  hero->transform().setPosition({1, 0, 2});
  track->setTarget(hero);
  expectNear(track->pianyi_pos, fh::Vec3{1, 0, 2} - fh::Vec3{0, 18, -15});
  hero->transform().setPosition({6, 0, 2});
  world().step();
  expectNear(cameraObj()->transform().position(), {5, 18, -15});
  track->setIsEnable(false);
  hero->transform().setPosition({6, 0, 9});
  world().step();
  expectNear(cameraObj()->transform().position(), {5, 18, -15});
  track->setIsEnable(true);
  world().step();
  expectNear(cameraObj()->transform().position(), {5, 18, -8});
  fh::GameObject::destroy(hero);
  world().step(2);  // a target gone leaves the camera where it is
  expectNear(cameraObj()->transform().position(), {5, 18, -8});
}

// ---- the shipped test maps

TEST(GameScriptMaps, ShippedMapsHoldWhatTheBattleNeeds) {
  fh::test::TestWorld world;
  fh::resources().setRoots({FH_RESOURCES_DIR, FH_GENERATED_DIR});
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    fh::Ref<fh::GameObject> map = world.instantiate("Prefabs/maps/map1/Scence" + std::to_string(level));
    ASSERT_TRUE(map);
    fh::GameObject* enemys = map->findChild("enemys");
    ASSERT_NE(enemys, nullptr);
    EXPECT_GT(enemys->childCount(), 0u);
    fh::GameObject* door = map->findChild("map/door");
    ASSERT_NE(door, nullptr);
    fh::Animator* animator = door->getComponent<fh::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->hasState("door_open"));
    fh::GameObject* tp = map->findChild("TP");
    ASSERT_NE(tp, nullptr);
    EXPECT_TRUE(tp->compareTag("TP"));
    EXPECT_NE(tp->getComponent<fh::Collider>(), nullptr);
    EXPECT_NE(tp->getComponent<TPScript>(), nullptr);
    EXPECT_TRUE(map->findChild("map/floor")->compareTag("Floor"));
    int walls = 0;
    for (const auto& c : map->findChild("map")->children())
      if (c->compareTag("Wall")) {
        ++walls;
        EXPECT_NE(c->getComponent<fh::BoxCollider>(), nullptr) << c->name();
      }
    EXPECT_GE(walls, 4);

    // The opened door's leaf leaves the opening in front of the teleport.
    fh::GameObject* leaf = door->findChild("leaf");
    ASSERT_NE(leaf, nullptr);
    world.step();
    EXPECT_NEAR(leaf->transform().localPosition().x, 0, 1e-3f);
    animator->playFromStart("door_open");
    world.runFor(1.2f);
    EXPECT_GT(std::fabs(leaf->transform().position().x - tp->transform().position().x), 3.5f);
    EXPECT_FALSE(world.log().contains("Prefabs/maps/map1/Scence"));
    EXPECT_FALSE(world.log().contains("Anims/Map/door"));
    fh::GameObject::destroy(map);
    world.step();
  }
}

}  // namespace
