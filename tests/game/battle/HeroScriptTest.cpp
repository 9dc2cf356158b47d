// The hero model: stats from the tables and the profile, damage intake with shield and resist,
// life steal and kill heal, the thirteen battle buffs, walking (also before the battle starts),
// slowing, the teleport, death and revival, and the shipped hero templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/physics/character_controller.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screen.h"
#include "game/battle/BindObj.h"
#include "game/battle/HeroActionArcher.h"
#include "game/battle/HeroActionAssassin.h"
#include "game/battle/HeroActionMage.h"
#include "game/battle/HeroActionWarrior.h"
#include "game/data/GameBuffEntity.h"
#include "game/data/SkinEntity.h"
#include "game/data/WeaponEntity.h"
#include "tests/game/battle/HeroTestSupport.h"

// Checks the hero model from the outside: a test spawns a hero into the world HeroWorld builds,
// drives it through the joystick callbacks, direct calls and world steps, then reads back its
// fields, the log and the counters of HeroTestAction. The tests share game_, whose isStart flag
// separates plain walking from the running battle, and rocker_, whose callbacks exist once the
// player's own hero is initialised. Skins, weapons and talent points go into UserData before the
// hero is set up, because its stats are read straight afterwards. HeroBarTest adds a camera for
// the health bar, and HeroTemplateTest replaces the test prefab with the real hero prefabs, clips
// and tables.
FH_REGISTER_COMPONENT(HeroTestAction)
FH_REGISTER_COMPONENT(HeroDieProbe)

namespace {

using hero_test::HeroWorld;

// Hero 1 is the yardstick for most numbers below. Without points or buffs it has 1000 health, 100
// attack, attack speed 1, walking speed 5, life steal 0.05 and a mana gain of 0.5, so a change of
// its table row shifts these expectations.
class HeroScriptTest : public HeroWorld {};

// ---- stats

TEST_F(HeroScriptTest, MaximumHealthAddsSkinShareAndTalentToLevelHealth) {
  // The profile is written before spawn because the sums are expected to be complete as soon as
  // the hero exists.
  UserData* profile = UserData::getInstance();
  profile->allHeroCurUseSkin[1] = 2;             // addHP 0.1
  profile->allHeroAddPoint[1] = "1:0:0:0:0:";    // one HP point: 0.05 x 1000 = 50
  HeroScript* hero = spawn(1);
  // heroAddData carries the talent part alone. The skin share comes on top in getAllHP and is
  // taken from the level health of 1000, not from 1050, which would give 1155.
  EXPECT_EQ(hero->heroAddData.hp, 50);
  // trunc(0.1 x 1000 + 1050)
  EXPECT_EQ(hero->getAllHP(), 1150);
  // A new hero starts at its full maximum, bonuses included.
  EXPECT_EQ(hero->cur_hp, 1150);
  EXPECT_TRUE(world().log().contains("基础属性加成----hp+50"));
}

// The first point field stays 0 here, so the health bonus must be 0 while the other four stats
// each receive one point.
TEST_F(HeroScriptTest, EveryTalentStatUsesItsOwnFormula) {
  UserData* profile = UserData::getInstance();
  profile->allHeroCurUseWeapon[1] = 2;          // addAtk 0.2
  profile->allHeroAddPoint[1] = "0:1:1:1:1:";
  HeroScript* hero = spawn(1);
  EXPECT_EQ(hero->heroAddData.hp, 0);
  EXPECT_EQ(hero->heroAddData.atk, 10);                 // 0.1 x level atk 100
  EXPECT_FLOAT_EQ(hero->heroAddData.atkSpeed, 0.1f);    // level atkSpeed 1 x 0.1
  EXPECT_FLOAT_EQ(hero->heroAddData.speed, 1.0f);       // configured speed 5 x 0.2
  EXPECT_FLOAT_EQ(hero->heroAddData.suckBlood, 0.01f);  // the row's value
  // The weapon share counts from the level attack of 100, not from the 110 that includes the
  // talent; otherwise the result would be 132.
  EXPECT_EQ(hero->getAtk(), 130);                       // trunc(0.2 x 100 + 110)
  EXPECT_EQ(hero->getSkillDamage(), 130);
  EXPECT_FLOAT_EQ(hero->getAtkSpeed(), 1.1f);
  EXPECT_FLOAT_EQ(hero->getWalkSpeed(), 6.0f);
  // The run animation scales with actual speed over configured speed, here 1.2, so that the steps
  // match the ground covered.
  EXPECT_FLOAT_EQ(hero->getRunAniSpeed(), 6.0f / 5.0f);
  // 0.05 from the hero plus 0.01 from the talent.
  EXPECT_FLOAT_EQ(hero->getSuckBlood(), 0.06f);
  EXPECT_EQ(hero->getAllMP(), 100);
  for (const char* line : {"基础属性加成----atk+10", "基础属性加成----atkSpeed+0.1", "基础属性加成----speed+1",
                           "基础属性加成----suckBlood+0.01"})
    EXPECT_TRUE(world().log().contains(line)) << line;
}

// Seven points in each field match no talent row, so the getters must fall back to the plain level
// values instead of failing on the lookup.
TEST_F(HeroScriptTest, PointsWithoutATalentRowGiveNothing) {
  UserData::getInstance()->allHeroAddPoint[1] = "7:7:7:7:7:";
  HeroScript* hero = spawn(1);
  EXPECT_EQ(hero->getAllHP(), 1000);
  EXPECT_EQ(hero->getAtk(), 100);
  EXPECT_FLOAT_EQ(hero->getWalkSpeed(), 5.0f);
}

// Covers what init leaves behind for the player's own hero: an entry in both battle lists, the
// myHeroScript reference, bound stick callbacks and the action component. Other tests depend on
// these, since walkFor calls rocker_->onMove directly.
TEST_F(HeroScriptTest, InitJoinsTheBattleAndBindsTheJoystick) {
  HeroScript* hero = spawn(2);
  ASSERT_EQ(game_->heroList.size(), 1u);
  EXPECT_EQ(game_->heroList[0].get(), &hero->gameObject());
  ASSERT_EQ(game_->heroScriptList.size(), 1u);
  EXPECT_EQ(game_->heroScriptList[0].get(), hero);
  EXPECT_EQ(game_->myHeroScript.get(), hero);
  EXPECT_TRUE(hero->isSelf);
  EXPECT_TRUE(static_cast<bool>(rocker_->onMove));
  EXPECT_TRUE(static_cast<bool>(rocker_->onMoveEnd));
  EXPECT_EQ(hero->heroActionBase.get(), actionOf(hero));
  EXPECT_EQ(hero->cur_mp, 0);
}

TEST_F(HeroScriptTest, AnotherPlayersHeroIsNeitherSelfNorBound) {
  fh::Ref<fh::GameObject> obj = world().instantiate("Prefabs/HeroTest/Hero");
  HeroScript* hero = obj->getComponent<HeroScript>();
  // Any id other than the profile's own makes this a foreign hero. It still enters heroScriptList,
  // but must not take over the stick or myHeroScript.
  hero->init(UserData::getInstance()->getUserId() + 7, 2);
  EXPECT_FALSE(hero->isSelf);
  EXPECT_EQ(game_->heroScriptList.size(), 1u);
  EXPECT_FALSE(game_->myHeroScript);
  EXPECT_FALSE(static_cast<bool>(rocker_->onMove));
}

// For hero 3 the 80 is a full bar, while hero 4 begins at 0 and has to earn its mana.
TEST_F(HeroScriptTest, TheAssassinStartsWithFullMana) {
  EXPECT_EQ(spawn(3)->cur_mp, 80);
  EXPECT_EQ(spawn(4)->cur_mp, 0);
}

// The bare object carries no action component, so the single one found afterwards must have been
// added by init, and heroActionBase must point to that same instance.
TEST_F(HeroScriptTest, InitAddsTheActionClassOfTheHeroId) {
  struct Case {
    int heroId;
    const char* className;
  };
  for (const Case& c : {Case{1, "HeroActionArcher"}, Case{2, "HeroActionWarrior"}, Case{3, "HeroActionAssassin"},
                        Case{4, "HeroActionMage"}}) {
    fh::GameObject* obj = world().create("Bare").get();
    obj->addComponent<fh::CharacterController>();
    HeroScript* hero = obj->addComponent<HeroScript>();
    hero->init(0, c.heroId);
    ASSERT_EQ(obj->getComponents<HeroActionBase>().size(), 1u) << c.heroId;
    EXPECT_EQ(obj->getComponent<HeroActionBase>()->className(), c.className);
    EXPECT_EQ(hero->heroActionBase.get(), obj->getComponent<HeroActionBase>());
  }
}

// Id 9 has neither a table row nor an action class. After the two log lines the hero is left with
// 0 maximum health, and the closing hit and steps have no expectation of their own: they pass by
// not crashing.
TEST_F(HeroScriptTest, AHeroIdWithoutRowsIsReportedAndHarmless) {
  fh::GameObject* obj = world().create("Bare").get();
  HeroScript* hero = obj->addComponent<HeroScript>();
  hero->init(0, 9);
  EXPECT_TRUE(world().log().contains("no row for hero id 9 in datas/hero"));
  EXPECT_TRUE(world().log().contains("hero id 9 has no action class"));
  EXPECT_EQ(hero->getAllHP(), 0);
  hero->hit(10);
  world().step(3);
}

// ---- damage, shield, resist

TEST_F(HeroScriptTest, TheShieldTakesHitsBeforeHealth) {
  // The rows cover damage below, above and equal to the shield, and no shield. In the second, 80
  // damage uses up the 50 shield and the remaining 30 goes to health: 1000 - 30 = 970.
  struct Case {
    int shield, damage, hpAfter, shieldAfter;
  };
  for (const Case& c : {Case{50, 30, 1000, 20}, Case{50, 80, 970, 0}, Case{50, 50, 1000, 0}, Case{0, 25, 975, 0}}) {
    // A fresh hero per row keeps the health lost in one row out of the next.
    HeroScript* hero = spawn(1);
    hero->changeHPShield(c.shield);
    hero->hit(c.damage);
    EXPECT_EQ(hero->cur_hp, c.hpAfter) << c.shield << " " << c.damage;
    EXPECT_EQ(hero->hpShield, c.shieldAfter) << c.shield << " " << c.damage;
  }
}

TEST_F(HeroScriptTest, HealthAndShieldStayWithinMaximumHealth) {
  HeroScript* hero = spawn(1);
  // Down to 700 first, so that the large heal really has to be cut at the maximum and does not
  // start there.
  hero->changeBlood(-300);
  hero->changeBlood(5000);
  EXPECT_EQ(hero->cur_hp, 1000);
  hero->changeHPShield(5000);
  // The shield's upper limit is the maximum health of 1000, and its lower limit is 0.
  EXPECT_EQ(hero->hpShield, 1000);
  hero->changeHPShield(-5000);
  EXPECT_EQ(hero->hpShield, 0);
  // Healing never touches the shield.
  hero->changeHPShield(40);
  hero->changeBlood(10);
  EXPECT_EQ(hero->hpShield, 40);
}

// The flags are set by hand, so health stays at 1000 and each check isolates the early exit of hit
// for one flag.
TEST_F(HeroScriptTest, InvulnerableOrDeadHeroesIgnoreHits) {
  HeroScript* hero = spawn(1);
  hero->isWuDi = true;
  hero->hit(100);
  EXPECT_EQ(hero->cur_hp, 1000);
  hero->isWuDi = false;
  hero->isDie = true;
  hero->hit(100);
  EXPECT_EQ(hero->cur_hp, 1000);
}

TEST_F(HeroScriptTest, ResistIgnoresHitsByItsChance) {
  HeroScript* hero = spawn(1);
  // A chance of 1 must block each of the 20 hits; repeating the hit makes a wrong comparison at
  // the edge of the random draw likely to show.
  hero->resistDamage = 1.0f;
  for (int i = 0; i < 20; ++i) hero->hit(10);
  EXPECT_EQ(hero->cur_hp, 1000);
  // Below 0.01 the chance truncates to 0, below every draw.
  hero->resistDamage = 0.009f;
  // All 20 hits of 10 land, which takes 200 off the untouched 1000.
  for (int i = 0; i < 20; ++i) hero->hit(10);
  EXPECT_EQ(hero->cur_hp, 800);
}

// The same edges as for resist: a rate of 0 and one of 0.009 must never give a critical hit, a
// rate of 1 must always give one. The loops are there because one random draw would prove little.
TEST_F(HeroScriptTest, CriticalHitsFollowTheirChance) {
  HeroScript* hero = spawn(1);
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(hero->checkIsBaoJi());
  hero->baoJiLv = 0.009f;
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(hero->checkIsBaoJi());
  hero->baoJiLv = 1.0f;
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(hero->checkIsBaoJi());
}

// ---- life steal and kills

TEST_F(HeroScriptTest, LifeStealTruncatesTheHeal) {
  // At a rate of 0.05, 19 damage would heal 0.95, which truncates to 0; 20 damage is the first to
  // give a whole point.
  struct Case {
    int damage, heal;
  };
  for (const Case& c : {Case{19, 0}, Case{20, 1}, Case{100, 5}, Case{0, 0}}) {
    HeroScript* hero = spawn(1);  // life steal 0.05
    // Makes room for the heal, which would vanish in the cap at full health.
    hero->changeBlood(-500);
    hero->damageEnemy(c.damage);
    EXPECT_EQ(hero->cur_hp, 500 + c.heal) << c.damage;
  }
}

TEST_F(HeroScriptTest, KillsCountAndHealByTheKillBuff) {
  HeroScript* hero = spawn(1);
  // The kill counter lives in the profile and not in the hero, so the test compares with its
  // earlier value.
  const int before = UserData::getInstance()->getKillEnemy();
  hero->changeBlood(-500);
  hero->killEnemy();
  // Without the buff a kill counts but heals nothing.
  EXPECT_EQ(hero->cur_hp, 500);
  hero->killEnemyAddHP = 0.02f;
  hero->killEnemy();
  // The buff value is a share of maximum health: 0.02 x 1000 = 20.
  EXPECT_EQ(hero->cur_hp, 520);
  EXPECT_EQ(UserData::getInstance()->getKillEnemy(), before + 2);
}

// ---- buffs

GameBuffData buff(BuffType type, float value) {
  // Only type and value are filled in. The caller keeps the result in a variable because the hero
  // stores the address it is given, so the data has to stay alive as long as the buff list is
  // used.
  GameBuffData d;
  d.type = static_cast<int>(type);
  d.value = value;
  return d;
}

// Each row gets its own hero, and its check sees the effect of that one buff on known base values.
TEST_F(HeroScriptTest, EachBuffTypeHasItsEffect) {
  struct Case {
    const char* name;
    BuffType type;
    float value;
    std::function<void(HeroScript&)> check;
  };
  // The values do not all mean the same. AddAtk is a share (0.08 x 100 = 8), AddSpeed adds plain
  // units (5 + 0.5, not 5 x 1.5), AddSuckBlood adds to the rate (0.05 + 0.03), and
  // AddResumeMPSpeed multiplies the gain by 1.2.
  const std::vector<Case> cases = {
      {"AddHP", BuffType::AddHP, 0.2f, [](HeroScript& h) { EXPECT_EQ(h.cur_hp, 700); }},
      {"AddFullHP", BuffType::AddFullHP, 0.2f,
       [](HeroScript& h) {
         // The maximum grows by 0.2 x 1000, and the current health rises by the same 200, from 500
         // to 700.
         EXPECT_EQ(h.getAllHP(), 1200);
         EXPECT_EQ(h.cur_hp, 700);
       }},
      {"AddAtk", BuffType::AddAtk, 0.08f, [](HeroScript& h) { EXPECT_EQ(h.getAtk(), 108); }},
      {"AddHPShield", BuffType::AddHPShield, 0.15f, [](HeroScript& h) { EXPECT_EQ(h.hpShield, 150); }},
      {"KillEnemyAddHP", BuffType::KillEnemyAddHP, 0.02f, [](HeroScript& h) { EXPECT_FLOAT_EQ(h.killEnemyAddHP, 0.02f); }},
      {"ResistDamage", BuffType::ResistDamage, 0.05f, [](HeroScript& h) { EXPECT_FLOAT_EQ(h.resistDamage, 0.05f); }},
      {"AddBaoJiLv", BuffType::AddBaoJiLv, 0.05f, [](HeroScript& h) { EXPECT_FLOAT_EQ(h.baoJiLv, 0.05f); }},
      {"AddSuckBlood", BuffType::AddSuckBlood, 0.03f, [](HeroScript& h) { EXPECT_FLOAT_EQ(h.getSuckBlood(), 0.08f); }},
      {"AddAtkSpeed", BuffType::AddAtkSpeed, 0.08f, [](HeroScript& h) { EXPECT_FLOAT_EQ(h.getAtkSpeed(), 1.08f); }},
      {"AddSpeed", BuffType::AddSpeed, 0.5f, [](HeroScript& h) { EXPECT_FLOAT_EQ(h.getWalkSpeed(), 5.5f); }},
      {"AddResumeMPSpeed", BuffType::AddResumeMPSpeed, 0.2f,
       [](HeroScript& h) { EXPECT_FLOAT_EQ(h.getFrameAddMP(), 0.5f * 1.2f); }},
      {"AddGameResultGold", BuffType::AddGameResultGold, 0.1f, [](HeroScript& h) { EXPECT_FLOAT_EQ(h.addGameResultGold, 0.1f); }},
      {"AddGameResultExp", BuffType::AddGameResultExp, 0.1f, [](HeroScript& h) { EXPECT_FLOAT_EQ(h.addGameResultExp, 0.1f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeroScript* hero = spawn(1);
    // From 500 health, both AddHP and AddFullHP have room to show their gain of 200.
    hero->changeBlood(-500);
    const GameBuffData data = buff(c.type, c.value);
    hero->addBuff(&data);
    ASSERT_EQ(hero->buffList.size(), 1u);
    // Compares addresses: the list refers to the caller's data and holds no copy.
    EXPECT_EQ(hero->buffList[0], &data);
    c.check(*hero);
  }
}

// Repeated mana buffs compound: 1.5 x 1.5 = 2.25, where adding the shares would give 2. The gain
// therefore becomes 1.125.
TEST_F(HeroScriptTest, TwoManaBuffsOfHalfMultiplyTheGainByTwoAndAQuarter) {
  HeroScript* hero = spawn(1);
  const GameBuffData data = buff(BuffType::AddResumeMPSpeed, 0.5f);
  hero->addBuff(&data);
  hero->addBuff(&data);
  EXPECT_FLOAT_EQ(hero->getFrameAddMP(), 0.5f * 2.25f);
}

TEST_F(HeroScriptTest, AnUnknownBuffIsKeptAndChangesNothing) {
  HeroScript* hero = spawn(1);
  // 14 lies past the thirteen handled types. The buff still goes into the list, while the stats
  // read below keep their base values.
  const GameBuffData data = buff(static_cast<BuffType>(14), 0.5f);
  hero->addBuff(&data);
  EXPECT_EQ(hero->buffList.size(), 1u);
  EXPECT_EQ(hero->getAllHP(), 1000);
  EXPECT_EQ(hero->getAtk(), 100);
  EXPECT_FLOAT_EQ(hero->getFrameAddMP(), 0.5f);
  EXPECT_EQ(hero->hpShield, 0);
}

// ---- walking

float walkFor(fh::test::TestWorld& world, RockerScript& rocker, float angle, int frames) {
  // Feeds the stick once before each step, as a held joystick would, so frames also equals the
  // number of move callbacks. Angles are in degrees: 0 walks towards +z, 90 towards +x and 180
  // towards -z. The player's own hero must have been initialised first, or onMove is unbound.
  for (int i = 0; i < frames; ++i) {
    rocker.onMove(angle);
    world.step();
  }
  return 0;
}

TEST_F(HeroScriptTest, TheHeroWalksByTheStickBeforeTheBattleStartsAndNothingElseHappens) {
  HeroScript* hero = spawn(1);
  HeroTestAction* action = actionOf(hero);
  fh::GameObject* enemy = addEnemy({3, 0, 0});  // within reach all along
  const fh::Vec3 start = hero->transform().position();
  walkFor(world(), *rocker_, 90, 30);
  const fh::Vec3 end = hero->transform().position();
  // Half a second at 5 units/s towards +x (the first frames still face +z while turning).
  EXPECT_GT(end.x - start.x, 2.0f);
  // 30 steps at 5 units/s give 2.5 at most; the extra 0.1 is tolerance, and the lower bound of 2.0
  // leaves room for the turn.
  EXPECT_LT(end.x - start.x, 2.6f);
  EXPECT_LT(std::fabs(end.z - start.z), 0.6f);
  EXPECT_FLOAT_EQ(end.y, start.y);  // no fall before the start
  EXPECT_NEAR(hero->transform().eulerAngles().y, 90, 0.5f);
  // One run call per stick callback, so the walk did go through the action class.
  EXPECT_EQ(action->runCount, 30);
  EXPECT_EQ(action->attackCount, 0);
  EXPECT_EQ(action->updateCount, 0);  // no per-frame work, no mana
  EXPECT_EQ(hero->cur_mp, 0);
  EXPECT_TRUE(enemy->activeSelf());
}

TEST_F(HeroScriptTest, AnIdleHeroAttacksWhatComesIntoRangeOnceTheBattleRuns) {
  addFloor();
  HeroScript* hero = spawn(1);
  HeroTestAction* action = actionOf(hero);
  addEnemy({0, 0, 5});
  // With the enemy already in range, these steps show that isStart, not distance, is what holds
  // the attack back.
  world().step(5);
  EXPECT_EQ(action->attackCount, 0);
  game_->isStart = true;
  world().step();
  EXPECT_EQ(action->attackCount, 1);
  EXPECT_EQ(hero->heroAction, HeroAction::Attack);
  EXPECT_GT(action->updateCount, 0);
}

// Moving takes precedence over attacking: the enemy is in reach during the whole walk, yet the
// attack waits for the release.
TEST_F(HeroScriptTest, ARunningHeroAttacksOnlyWhenTheStickIsReleased) {
  addFloor();
  HeroScript* hero = spawn(1);
  HeroTestAction* action = actionOf(hero);
  game_->isStart = true;
  addEnemy({0, 0, 6});
  // Walks away from the enemy, but ten steps cover at most about 0.83 units, so the distance stays
  // under 7.
  walkFor(world(), *rocker_, 180, 10);
  EXPECT_EQ(action->attackCount, 0);
  rocker_->onMoveEnd();
  // No step in between: the release itself starts the attack.
  EXPECT_EQ(action->attackCount, 1);
}

TEST_F(HeroScriptTest, ReleasingWithFullManaFiresTheSkillOnlyWithATarget) {
  addFloor();
  HeroScript* hero = spawn(1);
  HeroTestAction* action = actionOf(hero);
  game_->isStart = true;
  // 100 is this hero's full bar, the condition for the skill.
  hero->cur_mp = 100;
  hero->onRockerMoveEnd();
  EXPECT_EQ(action->skillCount, 0);  // nothing in reach
  addEnemy({0, 0, 4});
  hero->onRockerMoveEnd();
  EXPECT_EQ(action->skillCount, 1);
  // Firing spends the whole bar.
  EXPECT_EQ(hero->cur_mp, 0);
  // The assassin never fires a skill.
  HeroScript* assassin = spawn(3);
  // This hero spawns with full mana and the enemy is still there, so neither can be the reason
  // that no skill comes.
  assassin->onRockerMoveEnd();
  EXPECT_EQ(actionOf(assassin)->skillCount, 0);
}

// Before the start nothing but walking happens: letting go of the stick, or an attack's end
// event, only stops the hero, even with an enemy in reach and full mana.
TEST_F(HeroScriptTest, BeforeTheStartAReleaseOnlyStopsTheHero) {
  // Enemy in reach and full mana would be enough for both an attack and a skill, which leaves the
  // missing start as the only thing that prevents them.
  HeroScript* hero = spawn(1);
  HeroTestAction* action = actionOf(hero);
  addEnemy({0, 0, 3});
  hero->cur_mp = 100;
  walkFor(world(), *rocker_, 0, 5);
  rocker_->onMoveEnd();
  EXPECT_EQ(action->attackCount, 0);
  EXPECT_EQ(action->skillCount, 0);
  EXPECT_EQ(hero->heroAction, HeroAction::Idle);
  // The end events are called by hand, as the clips would send them. In a running battle such an
  // event may lead straight into the next attack, so they need the same guard as the release.
  action->onAtkEnd();
  action->onSkillEnd();
  world().step(3);
  EXPECT_EQ(action->attackCount, 0);
  EXPECT_EQ(action->skillCount, 0);
  // Counter-check with the same hero, enemy and mana: only the flag changes, and the skill fires.
  game_->isStart = true;
  rocker_->onMoveEnd();
  EXPECT_EQ(action->skillCount, 1) << "once the battle runs the release fires as usual";
}

// The result is up: the hero stops where it is, takes no more hits and counts no more kills.
TEST_F(HeroScriptTest, AfterTheResultTheHeroStopsActingAndNothingIsRecorded) {
  addFloor();
  HeroScript* hero = spawn(1);
  HeroTestAction* action = actionOf(hero);
  game_->isStart = true;
  addEnemy({0, 0, 4});
  // One step is enough for the idle hero to begin the attack that the result then interrupts.
  world().step();
  ASSERT_EQ(hero->heroAction, HeroAction::Attack);
  const int attacks = action->attackCount;
  const int kills = UserData::getInstance()->getKillEnemy();
  game_->gameResult();
  EXPECT_EQ(hero->heroAction, HeroAction::Idle) << "the attack under way is dropped";
  // An end event arriving after the result must not chain another attack, nor may the 30 idle
  // steps that follow.
  action->onAtkEnd();
  world().step(30);
  EXPECT_EQ(action->attackCount, attacks);
  hero->hit(300);
  EXPECT_EQ(hero->cur_hp, hero->getAllHP());
  hero->killEnemy();
  EXPECT_EQ(UserData::getInstance()->getKillEnemy(), kills);
  walkFor(world(), *rocker_, 0, 5);
  // The hero had not run before the result either, so a total of 0 shows that the stick is
  // ignored.
  EXPECT_EQ(action->runCount, 0);
}

// Walks the same 60 frames twice, at normal and at slowed speed, and compares the distances. Both
// runs go straight along +z, so no turning blurs the ratio.
TEST_F(HeroScriptTest, ASlowingZoneHalvesSpeedAndRunAnimation) {
  HeroScript* hero = spawn(1);
  const float z0 = hero->transform().position().z;
  walkFor(world(), *rocker_, 0, 60);
  const float normal = hero->transform().position().z - z0;
  fh::Animator* animator = hero->gameObject().getComponent<fh::Animator>();
  EXPECT_FLOAT_EQ(animator->getSpeed(), 1.0f);

  hero->setIsJianSu(true);
  EXPECT_FLOAT_EQ(hero->getWalkSpeed(), 2.5f);
  // 2.5 over the configured 5, so the legs slow down together with the movement.
  EXPECT_FLOAT_EQ(hero->getRunAniSpeed(), 0.5f);
  const float z1 = hero->transform().position().z;
  walkFor(world(), *rocker_, 0, 60);
  EXPECT_NEAR(hero->transform().position().z - z1, normal * 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(animator->getSpeed(), 0.5f);
  // Leaving the zone must bring back the exact speed; halving is not allowed to accumulate.
  hero->setIsJianSu(false);
  EXPECT_FLOAT_EQ(hero->getWalkSpeed(), 5.0f);
}

TEST_F(HeroScriptTest, TheStickIsIgnoredWhileDeadOrInABlockingSkill) {
  HeroScript* hero = spawn(1);
  const fh::Vec3 start = hero->transform().position();
  // The two blocks are tested one after the other, and isSkilling is cleared before isDie is set,
  // so each has to stop the stick alone.
  actionOf(hero)->isSkilling = true;
  walkFor(world(), *rocker_, 0, 10);
  actionOf(hero)->isSkilling = false;
  hero->isDie = true;
  walkFor(world(), *rocker_, 0, 10);
  EXPECT_FLOAT_EQ(hero->transform().position().z, start.z);
  EXPECT_EQ(actionOf(hero)->runCount, 0);
}

TEST_F(HeroScriptTest, ANotGroundedHeroFallsOnceTheBattleRuns) {
  addFloor();
  HeroScript* hero = spawn(1);
  // Gravity belongs to the running battle: the hero hangs at 3 until isStart is set, then has five
  // steps to come down to the floor.
  hero->transform().setPosition({0, 3, 0});
  world().step(5);
  EXPECT_FLOAT_EQ(hero->transform().position().y, 3.0f);
  game_->isStart = true;
  world().step(5);
  EXPECT_LT(hero->transform().position().y, 0.1f);
  EXPECT_GT(hero->transform().position().y, -0.1f);
}

// Guards the out-of-world check from the other side: a great height alone must not count as having
// left the world. The hero has 20 steps to drop 150 units.
TEST_F(HeroScriptTest, AHeroHighAboveTheFloorFallsBackInsteadOfDying) {
  addFloor();
  HeroScript* hero = spawn(1);
  hero->transform().setPosition({0, 150, 0});
  game_->isStart = true;
  world().step(20);
  EXPECT_FALSE(hero->isDie);
  EXPECT_LT(hero->transform().position().y, 0.1f);
}

TEST_F(HeroScriptTest, AHeroFallingOutOfTheWorldDiesInsteadOfFallingForEver) {
  HeroScript* hero = spawn(1);  // no floor at all
  // The shield is there to show that leaving the world kills regardless of it: health must reach 0
  // although 50 shield was available.
  hero->changeHPShield(50);
  game_->isStart = true;
  world().step(5);
  // Five steps must not be enough and fifteen must be, which brackets the depth at which the hero
  // dies.
  EXPECT_FALSE(hero->isDie) << "still above the floor of the world";
  world().step(10);
  EXPECT_TRUE(hero->isDie);
  EXPECT_EQ(hero->cur_hp, 0);
  EXPECT_EQ(hero->heroAction, HeroAction::Die);
  EXPECT_TRUE(world().log().contains("left the world"));
}

// ---- teleport

fh::GameObject* addTeleport(fh::test::TestWorld& world, const std::string& tag) {
  // Builds a box across the hero's path. It is 0.5 thick and centred at z 2, so its near face is
  // at z 1.75; the 40 frames used by the callers would carry the hero about 3.3 units and are sure
  // to reach it. The tag is the only difference between a teleport and a wall.
  fh::GameObject* tp = world.create("TP").get();
  tp->setTag(tag);
  tp->transform().setPosition({0, 0, 2});
  auto* box = tp->addComponent<fh::BoxCollider>();
  box->size = {3, 3, 0.5f};
  box->center = {0, 1.5f, 0};
  return tp;
}

TEST_F(HeroScriptTest, RunningIntoTheTeleportSwitchesItOff) {
  spawn(1);
  fh::GameObject* tp = addTeleport(world(), "TP");
  walkFor(world(), *rocker_, 0, 40);
  // Disabling the collider keeps the same teleport from being triggered again on the next contact.
  EXPECT_FALSE(tp->getComponent<fh::BoxCollider>()->enabled());
}

TEST_F(HeroScriptTest, OnlyObjectsTaggedTPTeleport) {
  HeroScript* hero = spawn(1);
  fh::GameObject* wall = addTeleport(world(), "Wall");
  walkFor(world(), *rocker_, 0, 40);
  EXPECT_TRUE(wall->getComponent<fh::BoxCollider>()->enabled());
  EXPECT_LT(hero->transform().position().z, 2.0f);  // it blocks like any wall
  EXPECT_FALSE(hero->isTouchTP);
}

// In Double mode the contact is only noted in isTouchTP. The collider stays on, in contrast to the
// single-player case above.
TEST_F(HeroScriptTest, TwoPlayersAskOnceAndKeepTheTeleport) {
  game_->gameMode = GameMode::Double;
  HeroScript* hero = spawn(1);
  fh::GameObject* tp = addTeleport(world(), "TP");
  walkFor(world(), *rocker_, 0, 40);
  EXPECT_TRUE(hero->isTouchTP);
  EXPECT_TRUE(tp->getComponent<fh::BoxCollider>()->enabled());
}

// ---- death and revival

TEST_F(HeroScriptTest, DeathPlaysTheDeathClipWhoseEndEndsTheBattle) {
  HeroScript* hero = spawn(1);
  HeroTestAction* action = actionOf(hero);
  // Far more than the health, so the check below also shows that health stops at 0 and does not go
  // negative.
  hero->hit(5000);
  EXPECT_TRUE(hero->isDie);
  EXPECT_EQ(hero->cur_hp, 0);
  EXPECT_EQ(hero->heroAction, HeroAction::Die);
  EXPECT_FALSE(hero->character->enabled());
  EXPECT_EQ(action->dieCount, 1);
  // Further damage to a dead hero must not start the death a second time, or its end event would
  // be sent again.
  hero->hit(10);
  hero->changeBlood(-10);
  EXPECT_EQ(action->dieCount, 1);

  // The end event has to come between 0.9 and 1.2 seconds. The last second makes sure that it is
  // sent once and the clip does not repeat.
  world().runFor(0.9f);
  EXPECT_EQ(dieProbe_->count, 0);
  world().runFor(0.3f);
  EXPECT_EQ(dieProbe_->count, 1);
  world().runFor(1.0f);
  EXPECT_EQ(dieProbe_->count, 1);
}

TEST_F(HeroScriptTest, ReviveRestoresHealthAndKeepsManaShieldAndBuffs) {
  HeroScript* hero = spawn(1);
  const GameBuffData data = buff(BuffType::AddBaoJiLv, 0.1f);
  hero->addBuff(&data);
  hero->cur_mp = 40;
  hero->changeHPShield(30);
  // 5000 damage goes through the 30 shield and the full health, so the revival starts from 0 in
  // both.
  hero->hit(5000);
  ASSERT_TRUE(hero->isDie);
  hero->relive();
  EXPECT_FALSE(hero->isDie);
  EXPECT_EQ(hero->cur_hp, 1000);
  // Death switched the controller off; without turning it on again the revived hero could not
  // move.
  EXPECT_TRUE(hero->character->enabled());
  EXPECT_EQ(actionOf(hero)->reliveCount, 1);
  EXPECT_EQ(hero->heroAction, HeroAction::Idle);
  EXPECT_EQ(hero->cur_mp, 40);
  EXPECT_EQ(hero->hpShield, 0);  // the killing blow took it
  EXPECT_EQ(hero->buffList.size(), 1u);
}

// ---- health bar anchor

class HeroBarTest : public HeroWorld {
protected:
  // The base world comes first, since the camera and Global are created in it. Global is wired by
  // hand, through camera_world and the static instance, because the hero looks up the world camera
  // there to place its bar.
  void SetUp() override {
    HeroWorld::SetUp();
    fh::Screen::setSize(720, 1560);
    fh::GameObject* cam = world().create("camera_world").get();
    cam->transform().setPosition({0, 18, -15});
    cam->transform().setEulerAngles({45, 0, 0});
    camera_ = cam->addComponent<fh::Camera>();
    fh::GameObject* root = world().create("Global").get();
    root->setActive(false);
    Global* global = root->addComponent<Global>();
    global->camera_world = camera_->ref<fh::Camera>();
    Global::s_instance = global->ref<Global>();
    addFloor();
  }
  // Turns a world point into the bar's local position, whose origin is the middle of the screen.
  // 360 and 780 are half of the 720 x 1560 set in SetUp and have to change with it: a point seen
  // at (360, 780) gives (0, dy).
  fh::Vec3 expectedBar(fh::Vec3 world, float dy) {
    fh::Vec3 s = camera_->worldToScreenPoint(world);
    return {s.x - 360.0f, s.y - 780.0f + dy, 0};
  }
  fh::Camera* camera_ = nullptr;
};

TEST_F(HeroBarTest, TheBarFollowsTheBloodAnchor) {
  HeroScript* hero = spawn(1);
  fh::GameObject* bar = world().create("bar").get();
  hero->blood_trans = bar->ref();
  game_->isStart = true;
  hero->transform().setPosition({2, 0, 3});
  world().step(3);  // settled on the floor
  // Computed after the steps, because the anchor has moved with the hero as it settled.
  const fh::Vec3 want = expectedBar(hero->gameObject().findChild("blood")->transform().position(), 0);
  EXPECT_NEAR(bar->transform().localPosition().x, want.x, 0.5f);
  EXPECT_NEAR(bar->transform().localPosition().y, want.y, 0.5f);
}

TEST_F(HeroBarTest, AHeroWithoutBloodChildKeepsWorkingWithTheBarAboveItsFeet) {
  HeroScript* hero = spawn(1, "Prefabs/HeroTest/HeroNoBlood");
  EXPECT_FALSE(hero->blood_point);
  fh::GameObject* bar = world().create("bar").get();
  hero->blood_trans = bar->ref();
  game_->isStart = true;
  addEnemy({0, 0, 4});
  world().step(3);
  // Without an anchor the bar hangs from the hero's own position, raised by 100 on the screen and
  // not in the world.
  const fh::Vec3 want = expectedBar(hero->transform().position(), 100);
  EXPECT_NEAR(bar->transform().localPosition().x, want.x, 0.5f);
  EXPECT_NEAR(bar->transform().localPosition().y, want.y, 0.5f);
  // Everything else goes on: mana work and the automatic attack.
  EXPECT_EQ(actionOf(hero)->updateCount, 3);
  // One attack in three frames: the hero is still busy with the first one.
  EXPECT_EQ(actionOf(hero)->attackCount, 1);
  // Said once, not every frame (the toast has no high canvas here, so each try is logged too).
  EXPECT_EQ(world().log().count("blood_point为空"), 1u);
  EXPECT_EQ(world().log().count("ToastScript.show"), 1u);
}

// ---- the shipped templates, tables and content

class HeroTemplateTest : public HeroWorld {
protected:
  // Calls setUpWorld directly with false, where the other fixtures go through HeroWorld::SetUp;
  // the tests below load their heroes from Prefabs/Hero.
  void SetUp() override { setUpWorld(false); }
};

// One row per hero of what its animator has to offer. attackStates is a subset of states and gets
// the stricter event checks; hasSkillClip is false for the assassin alone, which has no skill
// state.
struct HeroCase {
  int heroId;
  const char* actionClass;
  std::vector<std::string> states;       // animator states the action class plays
  std::vector<std::string> attackStates;
  bool hasSkillClip;
};

const std::vector<HeroCase>& heroCases() {
  static const std::vector<HeroCase> cases = {
      {1, "HeroActionArcher", {"idle1", "idle2", "run", "attack1", "attack2", "skill", "die"}, {"attack1", "attack2"}, true},
      {2, "HeroActionWarrior", {"idle", "run", "attack1", "skill", "die"}, {"attack1"}, true},
      {3, "HeroActionAssassin", {"idle", "run", "attack1", "die"}, {"attack1"}, false},
      {4, "HeroActionMage", {"idle", "run", "attack1", "skill", "die"}, {"attack1"}, true},
  };
  return cases;
}

// Collects the ids in table order. The template test takes back() as the last weapon, so each hero
// needs at least one row.
std::vector<int> weaponIdsOf(int heroId) {
  std::vector<int> ids;
  for (const WeaponData& w : WeaponEntity::getInstance()->dataList)
    if (w.hero == heroId) ids.push_back(w.id);
  return ids;
}

TEST_F(HeroTemplateTest, EveryHeroTemplateHasWhatTheBattleUses) {
  for (const HeroCase& c : heroCases()) {
    SCOPED_TRACE("hero " + std::to_string(c.heroId));
    fh::Ref<fh::GameObject> obj = world().instantiate("Prefabs/Hero/Hero" + std::to_string(c.heroId));
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->tag(), "Hero");
    for (const char* child : {"blood", "skin", "hitPoint"}) EXPECT_NE(obj->findChild(child), nullptr) << child;
    ASSERT_NE(obj->findChild("skin")->getComponent<fh::MeshRenderer>(), nullptr);
    EXPECT_NE(obj->getComponent<fh::CharacterController>(), nullptr);
    EXPECT_NE(obj->getComponent<fh::Animator>(), nullptr);
    // The template brings its own action component. init must reuse it, which is why the count is
    // checked again after init.
    ASSERT_EQ(obj->getComponents<HeroActionBase>().size(), 1u);
    EXPECT_EQ(obj->getComponent<HeroActionBase>()->className(), c.actionClass);
    HeroScript* hero = obj->getComponent<HeroScript>();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->heroActionBase.get(), obj->getComponent<HeroActionBase>());

    BindObj* bind = obj->getComponent<BindObj>();
    ASSERT_NE(bind, nullptr);
    ASSERT_FALSE(bind->weaponPointList.empty());
    for (const auto& point : bind->weaponPointList) {
      ASSERT_TRUE(point);
      for (int id : weaponIdsOf(c.heroId)) {
        // Weapons are found by name under each bind point, so a new table row needs a matching
        // Weapons_ child with an effect in each of them.
        fh::GameObject* weapon = point->findChild("Weapons_" + std::to_string(id));
        ASSERT_NE(weapon, nullptr) << id;
        fh::GameObject* effect = weapon->findChild("effect");
        ASSERT_NE(effect, nullptr) << id;
        EXPECT_NE(effect->getComponent<fh::ParticleSystem>(), nullptr) << id;
      }
    }
    // Set up with the hero's last skin and weapon of the tables: the body wears the skin, only
    // that weapon shows and glows.
    std::vector<int> weapons = weaponIdsOf(c.heroId);
    // The loop keeps overwriting, so the last matching row wins.
    int lastSkin = 0;
    for (const SkinData& s : SkinEntity::getInstance()->dataList)
      if (s.hero == c.heroId) lastSkin = s.id;
    UserData::getInstance()->allHeroCurUseSkin[c.heroId] = lastSkin;
    UserData::getInstance()->allHeroCurUseWeapon[c.heroId] = weapons.back();
    hero->init(UserData::getInstance()->getUserId(), c.heroId);
    EXPECT_EQ(obj->getComponents<HeroActionBase>().size(), 1u);
    world().step();
    EXPECT_EQ(hero->weaponId, weapons.back());
    EXPECT_EQ(obj->findChild("skin")->getComponent<fh::MeshRenderer>()->material,
              "Materials/" + SkinEntity::getInstance()->getDataById(lastSkin)->material);
    for (const auto& point : bind->weaponPointList) {
      for (int id : weapons) {
        fh::GameObject* weapon = point->findChild("Weapons_" + std::to_string(id));
        const bool shown = id == weapons.back();
        // Unused weapons are hidden by a scale of 0 and stay findable as children.
        EXPECT_FLOAT_EQ(weapon->transform().localScale().x, shown ? 1.0f : 0.0f) << id;
        EXPECT_EQ(weapon->findChild("effect")->getComponent<fh::ParticleSystem>()->isPlaying(), shown) << id;
      }
    }
    // Removes the hero before the next one is set up; the step lets the destruction take effect.
    fh::GameObject::destroy(obj.get());
    world().step();
  }
  // Looked at once after the loop, so it covers the loading of all four heroes.
  EXPECT_FALSE(world().log().contains("missing resource"));
  EXPECT_FALSE(world().log().contains("placeholder"));
}

TEST_F(HeroTemplateTest, TheRealWarriorWalksBeforeTheStartWithoutManaOrFalling) {
  fh::Ref<fh::GameObject> obj = world().instantiate("Prefabs/Hero/Hero2");
  HeroScript* hero = obj->getComponent<HeroScript>();
  hero->init(UserData::getInstance()->getUserId(), 2);
  world().step();
  addEnemy({2, 0, 1});
  const fh::Vec3 start = obj->transform().position();
  walkFor(world(), *rocker_, 90, 30);
  const fh::Vec3 end = obj->transform().position();
  // 30 frames are half a second. The lower margin of 0.5 allows for the turn from +z to +x, the
  // upper one of 0.1 for rounding.
  const float expected = hero->getWalkSpeed() * 0.5f;
  EXPECT_GT(end.x - start.x, expected - 0.5f);
  EXPECT_LT(end.x - start.x, expected + 0.1f);
  EXPECT_FLOAT_EQ(end.y, start.y);
  EXPECT_EQ(hero->cur_mp, 0);  // running earns mana only once the battle runs
  EXPECT_EQ(hero->cur_hp, hero->getAllHP());
}

// Ties the clips to the code that listens to them: a missing or misplaced end event would leave a
// hero stuck in its attack, skill or death.
TEST_F(HeroTemplateTest, AnimatorStatesCarryTheirClipsAndEvents) {
  for (const HeroCase& c : heroCases()) {
    const std::string path = "Anims/Hero/Hero" + std::to_string(c.heroId);
    SCOPED_TRACE(path);
    auto controller = fh::AnimatorController::load(path);
    ASSERT_TRUE(controller);
    for (const std::string& state : c.states) {
      const auto* s = controller->find(state);
      ASSERT_NE(s, nullptr) << state;
      ASSERT_TRUE(s->clip) << state;
    }
    // Returns a copy of the list, so callers keep it in a variable before taking begin and end
    // from it.
    auto events = [&](const std::string& state) { return controller->find(state)->clip->events; };
    auto clipOf = [&](const std::string& state) { return controller->find(state)->clip; };
    // The last event must be the given handler and sit exactly at the clip's length, so nothing is
    // cut off. A failed ASSERT here leaves only the lambda, and the test goes on with the next
    // check.
    auto endsWith = [&](const std::string& state, const std::string& handler) {
      const auto e = events(state);
      ASSERT_FALSE(e.empty()) << state;
      EXPECT_EQ(e.back().handler, handler) << state;
      EXPECT_FLOAT_EQ(e.back().time, clipOf(state)->length) << state;
    };
    for (const std::string& attack : c.attackStates) {
      endsWith(attack, "onAtkEnd");
      const auto e = events(attack);
      EXPECT_EQ(std::count_if(e.begin(), e.end(), [](const fh::AnimationEvent& x) { return x.handler == "onAtk"; }), 1)
          << attack;
      // What the action classes read back from the clip's name.
      EXPECT_EQ(clipOf(attack)->name, c.heroId == 2 || c.heroId == 3 ? "attack" : attack);
    }
    endsWith("die", "onDieEnd");
    // A looping death would send onDieEnd again with each round.
    EXPECT_FALSE(clipOf("die")->loop);
    EXPECT_TRUE(clipOf("run")->loop);
    EXPECT_EQ(clipOf("run")->name, "run");
    const auto run = events("run");
    EXPECT_TRUE(std::any_of(run.begin(), run.end(), [](const fh::AnimationEvent& x) { return x.handler == "onFootStep"; }));
    // The assassin is done here; the rest concerns the skill clip.
    if (!c.hasSkillClip) continue;
    endsWith("skill", "onSkillEnd");
    EXPECT_EQ(clipOf("skill")->name, "skill");
    // The integer arguments of the onSkill events in clip order, with -1 standing for an event
    // without one.
    std::vector<int> ints;
    for (const auto& e : events("skill"))
      if (e.handler == "onSkill") ints.push_back(e.hasInt ? e.intValue : -1);
    if (c.heroId == 1) {  // the archer's volleys
      EXPECT_EQ(ints, (std::vector<int>{1, 2, 3}));
    }
    if (c.heroId == 2) {  // the warrior's factors
      ASSERT_FALSE(ints.empty());
      for (int f : ints) EXPECT_GE(f, 1);
    }
    if (c.heroId == 4) {  // one strike, no argument
      EXPECT_EQ(ints, (std::vector<int>{-1}));
    }
  }
  EXPECT_FALSE(world().log().contains("error"));
}

TEST_F(HeroTemplateTest, EverySkinHasItsMaterialAndTheAssassinsASeeThroughOne) {
  // Several skins may share a material, so the set counts different names.
  std::set<std::string> checked;
  for (const SkinData& s : SkinEntity::getInstance()->dataList) {
    auto material = fh::Material::load("Materials/" + s.material);
    ASSERT_TRUE(material) << s.material;
    // A non-null result is not enough, since the placeholder is a material too and has to be ruled
    // out.
    EXPECT_NE(material, fh::Material::placeholderMaterial()) << s.material;
    EXPECT_FLOAT_EQ(material->alpha, 1.0f) << s.material;
    if (s.hero == static_cast<int>(HeroType::Assassin)) {
      // The assassin needs a second material with the _Alpha suffix, clearly more transparent than
      // the normal one, for each of its skins.
      auto alpha = fh::Material::load("Materials/" + s.material + "_Alpha");
      ASSERT_TRUE(alpha) << s.material;
      EXPECT_LT(alpha->alpha, 0.5f) << s.material;
    }
    checked.insert(s.material);
  }
  // Sixteen different materials across the skin table; adding a skin with a new one means raising
  // this number.
  EXPECT_EQ(checked.size(), 16u);
  EXPECT_FALSE(world().log().contains("missing resource"));
}

}  // namespace
