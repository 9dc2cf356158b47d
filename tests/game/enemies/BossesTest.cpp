// The bosses' skills: the bat lord's two rings of bolts, the spider boss's reinforcements and the
// fire boss's burning zone, on the real templates.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/math.h"
#include "engine/core/prefab.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/data/EnemyConfigEntity.h"
#include "game/data/HeroLevelEntity.h"
#include "game/data/MapLevelEntity.h"
#include "game/enemies/EnemyActionBatLordBoss.h"
#include "game/enemies/EnemyActionFireBoss.h"
#include "game/enemies/EnemyActionSpiderBoss.h"
#include "game/enemies/EnemyFlyObj.h"
#include "game/enemies/EnemyScript.h"
#include "game/enemies/FireBossSkillScript.h"
#include "support/harness.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// A battle with a projectile container and a map holding "enemys".
struct Battle {
  fh::Ref<fh::GameObject> world;
  fh::Ref<fh::GameObject> fly;
  fh::Ref<fh::GameObject> map;
  GameScript* game = nullptr;

  explicit Battle(fh::test::TestWorld& w) {
    world = w.create("GameWorld");
    game = world->addComponent<GameScript>();
    fly = w.create("flyobjTrans", world.get());
    map = w.create("map", world.get());
    // The spider boss looks this child up by name for its summons, so the spelling has to stay as
    // it is.
    w.create("enemys", map.get());
    game->flyobjTrans = fly;
    game->curMapObj = map;
    // The tests never hand the battle to a boss; its skills find the containers through this
    // instance, so a Battle must exist before a skill is called.
    GameScript::s_instance = game->ref<GameScript>();
  }
};

// Yaw of a flat direction as a compass bearing in [0, 360).
float bearing(fh::Vec3 d) {
  // The arguments are x and z, not the usual y and x, so 0 points along +Z and 90 along +X. A
  // direction of {-1, 0, 0} gives -90 and is returned as 270.
  float a = std::atan2(d.x, d.z) * 180.0f / kPi;
  return a < 0 ? a + 360.0f : a;
}

// fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270.
float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0 ? a + 360.0f : a;
}

// Measures the short way round: 359.9 and 0.1 are 0.2 apart, not 359.8, so headings near north
// compare correctly.
float angleGap(float a, float b) {
  float d = std::fabs(wrap360(a) - wrap360(b));
  return d > 180.0f ? 360.0f - d : d;
}

struct RingCase {
  const char* name;
  int count;
  float bossYaw;
  float firstYaw;  // heading of bolt 0
  float step;      // degrees between neighbours
};

// Count times step is a full turn in both rings: 18 x 20 and 24 x 15 are 360. Bolt 0 of skill 1
// starts straight behind the boss, and that of skill 2 half a step earlier: 180 - 7.5 = 172.5.
const RingCase kRings[] = {
    {"skill1_facing_north", 18, 0, 180, 20},
    {"skill1_facing_east", 18, 90, 270, 20},
    {"skill2_facing_north", 24, 0, 172.5f, 15},
    {"skill2_facing_east", 24, 90, 262.5f, 15},
};

class BatLordRing : public ::testing::TestWithParam<RingCase> {};

TEST_P(BatLordRing, FansOutEvenlyAndFlies30UnitsOnStaggeredDurations) {
  const RingCase& c = GetParam();
  fh::test::TestWorld w;
  Battle b(w);
  auto bossObj = w.create("BatLord");
  bossObj->transform().setPosition({4, 0, -2});
  bossObj->transform().setEulerAngles({0, c.bossYaw, 0});
  auto* boss = bossObj->addComponent<EnemyActionBatLordBoss>();

  // The bolt count also tells which skill the case is about.
  if (c.count == 18)
    boss->onSkill1();
  else
    boss->onSkill2();

  ASSERT_EQ(b.fly->childCount(), static_cast<size_t>(c.count));
  for (int i = 0; i < c.count; ++i) {
    // The child index is taken as the bolt number, so the bolts have to be added in firing order.
    fh::GameObject* bolt = b.fly->child(i);
    ASSERT_NE(bolt->getComponent<EnemyFlyObj>(), nullptr);
    const fh::Vec3 p = bolt->transform().position();
    EXPECT_NEAR(p.x, 4, 1e-4f);
    // The bolts start 1 unit above the boss, which stands at height 0.
    EXPECT_NEAR(p.y, 1, 1e-4f);
    EXPECT_NEAR(p.z, -2, 1e-4f);
    // The expected heading can pass 360: the last bolt of skill 1 facing east is due at 270 + 17 x
    // 20 = 610, which angleGap() wraps to 250.
    EXPECT_LT(angleGap(bolt->transform().eulerAngles().y, c.firstYaw + c.step * static_cast<float>(i)), 0.01f)
        << "bolt " << i;
  }

  // Halfway through its flight each bolt has covered its share of the 30 units along its heading,
  // level at height 1.
  w.runFor(1.0f);
  // The shortest flight lasts 2.1 s, so after 1 s the ring must still be complete.
  ASSERT_EQ(b.fly->childCount(), static_cast<size_t>(c.count));
  for (int i = 0; i < c.count; ++i) {
    fh::GameObject* bolt = b.fly->child(i);
    const fh::Vec3 d = bolt->transform().position() - fh::Vec3{4, 1, -2};
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // Same distance, different times: bolt 0 has flown 30 / 2.1 = 14.3 units by now and bolt 23
    // only 30 / 2.33 = 12.9.
    const float duration = 2.1f + 0.01f * static_cast<float>(i);
    EXPECT_NEAR(flat, 30.0f * 1.0f / duration, 0.5f) << "bolt " << i;
    EXPECT_NEAR(d.y, 0, 1e-3f);
    EXPECT_LT(angleGap(bearing(d), c.firstYaw + c.step * static_cast<float>(i)), 0.1f) << "bolt " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Rings, BatLordRing, ::testing::ValuesIn(kRings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BatLordRing, BoltsVanishWhenTheirFlightEnds) {
  // Steps of 5 ms are finer than the 10 ms between two bolt endings, so the step counts below can
  // stop between them: 419 steps are 2.095 s and 421 are 2.105 s.
  fh::test::TestWorld w(1.0f / 200.0f);
  Battle b(w);
  auto bossObj = w.create("BatLord");
  auto* boss = bossObj->addComponent<EnemyActionBatLordBoss>();
  boss->onSkill2();
  ASSERT_EQ(b.fly->childCount(), 24u);

  // Bolt i lasts 2.1 + 0.01 i s: at 2.095 s all fly, at 2.105 s the first is gone, at 2.165 s
  // the first seven, and the last (2.33 s) is gone by 2.335 s.
  w.step(419);
  EXPECT_EQ(b.fly->childCount(), 24u);
  w.step(2);
  EXPECT_EQ(b.fly->childCount(), 23u);
  // 433 steps in all, or 2.165 s: bolts 0 to 6 have ended, the last of them at 2.16 s, which
  // leaves 24 - 7 = 17.
  w.step(12);
  EXPECT_EQ(b.fly->childCount(), 17u);
  w.step(34);
  EXPECT_EQ(b.fly->childCount(), 0u);
}

TEST(BatLordRing, BoltsCarryTheBossAttack) {
  fh::test::TestWorld w;
  Battle b(w);
  auto bossObj = w.create("BatLord");
  auto* model = bossObj->addComponent<EnemyScript>();
  auto* boss = bossObj->addComponent<EnemyActionBatLordBoss>();
  EnemyConfigData row;
  row.atk = 30;
  MapLevelData level;
  level.add_atk = 1.5f;
  // The model is given the addresses of two locals, so both must stay in scope for as long as
  // getAtk() is used.
  model->enemyConfigData = &row;
  model->mapLevelData = &level;
  boss->enemyScript = model->ref<EnemyScript>();
  boss->onSkill1();
  ASSERT_EQ(b.fly->childCount(), 18u);
  // Compared with getAtk() and not with a fixed number, so this test does not depend on how the
  // row and the level factor are combined.
  for (size_t i = 0; i < 18; ++i) EXPECT_EQ(b.fly->child(i)->getComponent<EnemyFlyObj>()->atk, model->getAtk());
}

TEST(SpiderBoss, SummonsFiveSpidersOnThePlusXPlusZSideWhicheverWayItFaces) {
  fh::test::TestWorld w;
  // Checks the template first, so a missing one is not mistaken for a summoning failure. This copy
  // is not put into the enemy container and does not disturb the counts.
  ASSERT_TRUE(fh::Prefab::instantiate("Prefabs/Enemys/Spider1")) << "the small spider the boss summons";
  Battle b(w);
  fh::GameObject* enemys = b.map->findChild("enemys");
  // The boss is itself a child of the container. That is the 1 in the expected counts, and the
  // reason why the loop over the spiders starts at index 1.
  auto bossObj = w.create("SpiderBoss", enemys);
  bossObj->transform().setPosition({-3, 0.5f, 7});
  // The odd facing shows that the offsets follow the world axes: if they turned with the boss,
  // they would not be whole positive numbers here.
  bossObj->transform().setEulerAngles({0, 225, 0});
  auto* boss = bossObj->addComponent<EnemyActionSpiderBoss>();

  // Four rounds put 20 spiders behind the position checks, because an offset may take several
  // values and one round could miss a bad one.
  for (int round = 1; round <= 4; ++round) {
    boss->onSkill();
    ASSERT_EQ(enemys->childCount(), static_cast<size_t>(1 + 5 * round));
  }
  for (size_t i = 1; i < enemys->childCount(); ++i) {
    fh::GameObject* spider = enemys->child(i);
    EXPECT_EQ(spider->name(), "Spider1");
    const fh::Vec3 d = spider->transform().position() - fh::Vec3{-3, 0.5f, 7};
    // Exact comparison works because the boss position and the whole offsets have exact float
    // values.
    EXPECT_TRUE(d.x == 1 || d.x == 2) << d.x;
    EXPECT_TRUE(d.z == 1 || d.z == 2 || d.z == 3) << d.z;
    EXPECT_EQ(d.y, 0);
  }
}

TEST(SpiderBoss, WithoutAnEnemyContainerTheSummonsAreReported) {
  fh::test::TestWorld w;
  Battle b(w);
  // Takes the map away after setup, so the skill finds no container. It must log that and return
  // without crashing.
  b.game->curMapObj = fh::Ref<fh::GameObject>();
  auto bossObj = w.create("SpiderBoss");
  bossObj->addComponent<EnemyActionSpiderBoss>()->onSkill();
  EXPECT_TRUE(w.log().contains("has no \"enemys\""));
}

// A hero that never runs its own frame: only its intake is used.
HeroScript* makeHero(fh::test::TestWorld& w, const char* name, fh::Vec3 pos, HeroLevelData* level) {
  auto obj = w.create(name);
  obj->setTag("Hero");
  obj->transform().setPosition(pos);
  obj->addComponent<fh::CharacterController>();
  auto* hero = obj->addComponent<HeroScript>();
  // Turned off so that health changes only through hit() and not through the hero's own frame.
  hero->setEnabled(false);
  hero->heroLevelData = level;
  // Full health is derived from the level data, so heroLevelData has to be set first. The caller
  // keeps that data alive for as long as the hero is used.
  hero->cur_hp = hero->getAllHP();
  return hero;
}

// Whether the hero's intake takes damage off its health yet.
bool heroIntakeWorks(HeroScript* hero) {
  const int before = hero->cur_hp;
  // With less than 2 health the trial hit would bring the hero to zero, so the question is
  // answered with false and no hit is made.
  if (before < 2) return false;
  hero->hit(1);
  const bool works = hero->cur_hp == before - 1;
  // Puts the health back, so that asking leaves no damage for the later sums.
  hero->cur_hp = before;
  return works;
}

TEST(FireBoss, SkillLightsAZoneOnTheBossAndSlowsTheClipUntilFireEnd) {
  fh::test::TestWorld w;
  Battle b(w);
  auto bossObj = w.create("FireBoss");
  auto* anim = bossObj->addComponent<fh::Animator>();
  auto* model = bossObj->addComponent<EnemyScript>();
  model->setEnabled(false);
  auto* boss = bossObj->addComponent<EnemyActionFireBoss>();
  // The references are set by hand, since the skill is called directly here and no frame has run
  // before it.
  boss->animator = anim->ref<fh::Animator>();
  boss->enemyScript = model->ref<EnemyScript>();

  boss->onSkill();
  ASSERT_EQ(boss->list_skillObj.size(), 1u);
  fh::GameObject* zone = boss->list_skillObj[0].get();
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->parent(), bossObj.get());
  ASSERT_NE(zone->getComponent<FireBossSkillScript>(), nullptr);
  EXPECT_EQ(zone->getComponent<FireBossSkillScript>()->enemyScript.get(), model);
  // The slowed clip is what stretches the fire; onFireEnd() has to bring the speed back to 1, or
  // the later clips would crawl as well.
  EXPECT_FLOAT_EQ(anim->speed, 0.1f);

  boss->onFireEnd();
  EXPECT_FLOAT_EQ(anim->speed, 1.0f);
  EXPECT_TRUE(boss->list_skillObj.empty());
  // The list is emptied at once, but the zone is only required to be gone from the boss after the
  // next step.
  w.step();
  EXPECT_EQ(bossObj->childCount(), 0u);
}

TEST(FireBoss, ZoneListsHeroesWhileTheyStandInIt) {
  fh::test::TestWorld w;
  Battle b(w);
  HeroLevelData level;
  level.hp = 1000;
  auto bossObj = w.create("FireBoss");
  auto zone = fh::Prefab::instantiate("Prefabs/Game/FireBossSkill", bossObj.get());
  auto* fire = zone->getComponent<FireBossSkillScript>();
  HeroScript* a = makeHero(w, "a", {1, 0.02f, 0}, &level);
  HeroScript* c = makeHero(w, "c", {0, 0.02f, -1.5f}, &level);
  makeHero(w, "far", {8, 0.02f, 0}, &level);
  auto enemy = w.create("spider");
  // Stands as close as the heroes and also has a controller, so it must be left out for what it is
  // and not for where it stands.
  enemy->setTag("Enemy");
  enemy->transform().setPosition({-1, 0.02f, 0});
  enemy->addComponent<fh::CharacterController>();

  w.step(3);
  EXPECT_EQ(fire->enemys_list.size(), 2u);
  // The repeating burn must be running by the time heroes are listed.
  EXPECT_TRUE(fire->isInvoking("onInvokeHit"));

  c->gameObject().transform().setPosition({10, 0.02f, 5});
  w.step(3);
  // Asserted before the element is read, as an empty list would make the index below invalid.
  ASSERT_EQ(fire->enemys_list.size(), 1u);
  EXPECT_EQ(&fire->enemys_list[0]->gameObject(), &a->gameObject());
}

TEST(FireBoss, ZoneBurnsEveryHeroInsideForHalfTheBossAttackEveryFifthOfASecond) {
  fh::test::TestWorld w;
  Battle b(w);
  HeroLevelData level;
  level.hp = 1000;
  EnemyConfigData row;
  row.atk = 15;
  MapLevelData mapLevel;
  mapLevel.add_atk = 1.0f;
  auto bossObj = w.create("FireBoss");
  auto* model = bossObj->addComponent<EnemyScript>();
  model->setEnabled(false);
  model->enemyConfigData = &row;
  model->mapLevelData = &mapLevel;
  HeroScript* a = makeHero(w, "a", {1, 0.02f, 0}, &level);
  HeroScript* c = makeHero(w, "c", {-1, 0.02f, 1}, &level);
  // The damage sums below rest on this attack of exactly 15, so a change in the formula stops the
  // test here and not in a confusing health value.
  ASSERT_EQ(model->getAtk(), 15);
  ASSERT_TRUE(heroIntakeWorks(a)) << "the hero's intake takes a hit";

  auto zone = fh::Prefab::instantiate("Prefabs/Game/FireBossSkill", bossObj.get());
  auto* fire = zone->getComponent<FireBossSkillScript>();
  // The zone takes its damage from this model, so it has to be set before the first burn at 0.2 s.
  fire->init(model);
  const int full = a->cur_hp;

  // Ticks 0.2 s apart from the zone's start: five burns of 7 (half of 15, cut) on both heroes.
  w.runFor(1.1f);
  EXPECT_EQ(a->cur_hp, full - 35);
  EXPECT_EQ(c->cur_hp, full - 35);

  // A hero that leaves stops burning from the next tick on.
  c->gameObject().transform().setPosition({10, 0.02f, 0});
  // Runs from 1.1 s to 1.5 s and takes in the burns at 1.2 s and 1.4 s: hero a loses 2 x 7 more,
  // 49 in all, while c stays at 35. Both checks fall midway between burns, so small timing drift
  // does not matter.
  w.runFor(0.4f);
  EXPECT_EQ(a->cur_hp, full - 49);
  EXPECT_EQ(c->cur_hp, full - 35);
}

// ---- templates

std::vector<std::string> problems(const fh::test::TestWorld& w) {
  std::vector<std::string> out;
  // The const_cast lets callers pass a const world although the log is reached through a non-const
  // one. The search below is case-sensitive, so the log has to use these words in lower case.
  for (const std::string& line : const_cast<fh::test::TestWorld&>(w).log().lines())
    if (line.find("error") != std::string::npos || line.find("missing") != std::string::npos ||
        line.find("unknown") != std::string::npos)
      out.push_back(line);
  return out;
}

struct BossTemplate {
  const char* name;
  int enemyId;
  std::vector<std::string> states;
};

// The name is also the file name below Prefabs/Enemys, and the states are the clip names that the
// animator must know.
const BossTemplate kBossTemplates[] = {
    {"BatLordBoss", 3, {"idle", "run", "attack1", "attack2", "skill1", "damage", "die"}},
    {"SpiderBoss", 6, {"idle", "run", "attack1", "attack2", "attack3", "skill", "damage", "die"}},
    {"FireBoss", 9, {"idle", "run", "attack1", "attack2", "skill", "damage", "die"}},
    {"GhostBoss", 12, {"idle", "run", "attack1", "attack2", "attack3", "skill", "damage", "die"}},
};

class BossTemplates : public ::testing::TestWithParam<BossTemplate> {};

TEST_P(BossTemplates, LoadCleanlyWithTheirKindAndEveryState) {
  fh::test::TestWorld w;
  const BossTemplate& c = GetParam();
  auto boss = fh::Prefab::instantiate(std::string("Prefabs/Enemys/") + c.name);
  ASSERT_TRUE(static_cast<bool>(boss));
  EXPECT_EQ(boss->tag(), "Enemy");
  ASSERT_NE(boss->getComponent<EnemyScript>(), nullptr);
  EXPECT_EQ(boss->getComponent<EnemyScript>()->enemyId, c.enemyId);
  // The script's reference must point to the boss's own child and not merely be set.
  EXPECT_EQ(boss->getComponent<EnemyScript>()->blood_point.get(), boss->findChild("blood"));
  EXPECT_NE(boss->findChild("hitPoint"), nullptr);
  EXPECT_NE(boss->getComponent<fh::CharacterController>(), nullptr);
  auto* anim = boss->getComponent<fh::Animator>();
  ASSERT_NE(anim, nullptr);
  for (const std::string& s : c.states) EXPECT_TRUE(anim->hasState(s)) << s;
  // Every clip plays through without a broken track or a missing part.
  for (const std::string& s : c.states) {
    // The clips run one after another in the same world, so whatever any of them logs is still
    // there for the single check at the end.
    anim->playFromStart(s);
    w.runFor(0.5f);
  }
  // Comparing with an empty list, and not just its size, prints the offending lines when the test
  // fails.
  EXPECT_EQ(problems(w), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Bosses, BossTemplates, ::testing::ValuesIn(kBossTemplates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BossTemplates, SkillPiecesLoadCleanly) {
  fh::test::TestWorld w;
  for (const char* path : {"Prefabs/Game/BatBossSkill", "Prefabs/Game/FireBossSkill", "Prefabs/Game/xuanyun"})
    EXPECT_TRUE(static_cast<bool>(fh::Prefab::instantiate(path))) << path;
  auto bolt = fh::Prefab::instantiate("Prefabs/Game/BatBossSkill");
  EXPECT_EQ(bolt->getComponent<EnemyFlyObj>()->enemyFiyObjType, EnemyFlyObjType::BatBossSkill);
  // Lets the pieces run for a few frames, since some problems are logged only when scripts and
  // clips update, not on loading.
  w.runFor(0.3f);
  EXPECT_EQ(problems(w), std::vector<std::string>{});
}

// ---- the skills on their cooldown, through the enemy model

struct CooldownCase {
  const char* name;
  float cd;  // the enemy table's cd for the kind
};

class BossOnCooldown : public ::testing::TestWithParam<CooldownCase> {};

TEST_P(BossOnCooldown, UsesItsSkillWhenTheCooldownRunsOut) {
  fh::test::TestWorld w;
  Battle b(w);
  // The battle must count as running, with a theme and a map chosen, before the boss model is
  // stepped.
  b.game->isStart = true;
  b.game->cur_Theme = 1;
  b.game->curMap = 1;
  fh::GameObject* enemys = b.map->findChild("enemys");
  auto floor = w.create("floor", b.map.get());
  floor->setTag("Floor");
  floor->transform().setPosition({0, -0.5f, 0});
  // A box 1 unit high centred at -0.5 has its top at height 0, which gives the boss ground to
  // stand on.
  floor->addComponent<fh::BoxCollider>()->size = {40, 1, 40};
  auto boss = fh::Prefab::instantiate(std::string("Prefabs/Enemys/") + GetParam().name, enemys);
  auto* model = boss->getComponent<EnemyScript>();
  w.step(2);
  ASSERT_TRUE(model->enemyActionBase) << "the boss attaches its kind when it starts";
  ASSERT_NE(model->enemyConfigData, nullptr);
  ASSERT_EQ(model->enemyConfigData->isBoss, 1);
  // Ties the case to the enemy table: if the table changes, the test stops here and not at the
  // timing checks below.
  ASSERT_FLOAT_EQ(model->getSkillAllCD(), GetParam().cd);

  // Looks 0.2 s before the cooldown ends and again 0.1 s after it. The two steps already taken
  // count towards it as well, so the first check needs that margin.
  w.runFor(GetParam().cd - 0.2f);
  EXPECT_FALSE(model->isSkilling);
  w.runFor(0.3f);
  EXPECT_TRUE(model->isSkilling);

  const std::string name = GetParam().name;
  w.runFor(1.5f);
  if (name == "BatLordBoss") {
    // One use of the skill fires both rings. The count holds because the 1.5 s just run are
    // shorter than the shortest flight of 2.1 s, so none of the 42 bolts has ended.
    EXPECT_EQ(b.fly->childCount(), 18u + 24u);
  }
  if (name == "SpiderBoss") {
    // The boss itself and one round of five spiders, so the skill must have summoned exactly once
    // by now.
    EXPECT_EQ(enemys->childCount(), 1u + 5u);
  }
  if (name == "FireBoss") {
    ASSERT_NE(boss->findChild("FireBossSkill"), nullptr);
    EXPECT_FLOAT_EQ(boss->getComponent<fh::Animator>()->speed, 0.1f);
  }

  // Every skill clip ends with onSkillEnd: the boss is free again and the fire is out.
  w.runFor(5.0f);
  EXPECT_FALSE(model->isSkilling);
  if (name == "FireBoss") {
    EXPECT_EQ(boss->findChild("FireBossSkill"), nullptr);
    EXPECT_FLOAT_EQ(boss->getComponent<fh::Animator>()->speed, 1.0f);
  }
}

// The name serves as template path and as test name, so it may hold only letters, digits and
// underscores. GhostBoss has no effect of its own checked above, only the start and the end of its
// skill.
INSTANTIATE_TEST_SUITE_P(Bosses, BossOnCooldown,
                         ::testing::Values(CooldownCase{"BatLordBoss", 8}, CooldownCase{"SpiderBoss", 10},
                                           CooldownCase{"FireBoss", 9}, CooldownCase{"GhostBoss", 7}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
