// Enemy projectiles on the shipped spit templates: straight flight, one hero at most, gone on
// the floor, walls ignored, and a template left at type Null harmless.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/collider.h"
#include "tests/game/enemies/EnemyTestSupport.h"

using namespace enemy_test;

// Fires projectiles into a simulated world and checks where they fly, what they cost a hero and
// whether they still exist afterwards. Tests that need heroes place them first, then launch a shot
// and run the world for a fixed time. The shot is kept as a fh::Ref across that run, because the
// Ref turns false once the object is gone, while the raw pointer returned by fire would dangle.
class EnemyFlyObjTest : public EnemyWorld {
protected:
  HeroScript* addSolidHero(fh::Vec3 pos, const std::string& name) {
    HeroScript* h = addHero(pos, name);
    // The capsule spans y 0 to 1.8 above the hero's feet, so a shot flying at height 1 meets the
    // body.
    auto* c = h->gameObject().addComponent<fh::CapsuleCollider>();
    c->radius = 0.4f;
    c->height = 1.8f;
    c->center = {0, 0.9f, 0};
    return h;
  }
  fh::GameObject* fire(const std::string& path, fh::Vec3 from, fh::Vec3 at, int atk = 25) {
    fh::Ref<fh::GameObject> shot = world_->instantiate(path, flyobj_.get());
    shot->getComponent<EnemyFlyObj>()->atk = atk;
    // lookAt turns the shot from where it stands, so the position has to be set first.
    shot->transform().setPosition(from);
    shot->transform().lookAt(at);
    return shot.get();
  }
};

TEST_F(EnemyFlyObjTest, FliesStraightAlongItsFacing) {
  for (const char* path : {"Prefabs/Game/EnemyFlyObj/VampireBatAtk", "Prefabs/Game/EnemyFlyObj/ToadstoolAtk"}) {
    SCOPED_TRACE(path);
    fh::GameObject* shot = fire(path, {0, 1, 0}, {3, 1, 4});
    const float speed = shot->getComponent<EnemyFlyObj>()->speed;
    EXPECT_NE(shot->getComponent<EnemyFlyObj>()->enemyFiyObjType, EnemyFlyObjType::Null);
    fh::Ref<fh::GameObject> ref = shot->ref();
    world_->runFor(1.0f);
    ASSERT_TRUE(ref);
    const fh::Vec3 p = ref->transform().position();
    // The aim offset (3, 0, 4) has length 5, which makes the unit heading (0.6, 0, 0.8); after one
    // second the shot is that heading times speed away.
    EXPECT_NEAR(p.x, 0.6f * speed, 0.2f);
    EXPECT_NEAR(p.y, 1, 1e-3);
    EXPECT_NEAR(p.z, 0.8f * speed, 0.2f);
    // On past the point it was aimed at, through a wall.
    fh::Ref<fh::GameObject> wall = world_->create("wall");
    wall->transform().setPosition(p + fh::Vec3{0.6f, 0, 0.8f} * 2.0f);
    wall->addComponent<fh::BoxCollider>()->size = {3, 3, 0.5f};
    world_->runFor(1.0f);
    ASSERT_TRUE(ref);
    EXPECT_NEAR(ref->transform().position().z, 1.6f * speed, 0.4f);
    fh::GameObject::destroy(ref);
    fh::GameObject::destroy(wall);
    world_->step();
  }
}

TEST_F(EnemyFlyObjTest, HitsOneHeroAndIsGone) {
  HeroScript* first = addSolidHero({0, 0, 3}, "first");
  // Both heroes stand on the line of flight. The first drops to 975, and a shot that flew on would
  // cost the second 25 as well.
  HeroScript* second = addSolidHero({0, 0, 4.2f}, "second");
  fh::Ref<fh::GameObject> shot = fire("Prefabs/Game/EnemyFlyObj/VampireBatAtk", {0, 1, 0}, {0, 1, 10}, 25)->ref();
  world_->runFor(1.0f);
  EXPECT_FALSE(shot);
  EXPECT_EQ(first->cur_hp, 975);
  EXPECT_EQ(second->cur_hp, 1000);
}

TEST_F(EnemyFlyObjTest, DeadOrInvulnerableHeroStillStopsIt) {
  HeroScript* hero = addSolidHero({0, 0, 3}, "hero");
  hero->isWuDi = true;
  fh::Ref<fh::GameObject> shot = fire("Prefabs/Game/EnemyFlyObj/ToadstoolAtk", {0, 1, 0}, {0, 1, 10})->ref();
  // isWuDi keeps the damage off, yet the contact still uses the shot up.
  world_->runFor(1.0f);
  EXPECT_FALSE(shot);
  EXPECT_EQ(hero->cur_hp, 1000);
}

TEST_F(EnemyFlyObjTest, VanishesOnTheFloorWithoutDamage) {
  HeroScript* hero = addSolidHero({0, 0, 8}, "hero");
  // The path drops 1.5 over 3 units, so it ends on the ground at z = 3, well short of the hero at
  // z = 8.
  fh::Ref<fh::GameObject> shot = fire("Prefabs/Game/EnemyFlyObj/VampireBatAtk", {0, 1.5f, 0}, {0, 0, 3})->ref();
  world_->runFor(0.5f);
  EXPECT_FALSE(shot);
  EXPECT_EQ(hero->cur_hp, 1000);
}

TEST_F(EnemyFlyObjTest, NullTypeIgnoresEveryContact) {
  HeroScript* hero = addSolidHero({0, 0, 3}, "hero");
  fh::Ref<fh::GameObject> shot = world_->instantiateJson(
      R"({"name": "dud", "components": [{"type": "EnemyFlyObj", "atk": 40},
          {"type": "SphereCollider", "radius": 0.3, "isTrigger": true}]})",
      flyobj_.get());
  shot->transform().setPosition({0, 1, 0});
  world_->runFor(1.0f);
  ASSERT_TRUE(shot);
  // Beyond z = 9 the shot has crossed the hero at z = 3; a counted hit would have left 960.
  EXPECT_GT(shot->transform().position().z, 9.0f);
  EXPECT_EQ(hero->cur_hp, 1000);
}
