#pragma once
// What the enemy tests share: a started battle controller on an inactive object (published, but
// idle), a floor tagged "Floor", a map with its "enemys" container, and stand-in heroes: objects
// tagged "Hero" carrying a real HeroScript, disabled so that only the operations enemies call run,
// with 1000 health and a "hitPoint" child. Enemies are the shipped templates on the shipped
// tables; a test changes a row in place where it needs other numbers (tables reload per test).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroActionBase.h"
#include "game/battle/HeroScript.h"
#include "game/common/CommonUtil.h"
#include "game/common/RandomUtil.h"
#include "game/data/EnemyConfigEntity.h"
#include "game/data/HeroLevelEntity.h"
#include "game/data/MapLevelEntity.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyActionBase.h"
#include "game/enemies/EnemyFlyObj.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"
#include "support/GameState.h"
#include "support/harness.h"

namespace enemy_test {

inline void resetGameState() { fh::test::resetGameState(); }

inline std::string vec(fh::Vec3 p) {
  return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
}

class EnemyWorld : public ::testing::Test {
protected:
  void SetUp() override {
    world_ = std::make_unique<fh::test::TestWorld>();
    resetGameState();
    gameObj_ = world_->create("GameWorld");
    gameObj_->setActive(false);
    game_ = gameObj_->addComponent<GameScript>();
    GameScript::s_instance = game_->ref<GameScript>();
    game_->isStart = true;
    game_->cur_Theme = 1;
    game_->curMap = 1;
    flyobj_ = world_->create("flyobj");
    game_->flyobjTrans = flyobj_;
    floor_ = world_->create("Floor");
    floor_->setTag("Floor");
    floor_->transform().setPosition({0, -0.5f, 0});
    floor_->addComponent<fh::BoxCollider>()->size = {400, 1, 400};
    map_ = world_->create("map");
    enemys_ = world_->create("enemys", map_.get());
    heroLevel_.hp = 1000;
    heroLevel_.atk = 100;
  }

  void TearDown() override {
    world_.reset();
    resetGameState();
  }

  EnemyConfigData& row(int id) { return *EnemyConfigEntity::getInstance()->getDataByName(id); }
  MapLevelData& level(int theme, int lv) { return *MapLevelEntity::getInstance()->getDataById(theme, lv); }

  // A stand-in hero at pos: tag "Hero", a disabled HeroScript with 1000 health.
  HeroScript* addHero(fh::Vec3 pos, const std::string& name = "Hero") {
    fh::Ref<fh::GameObject> obj = world_->create(name);
    obj->setTag("Hero");
    obj->transform().setPosition(pos);
    fh::Ref<fh::GameObject> hp = world_->create("hitPoint", obj.get());
    hp->transform().setLocalPosition({0, 1, 0});
    auto* hero = obj->addComponent<HeroScript>();
    hero->setEnabled(false);
    hero->heroLevelData = &heroLevel_;
    hero->cur_hp = 1000;
    game_->heroList.push_back(obj);
    game_->heroScriptList.push_back(hero->ref<HeroScript>());
    return hero;
  }

  // Stealth as the assassin has it.
  void hide(HeroScript* hero) {
    auto* action = hero->gameObject().addComponent<HeroActionBase>();
    action->setEnabled(false);
    action->isHideBody = true;
  }

  // A copy of an enemy template under the map's "enemys"; extra: more keys of the EnemyScript.
  EnemyScript* spawn(const std::string& kind, fh::Vec3 pos, const std::string& extra = "") {
    std::string json = R"({"template": "Prefabs/Enemys/)" + kind + R"(", "transform": {"position": )" + vec(pos) + "}";
    if (!extra.empty()) json += R"(, "overrides": [{"components": {"EnemyScript": {)" + extra + "}}}]";
    json += "}";
    fh::Ref<fh::GameObject> obj = world_->instantiateJson(json, enemys_.get(), kind);
    return obj ? obj->getComponent<EnemyScript>() : nullptr;
  }

  // Whether the controller offers its target list (a hero far away is in it).
  bool targetListReady() {
    HeroScript* probe = addHero({1000, 0, 1000}, "probe");
    const bool ready = !game_->getCanBeHitHeroList().empty();
    game_->heroList.pop_back();
    game_->heroScriptList.pop_back();
    fh::GameObject::destroy(&probe->gameObject());
    world_->step();
    return ready;
  }

  static std::string clip(const EnemyScript* e) {
    const auto* a = e->gameObject().getComponent<fh::Animator>();
    return a ? a->currentStateName() : "";
  }
  static float animSpeed(const EnemyScript* e) {
    const auto* a = e->gameObject().getComponent<fh::Animator>();
    return a ? a->getSpeed() : -1;
  }

  std::unique_ptr<fh::test::TestWorld> world_;
  fh::Ref<fh::GameObject> gameObj_, flyobj_, floor_, map_, enemys_;
  GameScript* game_ = nullptr;
  HeroLevelData heroLevel_;
};

#define REQUIRE_TARGET_LIST() ASSERT_TRUE(targetListReady()) << "the controller offers its living heroes as targets"

}  // namespace enemy_test
