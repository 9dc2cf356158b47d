// Traps and pickups on their real templates: spikes, powder keg, slowing zone, health pack and the
// pressure plate that turns a road.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/prefab.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/data/HeroConfigEntity.h"
#include "game/data/HeroLevelEntity.h"
#include "game/data/MapLevelEntity.h"
#include "game/enemies/BloodBag.h"
#include "game/enemies/Bomb.h"
#include "game/enemies/DiCi.h"
#include "game/enemies/JianSu.h"
#include "game/enemies/MiniMapScript.h"
#include "game/enemies/MoveRoad3.h"
#include "support/harness.h"

namespace {

GameScript* makeBattle(fh::test::TestWorld& w) {
  auto world = w.create("GameWorld");
  auto* game = world->addComponent<GameScript>();
  GameScript::s_instance = game->ref<GameScript>();
  return game;
}

// A hero standing on the floor (a character rests 0.02 above it) that never runs its own frame:
// only its intake and flags are used.
HeroScript* makeTrapHero(fh::test::TestWorld& w, const char* name, fh::Vec3 pos, HeroLevelData* level) {
  auto obj = w.create(name);
  obj->setTag("Hero");
  obj->transform().setPosition(pos);
  obj->addComponent<fh::CharacterController>();
  auto* hero = obj->addComponent<HeroScript>();
  hero->setEnabled(false);
  hero->heroLevelData = level;
  // Has to follow the row assignment, since the maximum health comes from the level row.
  hero->cur_hp = hero->getAllHP();
  // Without a published battle the hero still works but is in no list, so a trap that goes through
  // the list would miss it.
  if (GameScript* game = GameScript::s_instance.get()) game->heroList.push_back(obj);
  return hero;
}

// The character controller is the only collider makeTrapHero adds, so it is what this lookup finds
// and what the handlers receive as the contact.
fh::Collider& colliderOf(HeroScript* hero) { return *hero->gameObject().getComponent<fh::Collider>(); }

// Whether the hero's intake takes damage off its health yet.
bool trapHeroIntakeWorks(HeroScript* hero) {
  const int before = hero->cur_hp;
  // With less than 2 health the probing hit would leave nothing, so such a hero is reported as not
  // working instead of being killed.
  if (before < 2) return false;
  hero->hit(1);
  const bool works = hero->cur_hp == before - 1;
  // Only the health is put back, which lets a test probe first and then take its starting value.
  hero->cur_hp = before;
  return works;
}

// ---- spikes

TEST(DiCi, RiseAfterTheWaitAndTheDownTimeAndListOnlyHeroesStandingInThemWhileUp) {
  // The checks sit on both sides of each change: rising is due at 0.5 + 3 = 3.5 s and is checked
  // at 3.4 and 3.8 s; sinking is due at 6.5 s and is checked at 6.8 s, late enough for the 0.2 s
  // movement to finish.
  fh::test::TestWorld w;
  makeBattle(w);
  HeroLevelData level;
  level.hp = 1000;
  auto trap = fh::Prefab::instantiate("Prefabs/Traps/DiCi");
  auto* spikes = trap->getComponent<DiCi>();
  // Set before the first step, ahead of any frame that could begin the wait.
  spikes->startWaitTime = 0.5f;
  fh::GameObject* ci = trap->findChild("ci");
  HeroScript* hero = makeTrapHero(w, "hero", {0.3f, 0.02f, 0}, &level);
  // The rock stands in the spikes with the same kind of collider but no "Hero" tag or script, so
  // the list size of 1 below also proves that it was passed over.
  auto rock = w.create("rock");
  rock->transform().setPosition({-0.5f, 0.02f, 0});
  rock->addComponent<fh::CharacterController>();

  // Down for 0.5 + 3 s: a hero standing there is not listed.
  w.runFor(3.4f);
  EXPECT_FALSE(spikes->isEnable);
  EXPECT_TRUE(spikes->enemys_list.empty());
  EXPECT_NEAR(ci->transform().localPosition().y, -1.0f, 1e-4f);
  EXPECT_FALSE(spikes->isInvoking("onInvokeHit"));

  // Up: listed as soon as they rise while it is still inside; the spikes reach 0 in 0.2 s.
  w.runFor(0.4f);
  EXPECT_TRUE(spikes->isEnable);
  ASSERT_EQ(spikes->enemys_list.size(), 1u);
  EXPECT_EQ(&spikes->enemys_list[0]->gameObject(), &hero->gameObject());
  EXPECT_NEAR(ci->transform().localPosition().y, 0.0f, 1e-4f);
  EXPECT_TRUE(spikes->isInvoking("onInvokeHit"));

  // Down again after 3 s up: the ticks stop, the spikes sink to -1.
  w.runFor(3.0f);
  EXPECT_FALSE(spikes->isEnable);
  EXPECT_FALSE(spikes->isInvoking("onInvokeHit"));
  EXPECT_NEAR(ci->transform().localPosition().y, -1.0f, 1e-4f);

  // Leaving takes it off the list, up or down.
  hero->gameObject().transform().setPosition({6, 0.02f, 0});
  // The move only sets a position; physics needs steps to notice that the contact ended and send
  // the exit.
  w.step(3);
  EXPECT_TRUE(spikes->enemys_list.empty());
}

struct SpikeCase {
  float addAtk;
  int damage;
};

class DiCiDamage : public ::testing::TestWithParam<SpikeCase> {};

// The damage is 20 times add_atk plus 20, cut to a whole number: 1.5 gives 50, 1.0 gives 40, and
// 1.24 gives 44.8, so 44. The spikes are a bare component with row and enabled flag set by hand,
// so no timer or template takes part.
TEST_P(DiCiDamage, EachTickHitsEveryListedHeroForTwentyTimesTheLevelAttackPlusTwenty) {
  fh::test::TestWorld w;
  makeBattle(w);
  HeroLevelData level;
  level.hp = 1000;
  HeroScript* a = makeTrapHero(w, "a", {0.3f, 0.02f, 0}, &level);
  HeroScript* b = makeTrapHero(w, "b", {-0.4f, 0.02f, 0.4f}, &level);
  ASSERT_TRUE(trapHeroIntakeWorks(a)) << "the hero's intake takes a hit";
  auto obj = w.create("spikes");
  auto* spikes = obj->addComponent<DiCi>();
  MapLevelData row;
  row.add_atk = GetParam().addAtk;
  spikes->mapLevelData = &row;
  spikes->isEnable = true;
  spikes->onTriggerStay(colliderOf(a));
  spikes->onTriggerStay(colliderOf(b));
  // If the repeated contact were listed twice, the single tick below would hit this hero twice and
  // its health would fall short of the expected value.
  spikes->onTriggerStay(colliderOf(a));  // already listed
  const int full = a->cur_hp;

  spikes->onInvokeHit();
  EXPECT_EQ(a->cur_hp, full - GetParam().damage);
  EXPECT_EQ(b->cur_hp, full - GetParam().damage);
}

INSTANTIATE_TEST_SUITE_P(Levels, DiCiDamage, ::testing::Values(SpikeCase{1.5f, 50}, SpikeCase{1.0f, 40}, SpikeCase{1.24f, 44}));

TEST(DiCi, AMissingMapLevelRowIsReportedAndTheSpikesHitAsAtLevelOne) {
  fh::test::TestWorld w;
  GameScript* game = makeBattle(w);
  game->cur_Theme = 99;
  game->curMap = 7;
  HeroLevelData level;
  level.hp = 1000;
  HeroScript* hero = makeTrapHero(w, "hero", {0, 0.02f, 0}, &level);
  auto obj = w.create("spikes");
  auto* spikes = obj->addComponent<DiCi>();
  // Called by hand to run the row lookup without waiting. Theme 99 level 7 has no row, so the
  // attack factor stays at 1 and a tick does 20 * 1 + 20 = 40.
  spikes->onInvokeStart();
  EXPECT_TRUE(w.log().contains("no map-level row for theme 99 level 7"));
  ASSERT_TRUE(trapHeroIntakeWorks(hero)) << "the hero's intake takes a hit";
  spikes->isEnable = true;
  spikes->onTriggerStay(colliderOf(hero));
  const int full = hero->cur_hp;
  spikes->onInvokeHit();
  EXPECT_EQ(hero->cur_hp, full - 40);
}

// ---- powder keg

TEST(Bomb, FirstHeroSetsItOffOnceAndTheKegGoesAfterItsDebris) {
  // Both heroes overlap the keg in the same step, so a blast per contact would show here. The
  // intact model is shrunk to nothing while the keg object lives on, because its effect and debris
  // children still have to play.
  fh::test::TestWorld w;
  makeBattle(w);
  HeroLevelData level;
  level.hp = 1000;
  auto keg = fh::Prefab::instantiate("Prefabs/Traps/Bomb");
  keg->transform().setPosition({0, 0, 0});
  makeTrapHero(w, "near", {0.5f, 0.02f, 0}, &level);
  makeTrapHero(w, "also_near", {-0.5f, 0.02f, 0}, &level);

  w.step(2);
  auto* bomb = keg->getComponent<Bomb>();
  // The flag is read by name through readField.
  EXPECT_TRUE(bomb->readField("isBlown").asBool());
  EXPECT_FALSE(keg->getComponent<fh::Collider>()->enabled());
  EXPECT_EQ(keg->findChild("zhayaotong1")->transform().localScale().x, 0.0f);
  EXPECT_TRUE(keg->findChild("effct_zhayaotong")->getComponent<fh::ParticleSystem>()->isPlaying());
  EXPECT_TRUE(keg->findChild("zhayaotongsuilie")->getComponent<fh::LegacyAnimation>()->isPlaying());
  EXPECT_TRUE(bomb->isInvoking("suilieEnd"));

  // The two checks bracket the removal: the keg is still there after 0.7 s more and gone 0.15 s
  // later.
  w.runFor(0.7f);
  EXPECT_TRUE(static_cast<bool>(keg));
  w.runFor(0.15f);
  EXPECT_FALSE(static_cast<bool>(keg));
}

TEST(Bomb, OtherObjectsDoNotSetItOff) {
  fh::test::TestWorld w;
  makeBattle(w);
  auto keg = fh::Prefab::instantiate("Prefabs/Traps/Bomb");
  auto spider = w.create("spider");
  // The spider has a character controller well within reach, as the hero in the previous test had,
  // so its tag and missing hero script are what keep the keg whole.
  spider->setTag("Enemy");
  spider->transform().setPosition({0.3f, 0.02f, 0});
  spider->addComponent<fh::CharacterController>();
  w.runFor(0.5f);
  EXPECT_FALSE(keg->getComponent<Bomb>()->readField("isBlown").asBool());
  EXPECT_TRUE(keg->getComponent<fh::Collider>()->enabled());
}

// The strike goes by who is in the battle, not by distance: the hero at (40, 40) is hit too. Each
// loses a fifth of its own maximum with the fraction dropped: 1000 gives 200, and 254 gives 50.8,
// so 50. Invulnerable and dead heroes lose nothing.
TEST(Bomb, StrikesEveryLivingVulnerableHeroAnywhereForAFifthOfItsOwnMaximumHealth) {
  fh::test::TestWorld w;
  makeBattle(w);
  HeroLevelData big, small;
  big.hp = 1000;
  small.hp = 254;
  HeroScript* near = makeTrapHero(w, "near", {0.5f, 0.02f, 0}, &big);
  HeroScript* far = makeTrapHero(w, "far", {40, 0.02f, 40}, &small);
  HeroScript* wudi = makeTrapHero(w, "wudi", {1, 0.02f, 1}, &big);
  HeroScript* dead = makeTrapHero(w, "dead", {-1, 0.02f, 1}, &big);
  ASSERT_GT(near->getAllHP(), 0);
  ASSERT_TRUE(trapHeroIntakeWorks(near)) << "the hero's intake takes a hit";
  wudi->isWuDi = true;
  dead->isDie = true;
  const int nearHP = near->cur_hp, farHP = far->cur_hp, wudiHP = wudi->cur_hp, deadHP = dead->cur_hp;

  auto keg = fh::Prefab::instantiate("Prefabs/Traps/Bomb");
  keg->getComponent<Bomb>()->onTriggerStay(colliderOf(near));
  // A direct call gets past the collider that the blast switches off, so the handler itself has to
  // refuse the second contact.
  keg->getComponent<Bomb>()->onTriggerStay(colliderOf(near));  // the same step: still one blast

  EXPECT_EQ(near->cur_hp, nearHP - static_cast<int>(static_cast<float>(near->getAllHP()) * 0.2f));
  EXPECT_EQ(far->cur_hp, farHP - static_cast<int>(static_cast<float>(far->getAllHP()) * 0.2f));
  // Guards the equality above: with a maximum of 0 it would hold even if nothing had been struck.
  EXPECT_LT(far->cur_hp, farHP);
  EXPECT_EQ(wudi->cur_hp, wudiHP);
  EXPECT_EQ(dead->cur_hp, deadHP);
}

// ---- slowing zone

TEST(JianSu, HeroesInsideWalkAtHalfSpeedUntilTheyLeave) {
  // The walk speed is computed from the config's 4 and the flag: 2 inside the zone and 4 again
  // after leaving. The other hero never enters and has no config, so only its flag is read.
  fh::test::TestWorld w;
  makeBattle(w);
  HeroLevelData level;
  level.hp = 500;
  HeroConfigData config;
  config.speed = 4;
  auto zone = fh::Prefab::instantiate("Prefabs/Traps/JianSu");
  HeroScript* hero = makeTrapHero(w, "hero", {5, 0.02f, 0}, &level);
  hero->heroConfigData = &config;
  HeroScript* other = makeTrapHero(w, "other", {-5, 0.02f, 0}, &level);

  w.step(3);
  EXPECT_FALSE(hero->isJianSu);
  EXPECT_FLOAT_EQ(hero->getWalkSpeed(), 4);

  hero->gameObject().transform().setPosition({0.5f, 0.02f, 0.5f});
  w.step(3);
  EXPECT_TRUE(hero->isJianSu);
  EXPECT_FLOAT_EQ(hero->getWalkSpeed(), 2);
  EXPECT_FALSE(other->isJianSu);

  hero->gameObject().transform().setPosition({5, 0.02f, 0});
  // The slowdown has no timer to wait for; a few steps are enough for physics to report the exit.
  w.step(3);
  EXPECT_FALSE(hero->isJianSu);
  EXPECT_FLOAT_EQ(hero->getWalkSpeed(), 4);
}

TEST(JianSu, OnlyHeroesAreSlowed) {
  fh::test::TestWorld w;
  HeroLevelData level;
  auto zone = fh::Prefab::instantiate("Prefabs/Traps/JianSu");
  auto obj = w.create("decoy");
  // The decoy carries a HeroScript but is tagged "Enemy", so this pins the choice to the tag and
  // not to the component. It is built by hand because makeTrapHero would tag it "Hero".
  obj->setTag("Enemy");
  obj->addComponent<fh::CharacterController>();
  auto* script = obj->addComponent<HeroScript>();
  script->setEnabled(false);
  w.step(3);
  EXPECT_FALSE(script->isJianSu);
}

// ---- health pack

TEST(BloodBag, PickedUpOnceThenTenHealsAFifthOfASecondApartAndGoneAt2Point2Seconds) {
  // A step of 0.01 s lets step counts stand for exact times: 21 steps end at 0.21 s, 180 more at
  // 2.01 s and 20 more at 2.21 s, each just past a tick.
  fh::test::TestWorld w(1.0f / 100.0f);
  makeBattle(w);
  HeroLevelData level;
  level.hp = 250;
  HeroScript* hero = makeTrapHero(w, "hero", {6, 0.02f, 0}, &level);
  HeroScript* second = makeTrapHero(w, "second", {-6, 0.02f, 0}, &level);
  auto pack = fh::Prefab::instantiate("Prefabs/Traps/BloodBag");
  auto* bag = pack->getComponent<BloodBag>();
  w.step();

  bag->onTriggerStay(colliderOf(hero));
  bag->onTriggerStay(colliderOf(second));  // too late: the first hero has it
  EXPECT_EQ(bag->heroScript.get(), hero);
  // The pack is only hidden and its collider switched off; the object has to stay because its own
  // timer delivers the heals.
  EXPECT_EQ(pack->transform().localScale().x, 0.0f);
  EXPECT_FALSE(pack->findChild("Particle System1")->activeSelf());
  EXPECT_FALSE(pack->findChild("Particle System2")->activeSelf());
  EXPECT_FALSE(pack->getComponent<fh::Collider>()->enabled());
  EXPECT_FLOAT_EQ(bag->restAddBloodCount, 10);

  // Heals at 0.2, 0.4 ... 2.0 s count the rest down to 0; the tick at 2.2 s removes the pack.
  w.step(21);
  EXPECT_FLOAT_EQ(bag->restAddBloodCount, 9);
  w.step(180);
  EXPECT_FLOAT_EQ(bag->restAddBloodCount, 0);
  EXPECT_TRUE(static_cast<bool>(pack));
  w.step(20);
  EXPECT_FALSE(static_cast<bool>(pack));
}

struct HealCase {
  int maxHP;
  int perHeal;
};

class BloodBagHeal : public ::testing::TestWithParam<HealCase> {};

// Whole hundreds means integer division first: 250 gives 2 * 3 = 6, 1000 gives 10 * 3 = 30, and 99
// gives 0, so such a hero gains nothing from the pack.
TEST_P(BloodBagHeal, EachHealIsThreeTimesTheWholeHundredsOfMaximumHealth) {
  fh::test::TestWorld w;
  makeBattle(w);
  HeroLevelData level;
  level.hp = GetParam().maxHP;
  HeroScript* hero = makeTrapHero(w, "hero", {6, 0.02f, 0}, &level);
  ASSERT_EQ(hero->getAllHP(), GetParam().maxHP) << "the maximum health is the level's";
  // Starting at 10 leaves room for ten full heals, 10 + 60 or 10 + 300, so no upper limit on
  // health can blur the sums.
  hero->cur_hp = 10;
  hero->changeBlood(5);
  ASSERT_EQ(hero->cur_hp, 15) << "a heal adds to the health";
  hero->cur_hp = 10;
  auto pack = fh::Prefab::instantiate("Prefabs/Traps/BloodBag");
  pack->getComponent<BloodBag>()->onTriggerStay(colliderOf(hero));

  w.runFor(0.21f);
  EXPECT_EQ(hero->cur_hp, 10 + GetParam().perHeal);
  // By 2.31 s the tenth heal and the removing tick have both passed, so an eleventh heal would
  // show in the total.
  w.runFor(2.1f);
  EXPECT_EQ(hero->cur_hp, 10 + 10 * GetParam().perHeal);
}

INSTANTIATE_TEST_SUITE_P(Heroes, BloodBagHeal, ::testing::Values(HealCase{250, 6}, HealCase{1000, 30}, HealCase{99, 0}));

TEST(BloodBag, AHeroThatDisappearsEndsTheHealsAtTheNextTick) {
  fh::test::TestWorld w;
  makeBattle(w);
  HeroLevelData level;
  level.hp = 300;
  HeroScript* hero = makeTrapHero(w, "hero", {6, 0.02f, 0}, &level);
  auto pack = fh::Prefab::instantiate("Prefabs/Traps/BloodBag");
  pack->getComponent<BloodBag>()->onTriggerStay(colliderOf(hero));
  // The first tick, at 0.2 s, has passed and the next is due at 0.4 s. The hero vanishes in
  // between, the pack is still there one step later, and it is gone by about 0.5 s.
  w.runFor(0.3f);
  fh::GameObject::destroy(&hero->gameObject());
  w.step();
  ASSERT_TRUE(static_cast<bool>(pack));
  w.runFor(0.2f);
  EXPECT_FALSE(static_cast<bool>(pack));
}

// ---- pressure plate

struct RoadMap {
  // Keeps a handle on the instantiated map; the raw pointers below lead into its hierarchy and are
  // good only while those objects live.
  fh::Ref<fh::GameObject> root;
  MoveRoad3* plate = nullptr;
  MoveRoad3* plate2 = nullptr;
  fh::GameObject* road = nullptr;
  fh::Animator* door = nullptr;

  explicit RoadMap(fh::test::TestWorld& w) {
    root = w.instantiate("Battle/Traps/RoadMap");
    plate = root->findChild("plate")->getComponent<MoveRoad3>();
    plate2 = root->findChild("plate2")->getComponent<MoveRoad3>();
    road = root->findChild("road");
    door = root->findChild("door")->getComponent<fh::Animator>();
  }
};

float yawOf(const fh::GameObject* o) { return o->transform().localEulerAngles().y; }

// One notification turns the road by half a degree, and 90 degrees finish it. From yaw 270, 100
// calls add 50 and reach 320; after 179 calls the sum is 89.5 and the door is still shut; the
// 180th brings 90, which reads as yaw 0.
TEST(MoveRoad3, TheRoadNeeds180StayNotificationsAndThenOpensTheDoor) {
  fh::test::TestWorld w;
  makeBattle(w);
  RoadMap m(w);
  HeroLevelData level;
  // Placed far from the plate so that physics sends no contacts of its own and the loops below
  // give the exact count.
  HeroScript* hero = makeTrapHero(w, "hero", {20, 0.02f, 20}, &level);
  ASSERT_TRUE(m.plate->isTrue);
  ASSERT_EQ(m.plate->contralObj.get(), m.road);
  w.step();

  for (int i = 0; i < 100; ++i) m.plate->onTriggerStay(colliderOf(hero));
  EXPECT_FLOAT_EQ(m.plate->hasAddRotate, 50);
  EXPECT_NEAR(yawOf(m.road), 320, 1e-2f);

  // Stepping off and on again carries on from there.
  m.plate->onTriggerExit(colliderOf(hero));
  m.plate->onTriggerEnter(colliderOf(hero));
  for (int i = 0; i < 79; ++i) m.plate->onTriggerStay(colliderOf(hero));
  EXPECT_FALSE(m.plate->isMoveEnd);
  EXPECT_NE(m.door->currentStateName(), "door_open");
  m.plate->onTriggerStay(colliderOf(hero));
  EXPECT_TRUE(m.plate->isMoveEnd);
  EXPECT_FLOAT_EQ(yawOf(m.road), 0);
  EXPECT_EQ(m.door->currentStateName(), "door_open");

  // Finished for good: more contacts change nothing.
  for (int i = 0; i < 20; ++i) m.plate->onTriggerStay(colliderOf(hero));
  EXPECT_FLOAT_EQ(m.plate->hasAddRotate, 90);
  EXPECT_FLOAT_EQ(yawOf(m.road), 0);
}

TEST(MoveRoad3, AHeroStandingOnThePlateTurnsTheRoadOncePerPhysicsStepAndPausesWhenItStepsOff) {
  fh::test::TestWorld w;
  makeBattle(w);
  RoadMap m(w);
  HeroLevelData level;
  HeroScript* hero = makeTrapHero(w, "hero", {0, 0.02f, 0}, &level);
  fh::GameObject* top = m.root->findChild("plate/jiguan1_2");

  // 50 physics steps a second: 2 s on the plate is 100 notifications.
  w.runFor(2.0f);
  // 100 notifications at half a degree make 50; the tolerance of 1 allows two contacts more or
  // fewer at the edges.
  EXPECT_NEAR(m.plate->hasAddRotate, 50, 1.0f);
  EXPECT_NEAR(top->transform().position().y, -0.15f, 1e-4f);
  EXPECT_FALSE(m.plate->isMoveEnd);

  hero->gameObject().transform().setPosition({20, 0.02f, 20});
  w.runFor(0.5f);
  // Taken only after the exit has been handled, so the last contacts are already counted and any
  // later change would mean the road still turns.
  const float turned = m.plate->hasAddRotate;
  EXPECT_NEAR(top->transform().position().y, 0.0f, 1e-4f);
  EXPECT_FALSE(m.plate->audioSource->isPlaying());
  w.runFor(1.0f);
  EXPECT_FLOAT_EQ(m.plate->hasAddRotate, turned);

  hero->gameObject().transform().setPosition({0, 0.02f, 0});
  // About 80 notifications are left, some 1.6 s of standing, so 2 s is enough to finish from where
  // it paused.
  w.runFor(2.0f);
  EXPECT_TRUE(m.plate->isMoveEnd);
  EXPECT_FLOAT_EQ(yawOf(m.road), 0);
  EXPECT_EQ(m.door->currentStateName(), "door_open");
}

TEST(MoveRoad3, OnlyTheDrivingPlateTurnsTheRoadAndARoadAtYawZeroNeverTurns) {
  fh::test::TestWorld w;
  makeBattle(w);
  RoadMap m(w);
  HeroLevelData level;
  HeroScript* hero = makeTrapHero(w, "hero", {20, 0.02f, 20}, &level);
  // The second plate gets the same road, so a missing road cannot be the reason it turns nothing.
  // 200 calls are more than the 180 a full turn takes.
  m.plate2->contralObj = m.road->ref();
  for (int i = 0; i < 200; ++i) m.plate2->onTriggerStay(colliderOf(hero));
  EXPECT_FLOAT_EQ(m.plate2->hasAddRotate, 0);
  EXPECT_NEAR(yawOf(m.road), 270, 1e-2f);

  // A road already at yaw 0 is left alone even by the driving plate, and the turn is not marked as
  // finished either.
  m.road->transform().setLocalEulerAngles({0, 0, 0});
  for (int i = 0; i < 200; ++i) m.plate->onTriggerStay(colliderOf(hero));
  EXPECT_FLOAT_EQ(m.plate->hasAddRotate, 0);
  EXPECT_FALSE(m.plate->isMoveEnd);
}

TEST(MoveRoad3, TheDrivingPlateShowsTheRoadOnTheMiniMapTurningWithItUntilThePlateGoes) {
  fh::test::TestWorld w;
  makeBattle(w);
  auto hud = w.create("MiniMap");
  auto* miniMap = hud->addComponent<MiniMapScript>();
  // The map is put together by hand and published before the road map exists, so the plate finds
  // both the instance and its picture when it starts.
  MiniMapScript::s_instance = miniMap->ref<MiniMapScript>();
  auto mapObj = w.create("map", hud.get());
  miniMap->mapImg = mapObj->addComponent<fh::Image>()->ref<fh::Image>();
  RoadMap m(w);
  HeroLevelData level;
  HeroScript* hero = makeTrapHero(w, "hero", {20, 0.02f, 20}, &level);
  w.step();

  ASSERT_EQ(mapObj->childCount(), 1u);  // the driving plate only
  fh::GameObject* pic = m.plate->trans_miniMap.get();
  ASSERT_EQ(pic, mapObj->child(0));
  EXPECT_EQ(pic->layer(), 5);
  auto* img = pic->getComponent<fh::Image>();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->spriteRef().name, "map1_3_1");
  EXPECT_NEAR(img->color.r, 58.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(img->color.b, 117.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(img->color.a, 120.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(pic->transform().localPosition().y, -2.5f, 1e-6f);
  EXPECT_FALSE(m.plate2->trans_miniMap);

  // Road at yaw 270: the picture turns the other way round, to z 90; after 60 degrees, to 30.
  EXPECT_NEAR(pic->transform().localEulerAngles().z, 90, 1e-2f);
  // 120 notifications turn the road 60 degrees, from 270 to 330, and the picture's z is the
  // negative of that: 360 - 330 = 30. The step after the loop lets the picture catch up.
  for (int i = 0; i < 120; ++i) m.plate->onTriggerStay(colliderOf(hero));
  w.step();
  EXPECT_NEAR(pic->transform().localEulerAngles().z, 30, 1e-2f);

  fh::GameObject::destroy(m.plate->gameObject().ref());
  // The picture hangs under the mini-map and not under the plate, so destroying the plate's object
  // does not take it along by itself; the plate has to remove it.
  w.step(2);
  EXPECT_EQ(mapObj->childCount(), 0u);
}

// ---- templates

TEST(TrapTemplates, LoadCleanlyWithTheirPartsAndTriggers) {
  fh::test::TestWorld w;
  struct Case {
    const char* path;
    std::vector<const char*> children;
  };
  const Case cases[] = {
      {"Prefabs/Traps/DiCi", {"ci"}},
      {"Prefabs/Traps/Bomb", {"zhayaotong1", "effct_zhayaotong", "zhayaotongsuilie"}},
      {"Prefabs/Traps/JianSu", {}},
      {"Prefabs/Traps/BloodBag", {"Particle System1", "Particle System2"}},
      {"Prefabs/Traps/MoveRoad3", {"jiguan1_2", "grind"}},
  };
  for (const Case& c : cases) {
    auto obj = fh::Prefab::instantiate(c.path);
    ASSERT_TRUE(static_cast<bool>(obj)) << c.path;
    auto* trigger = obj->getComponent<fh::Collider>();
    ASSERT_NE(trigger, nullptr) << c.path;
    EXPECT_TRUE(trigger->isTrigger) << c.path;
    // Heroes stand 0.02 above the floor: every trap reaches above it.
    EXPECT_GT(trigger->bounds().max.y, 0.2f) << c.path;
    for (const char* child : c.children) EXPECT_NE(obj->findChild(child), nullptr) << c.path << " " << child;
    // Each template is moved 10 units further along x, with its place in the array as the factor,
    // so their triggers do not overlap during the run below. This needs c to be a reference into
    // the array.
    obj->transform().setPosition({static_cast<float>(10 * (&c - cases)), 0, 0});
  }
  EXPECT_EQ(fh::Prefab::instantiate("Prefabs/Traps/DiCi")->getComponent<DiCi>()->trans_ci.get()->name(), "ci");
  EXPECT_TRUE(static_cast<bool>(fh::Prefab::instantiate("Prefabs/Traps/TurnRoad")));
  EXPECT_TRUE(fh::Prefab::instantiate("Prefabs/Traps/RoadDoor")->getComponent<fh::Animator>()->hasState("door_open"));
  // The traps run for a second with no battle published and no hero around; the log must stay free
  // of lines with "error" or "missing" in lower case.
  w.runFor(1.0f);
  for (const std::string& line : w.log().lines())
    EXPECT_TRUE(line.find("error") == std::string::npos && line.find("missing") == std::string::npos) << line;
}

}  // namespace
