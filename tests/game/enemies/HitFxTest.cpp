// The flash where a blow lands: a hero's blow on an enemy leaves a spark at the enemy's hit point
// (a bigger burst when it is a critical hit), a blow on a hero a red flash at its chest. The
// flashes are top-level objects that remove themselves, never counted among the projectiles.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/enemies/EnemyTestSupport.h"

using namespace enemy_test;

namespace {

struct HitCase {
  const char* name;
  float critChance;
  const char* shown;
  const char* notShown;
};

const HitCase kHitCases[] = {
    {"PlainHit", 0.0f, "HitSpark", "CritBurst"},
    {"CriticalHit", 1.0f, "CritBurst", "HitSpark"},
};

float gap(fh::Vec3 a, fh::Vec3 b) { return (a - b).length(); }

}  // namespace

class HitFxTest : public EnemyWorld, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitFxTest, ABlowOnAnEnemyFlashesAtItsHitPointAndFades) {
  const HitCase& c = GetParam();
  EnemyScript* e = spawn("Bat", {3, 0, 2});
  ASSERT_NE(e, nullptr);
  HeroScript* hero = addHero({0, 0, 0});
  hero->baoJiLv = c.critChance;
  world_->step();

  e->hit(10, hero);
  fh::GameObject* fx = world_->find(c.shown);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(world_->find(c.notShown), nullptr);
  EXPECT_LT(gap(fx->transform().position(), e->gameObject().findChild("hitPoint")->transform().position()), 1e-4f);
  EXPECT_EQ(flyobj_->childCount(), 0u);

  world_->runFor(1.0f);
  EXPECT_EQ(world_->find(c.shown), nullptr);
  EXPECT_FALSE(world_->log().contains("missing resource"));
}

INSTANTIATE_TEST_SUITE_P(Hits, HitFxTest, ::testing::ValuesIn(kHitCases),
                         [](const auto& info) { return std::string(info.param.name); });

class HurtFxTest : public EnemyWorld {};

TEST_F(HurtFxTest, ABlowOnAHeroFlashesAtItsChestUnlessItIsShrugged) {
  HeroScript* hero = addHero({1, 0, 1});
  world_->step();

  hero->isWuDi = true;
  hero->hit(10);
  EXPECT_EQ(world_->find("HeroHit"), nullptr);

  hero->isWuDi = false;
  hero->hit(10);
  fh::GameObject* fx = world_->find("HeroHit");
  ASSERT_NE(fx, nullptr);
  EXPECT_LT(gap(fx->transform().position(), hero->gameObject().findChild("hitPoint")->transform().position()), 1e-4f);
  world_->runFor(1.0f);
  EXPECT_EQ(world_->find("HeroHit"), nullptr);
}

TEST_F(HurtFxTest, ADeadEnemyShowsNoMoreSparks) {
  EnemyScript* e = spawn("Bat", {3, 0, 2});
  ASSERT_NE(e, nullptr);
  HeroScript* hero = addHero({0, 0, 0});
  world_->step();
  e->die(hero);
  EXPECT_EQ(e->hit(10, hero), 0);
  EXPECT_EQ(world_->find("HitSpark"), nullptr);
  EXPECT_EQ(world_->find("CritBurst"), nullptr);
}
