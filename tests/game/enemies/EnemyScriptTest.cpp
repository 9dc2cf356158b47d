// The enemy model: numbers scaled by the map level, crits, patrol, chase, stun, the boss skill
// timer, falling and death, and the bad-input paths (no table row, no action kind, no map level).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/resources.h"
#include "engine/physics/character_controller.h"
#include "game/battle/BloodBar.h"
#include "game/battle/GameUIScript.h"
#include "tests/game/enemies/EnemyTestSupport.h"

using namespace enemy_test;

namespace {

// Steps a small world and checks how an enemy's numbers, movement, timers and death follow from
// the tables, the match flags and the heroes present. Tests change table rows or the map level
// before spawning, then step once so that the enemy has started, and from there either call hit,
// setDizzy or die or let time pass. The enemy list, the kill count and the HUD instance are shared
// state outside the enemy: kills are compared with a value read beforehand, and a test that sets
// the HUD instance clears it at its end.
bool inList(const EnemyScript* e) {
  for (const auto& r : EnemyManager::list)
    if (r.get() == &e->gameObject()) return true;
  return false;
}

// Yaw in degrees: the patrol cases below use 0 for facing +z and 90 for facing +x.
float yawOf(const EnemyScript* e) { return e->transform().eulerAngles().y; }

}  // namespace

class EnemyScriptTest : public EnemyWorld {};

TEST_F(EnemyScriptTest, HealthAndAttackAreScaledByTheMapLevelAndCut) {
  // The factors give 101 * 1.5 = 151.5 and 11 * 1.5 = 16.5. The expected 151 and 16 show that the
  // fraction is cut, not rounded. The rows are changed before the spawn so that the enemy starts
  // with them.
  level(1, 1).add_hp = 1.5f;
  level(1, 1).add_atk = 1.5f;
  row(1).hp = 101;
  row(1).atk = 11;
  EnemyScript* e = spawn("Bat", {0, 0, 0});
  ASSERT_NE(e, nullptr);
  world_->step();
  EXPECT_EQ(e->getAllHP(), 151);
  EXPECT_EQ(e->cur_hp, 151);
  EXPECT_EQ(e->getAtk(), 16);
  EXPECT_TRUE(inList(e));
  EXPECT_NE(e->enemyActionBase.get(), nullptr);
}

TEST_F(EnemyScriptTest, MissingMapLevelRowLogsThemeAndLevelAndUsesOne) {
  // No level row matches this pair, so both factors fall back to 1 and the plain table values come
  // through.
  game_->cur_Theme = 9;
  game_->curMap = 77;
  EnemyScript* e = spawn("Bat", {0, 0, 0});
  world_->step();
  EXPECT_TRUE(world_->log().contains("theme 9 level 77"));
  EXPECT_EQ(e->getAllHP(), row(1).hp);
  EXPECT_EQ(e->getAtk(), row(1).atk);
}

// Bad ids: a log line naming id and object; the enemy stands still next to a hero, yet dies.
TEST_F(EnemyScriptTest, EnemyIdWithoutRowOrKindStandsStillAndCanBeKilled) {
  struct Case {
    int id;
    const char* message;
  };
  for (const Case& c : {Case{7, "enemyId 7 has no action kind"}, Case{99, "enemyId 99 has no row"}}) {
    SCOPED_TRACE(c.id);
    // Cleared per case, so that the messages checked below cannot come from the case before.
    world_->log().clear();
    HeroScript* hero = addHero({0.5f, 0, 0.6f});
    // The extra JSON replaces only the id; the object keeps the name 'Bat', which the log line has
    // to mention.
    EnemyScript* e = spawn("Bat", {0, 0, 0}, "\"enemyId\": " + std::to_string(c.id));
    world_->runFor(1.0f);
    EXPECT_TRUE(world_->log().contains(c.message));
    EXPECT_TRUE(world_->log().contains("'Bat'"));
    EXPECT_FALSE(e->isAttacking);
    EXPECT_NEAR(e->transform().position().x, 0, 1e-3);
    EXPECT_EQ(hero->cur_hp, 1000);
    // Id 7 has a row and so real health, which takes a large hit. Id 99 has no row, and a single
    // point of damage is enough to kill it.
    e->hit(c.id == 7 ? 100000 : 1, hero);
    EXPECT_TRUE(e->isDie);
    EXPECT_FALSE(inList(e));
    // A dead enemy's object may stay for up to 3 seconds, so the wait is slightly longer.
    world_->runFor(3.1f);
    EXPECT_EQ(enemys_->childCount(), 0u);
    game_->heroList.clear();
  }
}

TEST_F(EnemyScriptTest, CritDoublesAndReturnsTheWholeAmount) {
  // The HUD's floating texts land under "texts".
  fh::Ref<fh::GameObject> hudObj = world_->create("GameUI");
  hudObj->setActive(false);
  auto* hud = hudObj->addComponent<GameUIScript>();
  // The instance is set by hand on an inactive object, so that hit has a HUD to write its floating
  // texts to.
  GameUIScript::s_instance = hud->ref<GameUIScript>();
  fh::Ref<fh::GameObject> texts = world_->create("texts");
  hud->damegeValueParent = texts;
  hud->demo_damegeValue = world_->instantiateJson(R"({"name": "value", "active": false, "components": [{"type": "Text"}]})");
  auto shownText = [&](size_t i) {
    const fh::GameObject* t = texts->child(i);
    const fh::Component* c = t ? t->getComponent("Text") : nullptr;
    return c ? c->readField("text").asString() : std::string("<none>");
  };

  HeroScript* hero = addHero({50, 0, 50});
  EnemyScript* e = spawn("Bat", {0, 0, 0});
  world_->step();
  hero->baoJiLv = 1;  // always a crit
  e->cur_hp = 20;
  // The crit turns 30 into 60. The full 60 is returned and shown although only 20 health was left,
  // while cur_hp stops at 0.
  EXPECT_EQ(e->hit(30, hero), 60);
  EXPECT_EQ(shownText(0), "-60");
  EXPECT_EQ(e->cur_hp, 0);
  EXPECT_TRUE(e->isDie);
  EXPECT_EQ(e->hit(30, hero), 0);  // dead: ignored

  EnemyScript* other = spawn("Bat", {3, 0, 0});
  world_->step();
  // With the rate at 0 no crit can happen, so the same 30 arrives undoubled. Its text is the
  // second child, because the first one is still there.
  hero->baoJiLv = 0;
  const int before = other->cur_hp;
  EXPECT_EQ(other->hit(30, hero), 30);
  EXPECT_EQ(other->cur_hp, before - 30);
  EXPECT_EQ(shownText(1), "-30");
  // The instance is static and outlives this test, while the HUD object behind it does not.
  GameUIScript::s_instance = {};
}

TEST_F(EnemyScriptTest, PatrolWalksItsSequenceUntilFirstDisturbed) {
  struct Case {
    const char* type;
    fh::Vec3 away;
    float yawOut, yawBack, wait;
  };
  // Columns are the patrol type, the offset walked, the yaw going out and coming back, and the
  // wait at either end in seconds.
  const Case cases[] = {{"1", {3, 0, 0}, 90, 270, 1.0f}, {"2", {-3, 0, 0}, 270, 90, 1.0f}, {"3", {0, 0, 3}, 0, 180, 1.2f}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const fh::Vec3 base{x, 0, 0};
    // Earlier enemies are not destroyed, so the cases are kept 20 apart.
    x += 20;
    EnemyScript* e = spawn("Bat", base, std::string("\"xunLuoType\": ") + c.type + ", \"xunluoJuLi\": 3, \"xunluoTime\": 3");
    // One round is 3 s out, the wait, 0.2 s to turn, 3 s back, the wait and another turn. For type
    // 1 that gives turnedBack 4.2, backHome 7.2 and loop 8.4; for type 3 it gives 4.4, 7.4 and
    // 8.8.
    const float turnedBack = 3 + c.wait + 0.2f, backHome = turnedBack + 3, loop = backHome + c.wait + 0.2f;
    const float started = static_cast<float>(world_->engine().time());
    // Takes a time since the spawn and runs only what is left of it: 1.5 s in, runTo(3.5) runs 2
    // s. Step rounding therefore does not add up over the calls.
    auto runTo = [&](float t) { world_->runFor(t - static_cast<float>(world_->engine().time()) + started); };
    runTo(1.5f);  // halfway out, linear
    fh::Vec3 p = e->transform().position();
    EXPECT_NEAR(p.x, base.x + c.away.x * 0.5f, 0.1f);
    EXPECT_NEAR(p.z, base.z + c.away.z * 0.5f, 0.1f);
    EXPECT_NEAR(yawOf(e), c.yawOut, 0.5f);
    runTo(3 + c.wait * 0.5f);  // waiting out there
    p = e->transform().position();
    EXPECT_NEAR(p.x, base.x + c.away.x, 0.01f);
    EXPECT_NEAR(p.z, base.z + c.away.z, 0.01f);
    runTo(turnedBack + 0.03f);
    EXPECT_NEAR(yawOf(e), c.yawBack, 0.5f);
    runTo(backHome + c.wait * 0.5f);  // waiting at home
    p = e->transform().position();
    EXPECT_NEAR(p.x, base.x, 0.01f);
    EXPECT_NEAR(p.z, base.z, 0.01f);
    runTo(loop + 1.5f);  // the loop replays step 1
    p = e->transform().position();
    EXPECT_NEAR(p.x, base.x + c.away.x * 0.5f, 0.1f);
    EXPECT_NEAR(p.z, base.z + c.away.z * 0.5f, 0.1f);
    EXPECT_NEAR(yawOf(e), c.yawOut, 0.5f);

    // Disturbed: the walk is gone for good.
    HeroScript* hero = addHero({500, 0, 500});
    hero->isDie = true;  // nobody to chase
    // The hit ends the patrol and switches the enemy to following. With the only hero dead there
    // is nobody to walk to, so it must stay where it stopped.
    e->hit(1, hero);
    EXPECT_TRUE(e->isFollowHero);
    const fh::Vec3 stop = e->transform().position();
    world_->runFor(2.0f);
    EXPECT_NEAR(e->transform().position().x, stop.x, 0.01f);
    EXPECT_NEAR(e->transform().position().z, stop.z, 0.01f);
    game_->heroList.clear();
    fh::GameObject::destroy(&hero->gameObject());
  }
}

TEST_F(EnemyScriptTest, UndisturbedEnemyIgnoresHeroesBeyondChaseRangeButAHitMakesItChase) {
  REQUIRE_TARGET_LIST();
  // Bat: chaseRange 7; the hero 8.5 away.
  addHero({6, 0, 6});
  EnemyScript* e = spawn("Bat", {0, 0, 0});
  world_->runFor(2.0f);
  EXPECT_FALSE(e->isFollowHero);
  EXPECT_NEAR(e->transform().position().x, 0, 0.01f);
  EXPECT_EQ(clip(e), "idle");

  // Hit from any distance: it walks towards the hero.
  HeroScript* far = addHero({-30, 0, -31}, "far");
  (void)far;
  // Heroes are listed in the order they were added, so this drops the one at (6, 0, 6) and leaves
  // the chase a single possible target.
  game_->heroList.erase(game_->heroList.begin());  // only the far hero is left
  e->hit(1, far);
  world_->runFor(1.0f);
  const fh::Vec3 p = e->transform().position();
  EXPECT_TRUE(e->isFollowHero);
  // The hero stands towards negative x and z, so both coordinates must have dropped; this also
  // shows that chaseRange no longer limits an enemy that was hit.
  EXPECT_LT(p.x, -1.5f);
  EXPECT_LT(p.z, -1.5f);
  EXPECT_EQ(clip(e), "run");
}

TEST_F(EnemyScriptTest, HeroWithinChaseRangeIsChasedAndAttacked) {
  REQUIRE_TARGET_LIST();
  // Distance 5 (a 3-4-5 triangle), inside the bat's chase range of 7, so no hit is needed to start
  // the chase.
  HeroScript* hero = addHero({3, 0, 4});
  EnemyScript* e = spawn("Bat", {0, 0, 0});
  world_->step(2);
  EXPECT_TRUE(e->isFollowHero);
  world_->runFor(3.0f);
  EXPECT_LT(hero->cur_hp, 1000);  // reached and struck
}

TEST_F(EnemyScriptTest, EveryHeroDeadOrHiddenLeavesEnemiesIdle) {
  REQUIRE_TARGET_LIST();
  HeroScript* dead = addHero({2, 0, 2.5f}, "dead");
  dead->isDie = true;
  HeroScript* hidden = addHero({22, 0, 2.5f}, "hidden");
  hide(hidden);
  EnemyScript* chaser = spawn("Bat", {0, 0, 0});
  EnemyScript* patrol = spawn("Bat", {20, 0, 0}, "\"xunLuoType\": 3");
  world_->step();
  // Puts this enemy in the following state, so that it would run at a hero if a dead or hidden one
  // counted as a target.
  chaser->hit(1, dead);  // chasing from now on
  world_->runFor(1.0f);
  EXPECT_NEAR(chaser->transform().position().x, 0, 0.01f);
  EXPECT_FALSE(chaser->isAttacking);
  EXPECT_EQ(clip(chaser), "idle");
  EXPECT_FALSE(patrol->isFollowHero);
  EXPECT_FALSE(patrol->isAttacking);
  EXPECT_GT(patrol->transform().position().z, 0.5f);  // still walking
  // The patrol moves the object without switching the clip, so "idle" is expected even while it
  // walks.
  EXPECT_EQ(clip(patrol), "idle");
}

TEST_F(EnemyScriptTest, NewStunReplacesTheTimeLeft) {
  EnemyScript* e = spawn("Bat", {0, 0, 0});
  world_->step();
  e->setDizzy(3);
  EXPECT_TRUE(e->isDizzy);
  EXPECT_EQ(animSpeed(e), 0);
  ASSERT_NE(e->obj_dizzy.get(), nullptr);
  const fh::GameObject* blood = e->gameObject().findChild("blood");
  EXPECT_NEAR(e->obj_dizzy->transform().position().y, blood->transform().position().y + 0.5f, 1e-3);
  world_->runFor(1.0f);
  // About 2 s of the first stun remain here. The shorter call must win: the enemy is still stunned
  // 0.9 s later and free after 1.1 s, neither keeping the longer time nor adding the two.
  e->setDizzy(1);
  world_->runFor(0.9f);
  EXPECT_TRUE(e->isDizzy);
  world_->runFor(0.2f);
  EXPECT_FALSE(e->isDizzy);
  EXPECT_EQ(animSpeed(e), 1);
  // The flag is cleared first; the effect object is checked one step later, once its removal has
  // gone through.
  world_->step();
  EXPECT_EQ(e->obj_dizzy.get(), nullptr);
  EXPECT_EQ(e->gameObject().findChild("xuanyun"), nullptr);
}

TEST_F(EnemyScriptTest, BossSkillComesAfterCdSecondsOfUnstunnedTime) {
  struct Case {
    float stunAt, stunFor, skillAt;
  };
  // The second case stuns at 1 s for 2 s. The countdown has 4 s left and stands still until 3 s,
  // so the skill is due at 7 s instead of 5.
  for (const Case& c : {Case{0, 0, 5}, Case{1, 2, 7}}) {
    SCOPED_TRACE(c.skillAt);
    // Both cases edit the same table row, so each begins from the unmodified tables.
    resetAllTables();
    row(5).isBoss = 1;
    row(5).cd = 5;
    EnemyScript* e = spawn("Spider2", {0, 0, 0});
    world_->step();
    if (c.stunFor > 0) {
      world_->runFor(c.stunAt);
      e->setDizzy(c.stunFor);
    }
    // Stops 0.08 s before the skill is due, after taking off the one step already run and, if
    // there was a stun, the time before it. The next 0.16 s reach 0.08 s past the due time.
    world_->runFor(c.skillAt - 0.08f - world_->dt() - (c.stunFor > 0 ? c.stunAt : 0));
    EXPECT_FALSE(e->isSkilling);
    world_->runFor(0.16f);
    EXPECT_TRUE(e->isSkilling);
    EXPECT_EQ(clip(e), "skill");
    EXPECT_NEAR(e->skillRestCD, 5, 0.1f);
    // The clip's end clears it; the timer stood still meanwhile.
    world_->runFor(1.6f);
    EXPECT_FALSE(e->isSkilling);
    // A timer that kept running through the 1.6 s would be down to about 3.4.
    EXPECT_GT(e->skillRestCD, 4.7f);
    e->destroy();
    world_->step();
  }
}

TEST_F(EnemyScriptTest, KillingRemovesFromTheListAtOnceAndTheObjectBy3Seconds) {
  HeroScript* hero = addHero({50, 0, 50});
  EnemyScript* e = spawn("Ghost1", {0, 0, 0});
  EnemyScript* other = spawn("Bat", {5, 0, 0});
  world_->step();
  ASSERT_EQ(EnemyManager::list.size(), 2u);
  // The count belongs to a shared singleton and may not start at 0, so only the difference is
  // checked.
  const int kills = UserData::getInstance()->getKillEnemy();
  e->hit(100000, hero);
  EXPECT_TRUE(e->isDie);
  EXPECT_FALSE(inList(e));
  EXPECT_TRUE(inList(other));
  EXPECT_EQ(UserData::getInstance()->getKillEnemy(), kills + 1);
  EXPECT_EQ(clip(e), "die");
  fh::Ref<fh::GameObject> obj = e->gameObject().ref();
  // Leaving the list and counting the kill happen inside hit; the collider and rigidbody are
  // checked after one step.
  world_->step();
  EXPECT_EQ(obj->getComponent<fh::Collider>(), nullptr);
  EXPECT_EQ(obj->getComponent<fh::Rigidbody>(), nullptr);
  world_->runFor(0.5f);
  EXPECT_TRUE(obj);  // the death animation shows
  world_->runFor(2.5f);
  EXPECT_FALSE(obj);
  // Dying without a killer removes the enemy in the same way but must not raise the kill count.
  other->die(nullptr);
  EXPECT_EQ(UserData::getInstance()->getKillEnemy(), kills + 1);  // no killer, no kill
  world_->runFor(3.0f);
  EXPECT_EQ(enemys_->childCount(), 0u);
  EXPECT_TRUE(EnemyManager::list.empty());
}

TEST_F(EnemyScriptTest, FallingOutOfTheHeightBandDiesWithoutAKiller) {
  const int kills = UserData::getInstance()->getKillEnemy();
  EnemyScript* e = spawn("Bat", {1000, 0, 1000});  // no floor there
  world_->runFor(0.5f);
  EXPECT_TRUE(e->isDie);
  EXPECT_FALSE(inList(e));
  // Nobody caused the fall, so it is not booked as a kill.
  EXPECT_EQ(UserData::getInstance()->getKillEnemy(), kills);
}

TEST_F(EnemyScriptTest, MissingBloodPointIsLoggedOnceAndTheEnemyFightsOn) {
  HeroScript* hero = addHero({0, 0, 1.5f});
  EnemyScript* e = spawn("Bat", {0, 0, 0});
  ASSERT_NE(e, nullptr);
  // Emptied before the first step, so the enemy starts without it. Two seconds of updates may
  // still log the message just once.
  e->blood_point = {};
  world_->runFor(2.0f);
  EXPECT_EQ(world_->log().count("blood_point为空"), 1u);
  EXPECT_LT(hero->cur_hp, 1000) << "it still attacks";
}

// Once the result is up nothing more happens: no attack, no hit taken, no kill recorded.
TEST_F(EnemyScriptTest, AfterTheResultEnemiesStandStillAndTakeNoHits) {
  HeroScript* hero = addHero({0, 0, 1.5f});
  EnemyScript* e = spawn("Bat", {0, 0, 0});
  world_->step();
  game_->isGameOver = true;
  const int kills = UserData::getInstance()->getKillEnemy();
  world_->runFor(2.0f);
  EXPECT_FALSE(e->isAttacking);
  EXPECT_EQ(hero->cur_hp, 1000);
  // The returned 0 means that no damage was dealt, so even a deadly amount leaves the enemy alive
  // and the kill count alone.
  EXPECT_EQ(e->hit(100000, hero), 0);
  EXPECT_FALSE(e->isDie);
  EXPECT_EQ(UserData::getInstance()->getKillEnemy(), kills);
}

// The bar lives under the HUD's container: made at start (smaller for the little spider), gone
// 0.6 s after death, and gone with an enemy removed without dying.
TEST_F(EnemyScriptTest, HealthBarIsMadeOnTheHudAndRemovedWithTheEnemy) {
  fh::resources().setRoots(
      {FH_TEST_RESOURCES_DIR "/Battle/Enemies", FH_TEST_RESOURCES_DIR, FH_RESOURCES_DIR, FH_GENERATED_DIR});
  fh::Ref<fh::GameObject> hudObj = world_->create("GameUI");
  hudObj->setActive(false);
  auto* hud = hudObj->addComponent<GameUIScript>();
  GameUIScript::s_instance = hud->ref<GameUIScript>();
  fh::Ref<fh::GameObject> bars = world_->create("bloods");
  // Has to be in place before the enemies start, because that is when they create their bars in
  // this container.
  hud->bloods_trans = bars;
  HeroScript* hero = addHero({50, 0, 50});

  EnemyScript* bat = spawn("Bat", {0, 0, 0});
  EnemyScript* spider = spawn("Spider1", {3, 0, 0});
  EnemyScript* ghost = spawn("Ghost1", {-3, 0, 0});
  world_->step();
  ASSERT_EQ(bars->childCount(), 3u);
  ASSERT_NE(bat->bloodBar.get(), nullptr);
  EXPECT_EQ(bat->blood_trans->parent(), bars.get());
  EXPECT_NEAR(spider->blood_trans->transform().localScale().x, 0.7f, 1e-6);
  EXPECT_GT(bat->blood_trans->transform().localScale().x, 0.9f);  // the bar's own scale

  bat->hit(100000, hero);
  world_->runFor(0.5f);
  // The bar outlasts the death for a while: it is still there after 0.5 s and gone after 0.7 s, on
  // either side of the 0.6 s delay.
  EXPECT_EQ(bars->childCount(), 3u);
  world_->runFor(0.2f);
  EXPECT_EQ(bars->childCount(), 2u);

  // Removed without dying, so no death delay applies: its bar is gone within two steps, and the
  // one left belongs to the spider.
  ghost->destroy();
  world_->step(2);
  EXPECT_EQ(bars->childCount(), 1u);
  GameUIScript::s_instance = {};
}
