#pragma once
// What the hero tests share: a recording action component in place of a hero class, a probe that
// hears the controller's heroDie, and a world with the small hero tables of
// tests/resources/Battle/Hero (four heroes at level 1 with 1000 health and 100 attack, life steal
// 0.05; one talent row per stat at one point; hero 1 also has skin 2 (+10 % health) and
// weapon 2 (+20 % attack)).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/reflect.h"
#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroActionBase.h"
#include "game/battle/HeroScript.h"
#include "game/battle/RockerScript.h"
#include "game/common/CommonUtil.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"
#include "game/shell/Global.h"
#include "support/GameState.h"
#include "support/harness.h"

// Plays the warrior's states and counts every slot the hero model calls.
class HeroTestAction : public HeroActionBase {
  FH_COMPONENT(HeroTestAction, HeroActionBase)

public:
  int idleCount = 0, runCount = 0, attackCount = 0, skillCount = 0, dieCount = 0, reliveCount = 0, updateCount = 0;
  bool canUseSkill = true;

  void idle() override {
    ++idleCount;
    playAction(HeroAction::Idle, "idle", 1, false);
  }
  void run() override {
    ++runCount;
    playAction(HeroAction::Run, "run", heroScript ? heroScript->getRunAniSpeed() : 1, false);
  }
  void attack() override {
    ++attackCount;
    playAction(HeroAction::Attack, "attack1", heroScript ? heroScript->getAtkSpeed() : 1, true);
  }
  void skill() override {
    ++skillCount;
    setMP(0);
    playAction(HeroAction::Skill, "skill", 1, true);
  }
  void die() override {
    ++dieCount;
    playAction(HeroAction::Die, "die", 1, false);
  }
  void relive() override {
    ++reliveCount;
    idle();
  }
  void base_update() override {
    ++updateCount;
    addMPWhileRunning();
  }
  bool checkIsCanUseSkill() override { return canUseSkill; }
  HeroAction getHeroAction() override {
    const std::string clip = CommonUtil::getCurrentAnimatorName(animator.get());
    if (clip == "run") return HeroAction::Run;
    if (clip == "attack") return HeroAction::Attack;
    if (clip == "skill") return HeroAction::Skill;
    return HeroAction::Idle;
  }

  // The warrior clips' blow events; the real classes act on them.
  void onAtk() {}
  void onSkill(int) {}
  void onEffect() {}

  static void reflect(fh::Reflect<HeroTestAction>& r) {
    r.handler("onAtk", &HeroTestAction::onAtk)
        .handler("onSkill", &HeroTestAction::onSkill)
        .handler("onEffect", &HeroTestAction::onEffect);
  }
};

// Counts the controller's heroDie calls made by name.
class HeroDieProbe : public fh::Component {
  FH_COMPONENT(HeroDieProbe, fh::Component)

public:
  int count = 0;
  void heroDie() { ++count; }
  static void reflect(fh::Reflect<HeroDieProbe>& r) { r.handler("heroDie", &HeroDieProbe::heroDie); }
};

namespace hero_test {

inline void resetGameState() { fh::test::resetGameState(); }

class HeroWorld : public ::testing::Test {
protected:
  // useHeroTables: the small tables above; otherwise the shipped ones.
  void setUpWorld(bool useHeroTables) {
    world_ = std::make_unique<fh::test::TestWorld>();
    if (useHeroTables)
      fh::resources().setRoots(
          {FH_TEST_RESOURCES_DIR "/Battle/Hero", FH_TEST_RESOURCES_DIR, FH_RESOURCES_DIR, FH_GENERATED_DIR});
    resetGameState();
    // The battle controller and the joystick sit on inactive objects: published, but idle.
    gameObj_ = world_->create("GameWorld");
    gameObj_->setActive(false);
    game_ = gameObj_->addComponent<GameScript>();
    GameScript::s_instance = game_->ref<GameScript>();
    dieProbe_ = gameObj_->addComponent<HeroDieProbe>();
    rockerObj_ = world_->create("Rocker");
    rockerObj_->setActive(false);
    rocker_ = rockerObj_->addComponent<RockerScript>();
    RockerScript::s_instance = rocker_->ref<RockerScript>();
  }
  void SetUp() override { setUpWorld(true); }
  void TearDown() override {
    resetGameState();
    world_.reset();
  }

  // Copies a hero template, sets it up as the local player's hero and runs its first frame.
  HeroScript* spawn(int heroId = 1, const std::string& path = "Prefabs/HeroTest/Hero") {
    fh::Ref<fh::GameObject> obj = world_->instantiate(path);
    if (!obj) return nullptr;
    HeroScript* hero = obj->getComponent<HeroScript>();
    hero->init(UserData::getInstance()->getUserId(), heroId);
    world_->step();
    return hero;
  }
  HeroTestAction* actionOf(HeroScript* hero) { return hero->gameObject().getComponent<HeroTestAction>(); }
  // A plain enemy object in the heroes' target list.
  fh::GameObject* addEnemy(fh::Vec3 pos) {
    fh::GameObject* enemy = world_->create("Enemy").get();
    enemy->setTag("Enemy");
    enemy->transform().setPosition(pos);
    EnemyManager::addEnemy(enemy);
    return enemy;
  }
  fh::GameObject* addFloor() {
    fh::GameObject* floor = world_->create("Floor").get();
    floor->setTag("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<fh::BoxCollider>()->size = {200, 1, 200};
    return floor;
  }

  fh::test::TestWorld& world() { return *world_; }

  std::unique_ptr<fh::test::TestWorld> world_;
  fh::Ref<fh::GameObject> gameObj_;
  GameScript* game_ = nullptr;
  HeroDieProbe* dieProbe_ = nullptr;
  fh::Ref<fh::GameObject> rockerObj_;
  RockerScript* rocker_ = nullptr;
};

}  // namespace hero_test
