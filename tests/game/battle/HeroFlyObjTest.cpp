// Hero projectiles against a standing enemy built like the game's (character controller plus a
// trigger body): whatever the flight's timing against the physics steps, an enemy reached on the
// way or at the very end of the flight is hit once, and the projectile is gone right after.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroFlyObj.h"
#include "game/battle/HeroScript.h"
#include "game/data/EnemyConfigEntity.h"
#include "game/data/MapLevelEntity.h"
#include "game/data/SkillEntity.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"
#include "game/platform/PlatformUtil.h"
#include "support/GameState.h"
#include "support/harness.h"

namespace {

// The shape of a bat: a controller and a slightly larger trigger body, the aim point at 1.4.
constexpr const char* kEnemy = R"({
  "name": "Enemy", "tag": "Enemy",
  "components": [
    {"type": "EnemyScript", "enabled": false, "enemyId": 7},
    {"type": "CharacterController", "radius": 0.45, "height": 1.9, "center": [0, 0.95, 0]},
    {"type": "CapsuleCollider", "radius": 0.5, "height": 2.0, "center": [0, 0.95, 0], "isTrigger": true}
  ],
  "children": [{"name": "hitPoint", "transform": {"position": [0, 1.4, 0]}}]
})";

constexpr int kHp = 100000;

class HeroFlyObjTest : public ::testing::Test {
protected:
  fh::test::TestWorld world;
  fh::test::CountingPlatform* platform = nullptr;
  fh::Ref<fh::GameObject> flyobj;
  HeroScript* hero = nullptr;

  void SetUp() override {
    fh::test::resetGameState();
    auto counting = std::make_unique<fh::test::CountingPlatform>();
    platform = counting.get();
    PlatformUtil::s_instance = std::move(counting);
    world.instantiate("Battle/Actions/Floor");
    fh::Ref<fh::GameObject> battle = world.create("GameWorld");
    GameScript* game = battle->addComponent<GameScript>();
    flyobj = world.create("flyobj", battle.get());
    game->flyobjTrans = flyobj;
    game->isStart = true;
    // The shooter stands far from every target: only its attack is used.
    fh::Ref<fh::GameObject> obj = world.instantiateJson(
        R"({"template": "Battle/Actions/Hero", "overrides": [{"components": {"Animator": {"controller": "Battle/Actions/ArcherAnim"}}}]})");
    obj->transform().setPosition({0, 0, -100});
    hero = obj->getComponent<HeroScript>();
    hero->init(UserData::getInstance()->getUserId(), 1);
    world.step();
  }

  void TearDown() override { fh::test::resetGameState(); }

  // Not in the enemy list, so the hero never aims at it by itself.
  EnemyScript* spawnEnemy(fh::Vec3 pos) {
    fh::Ref<fh::GameObject> obj = world.instantiateJson(kEnemy);
    obj->transform().setPosition(pos);
    obj->transform().setLocalEulerAngles({0, 180, 0});
    EnemyScript* enemy = obj->getComponent<EnemyScript>();
    enemy->enemyConfigData = EnemyConfigEntity::getInstance()->getDataByName(3);
    enemy->mapLevelData = MapLevelEntity::getInstance()->getDataById(1, 1);
    enemy->cur_hp = kHp;
    return enemy;
  }

  size_t flying() const {
    size_t n = 0;
    for (const auto& c : flyobj->children())
      if (!c->isDestroying()) ++n;
    return n;
  }
};

// A flight shorter than a physics step: no step sees the arrow between its start and its end,
// so only the end of the flight can tell what it reached.
TEST_F(HeroFlyObjTest, FlightEndingBetweenTwoStepsHitsWhatItReached) {
  struct Case {
    const char* name;
    float enemyZ;  // the flight goes from z 0 to z 6
    bool hit;
  };
  const Case cases[] = {
      {"ends inside the enemy", 6, true},
      {"passes through it on the last stretch", 3, true},
      {"ends short of it", 9, false},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x += 20;
    EnemyScript* enemy = spawnEnemy({x, 0, c.enemyZ});
    const int vibrations = platform->vibrations;
    fh::GameObject* arrow = HeroFlyObj::spawn("Prefabs/Game/ArcherArrow1", {x, 1.4f, 0});
    ASSERT_NE(arrow, nullptr);
    arrow->transform().lookAt({x, 1.4f, 6});
    HeroFlyObj* shot = arrow->getComponent<HeroFlyObj>();
    shot->init(hero, 10);
    fh::Physics::instance().simulateStep();  // seen at its start
    shot->fly({x, 1.4f, 6}, 0.005f);
    world.step(3);
    EXPECT_EQ(flying(), 0u);
    EXPECT_EQ(platform->vibrations - vibrations, c.hit ? 1 : 0);
    EXPECT_EQ(enemy->cur_hp, c.hit ? kHp - 10 : kHp);
  }
}

// Aimed shots land on the enemy's aim point; the head of the arrow is inside the enemy there
// whatever the distance, and so whenever the last step before the end came.
TEST_F(HeroFlyObjTest, AimedShotHitsAStandingEnemyAtEveryDistance) {
  EnemyScript* enemy = spawnEnemy({0, 0, 0});
  for (int i = 0; i <= 32; ++i) {
    const float distance = 2 + 0.25f * static_cast<float>(i);
    SCOPED_TRACE("distance " + std::to_string(distance));
    enemy->transform().setPosition({0, 0, distance});
    hero->transform().setPosition({0, 0, 0});
    const int hp = enemy->cur_hp;
    ASSERT_TRUE(HeroFlyObj::shoot("Prefabs/Game/ArcherArrow1", {0, 1.5f, 0}, *hero, enemy->gameObject(), 0.02f));
    world.runFor((distance + 1) * 0.02f + 0.1f);
    EXPECT_EQ(flying(), 0u);
    EXPECT_EQ(hp - enemy->cur_hp, hero->getAtk());
    // Stagger the next shot against the physics steps.
    world.step(1 + i % 3);
  }
}

}  // namespace
