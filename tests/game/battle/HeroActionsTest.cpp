// The four hero action classes, their projectiles and the mage's area, on a small battle: a floor,
// a battle controller holding the projectile parent, real hero objects set up by the hero model
// and standing enemies whose own model is switched off (only what the heroes do to them runs).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroActionArcher.h"
#include "game/battle/HeroActionAssassin.h"
#include "game/battle/HeroActionMage.h"
#include "game/battle/HeroActionWarrior.h"
#include "game/battle/HeroFlyObj.h"
#include "game/battle/HeroScript.h"
#include "game/battle/MageSkillScript.h"
#include "game/data/EnemyConfigEntity.h"
#include "game/data/HeroConfigEntity.h"
#include "game/data/MapLevelEntity.h"
#include "game/data/SkillEntity.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"
#include "game/platform/PlatformUtil.h"
#include "support/GameState.h"
#include "support/harness.h"

namespace {

// Runs the four hero action classes against standing enemies and checks mana, clips, damage,
// stuns, projectiles and areas. A test spawns a hero, whose model adds the action class for its
// id, and then calls the action slots or the clip events such as onAtk and onSkill directly, so
// that it does not wait for an animation to raise them. Projectiles and areas land under the
// flyobj parent, where flying() finds them, and hits are read from the enemies' hp and the
// platform's vibration count. The enemy list, user data and tables are shared state, so the cases
// that loop clear or rewrite what they use.
const char* controllerOf(int heroId) {
  switch (heroId) {
    case 1: return "Battle/Actions/ArcherAnim";
    case 2: return "Battle/Actions/WarriorAnim";
    case 3: return "Battle/Actions/AssassinAnim";
    default: return "Battle/Actions/MageAnim";
  }
}

class HeroActionsTest : public ::testing::Test {
protected:
  fh::test::TestWorld world;
  // Borrowed pointer: SetUp moves the object into PlatformUtil::s_instance, which owns it from
  // then on. It serves to read the number of vibrations.
  fh::test::CountingPlatform* platform = nullptr;
  GameScript* game = nullptr;
  // The battle controller gets this object as its projectile parent, so its children are the shots
  // and areas in flight.
  fh::Ref<fh::GameObject> flyobj;

  // Global state is reset first, because a reset after the counting platform is installed could
  // undo it. The controller, its projectile parent and isStart are in place before a test spawns
  // its first hero.
  void SetUp() override {
    fh::test::resetGameState();
    auto counting = std::make_unique<fh::test::CountingPlatform>();
    platform = counting.get();
    PlatformUtil::s_instance = std::move(counting);
    world.instantiate("Battle/Actions/Floor");
    fh::Ref<fh::GameObject> battle = world.create("GameWorld");
    game = battle->addComponent<GameScript>();
    flyobj = world.create("flyobj", battle.get());
    game->flyobjTrans = flyobj;
    game->isStart = true;
  }

  void TearDown() override { fh::test::resetGameState(); }

  // A hero set up by the hero model (which adds the action class of its id), started.
  HeroScript* spawnHero(int heroId, fh::Vec3 pos = {0, 0, 0}, float yaw = 0) {
    // One shared hero template serves all four ids; the override swaps in the animator controller
    // that holds the states of the requested class.
    const std::string json = std::string(R"({"template": "Battle/Actions/Hero", "overrides": [{"components": {"Animator": {"controller": ")") +
                             controllerOf(heroId) + R"("}}}]})";
    fh::Ref<fh::GameObject> obj = world.instantiateJson(json);
    obj->transform().setPosition(pos);
    obj->transform().setLocalEulerAngles({0, yaw, 0});
    HeroScript* hero = obj->getComponent<HeroScript>();
    hero->init(UserData::getInstance()->getUserId(), heroId);
    // One frame lets the components added by init() start before a test calls them.
    world.step();
    return hero;
  }

  // A standing enemy in the heroes' target list.
  EnemyScript* spawnEnemy(fh::Vec3 pos, int hp = 100000) {
    fh::Ref<fh::GameObject> obj = world.instantiate("Battle/Actions/Enemy");
    obj->transform().setPosition(pos);
    EnemyScript* enemy = obj->getComponent<EnemyScript>();
    // These fields are filled by hand because the enemy's own model is switched off. The large
    // default hp keeps an enemy alive through a test, so damage can be read as 100000 minus what
    // is left.
    enemy->enemyConfigData = EnemyConfigEntity::getInstance()->getDataByName(3);
    enemy->mapLevelData = MapLevelEntity::getInstance()->getDataById(1, 1);
    enemy->cur_hp = hp;
    EnemyManager::addEnemy(obj.get());
    return enemy;
  }

  static HeroActionBase* action(HeroScript* hero) { return hero->heroActionBase.get(); }
  static std::string clip(HeroScript* hero) { return hero->gameObject().getComponent<fh::Animator>()->currentClipName(); }

  // Sets the hero's current skill level and then writes param1 into the table row of that level,
  // so the skill code finds the changed value when it looks the row up. The row itself is changed,
  // not a copy, so each test sets the value it relies on.
  void setSkillParam(int heroId, int level, float param1) {
    UserData::getInstance()->allHeroCurSkillLevel[heroId] = level;
    SkillEntity::getInstance()->getDataById(heroId, level)->param1 = param1;
  }

  // Destroyed objects can still hang under the parent until the frame is finished, so those
  // already marked are skipped. The order is that of the children, which is the order in which the
  // arrows of a fan were fired.
  std::vector<fh::GameObject*> flying() const {
    std::vector<fh::GameObject*> out;
    for (const auto& c : flyobj->children())
      if (!c->isDestroying()) out.push_back(c.get());
    return out;
  }
};

// ---- mana ----------------------------------------------------------------------------------------

TEST_F(HeroActionsTest, RunningEarnsManaAndStandingEarnsNone) {
  // Hero 3 is left out because its gauge works the other way round: it fills while standing and
  // drains while running hidden. The AssassinTest cases cover it.
  for (int heroId : {1, 2, 4}) {
    SCOPED_TRACE("hero " + std::to_string(heroId));
    // Heroes of earlier rounds stay in the world, so each one gets its own spot, 20 units per id.
    HeroScript* hero = spawnHero(heroId, {static_cast<float>(heroId) * 20, 0, 0});
    const float perFrame = HeroConfigEntity::getInstance()->getDataById(heroId)->frameAddMP;
    hero->cur_mp = 0;
    world.step(60);  // idle
    EXPECT_FLOAT_EQ(hero->cur_mp, 0);

    action(hero)->run();
    world.step(60);
    EXPECT_EQ(hero->heroAction, HeroAction::Run);
    EXPECT_NEAR(hero->cur_mp, 60 * perFrame, 1e-3);

    // Capped at the configured mana.
    world.step(1000);
    EXPECT_FLOAT_EQ(hero->cur_mp, static_cast<float>(hero->getAllMP()));

    // Attacking earns nothing either.
    hero->cur_mp = 5;
    action(hero)->attack();
    world.step(30);
    EXPECT_FLOAT_EQ(hero->cur_mp, 5);
  }
}

// The mage is not in this list because its skill does nothing without a target; it has its own
// test below.
TEST_F(HeroActionsTest, SkillEmptiesManaAndPlaysTheSkillAtSpeedOne) {
  for (int heroId : {1, 2}) {
    SCOPED_TRACE("hero " + std::to_string(heroId));
    HeroScript* hero = spawnHero(heroId, {static_cast<float>(heroId) * 20, 0, 0});
    hero->cur_mp = static_cast<float>(hero->getAllMP());
    action(hero)->skill();
    EXPECT_EQ(hero->heroAction, HeroAction::Skill);
    EXPECT_EQ(clip(hero), "skill");
    EXPECT_FLOAT_EQ(hero->gameObject().getComponent<fh::Animator>()->getSpeed(), 1);
    EXPECT_FLOAT_EQ(hero->cur_mp, 0);
    EXPECT_EQ(action(hero)->getHeroAction(), HeroAction::Skill);
  }
}

TEST_F(HeroActionsTest, SlotsPlayTheirStatesAtTheirSpeeds) {
  HeroScript* hero = spawnHero(2);
  auto* anim = hero->gameObject().getComponent<fh::Animator>();
  // The bonus makes the attack speed differ from 1, so the check can tell the hero's attack speed
  // from the animator's default.
  hero->heroAddData.atkSpeed = 0.5f;  // attack speed 1.5 at level 1 when the table says 1
  action(hero)->attack();
  EXPECT_EQ(clip(hero), "attack");
  EXPECT_FLOAT_EQ(anim->getSpeed(), hero->getAtkSpeed());
  EXPECT_EQ(action(hero)->getHeroAction(), HeroAction::Attack);
  // The slowed flag halves the run clip's speed to 0.5, and the attack speed set before must not
  // carry over to it.
  hero->isJianSu = true;
  action(hero)->run();
  EXPECT_FLOAT_EQ(anim->getSpeed(), 0.5f);
}

TEST_F(HeroActionsTest, EveryClassDiesAndRevivesToItsIdlePose) {
  for (int heroId : {1, 2, 3, 4}) {
    SCOPED_TRACE("hero " + std::to_string(heroId));
    HeroScript* hero = spawnHero(heroId, {static_cast<float>(heroId) * 20, 0, 0});
    action(hero)->run();
    action(hero)->die();
    EXPECT_EQ(hero->heroAction, HeroAction::Die);
    EXPECT_EQ(clip(hero), "die");
    action(hero)->relive();
    EXPECT_EQ(hero->heroAction, HeroAction::Idle);
    EXPECT_EQ(action(hero)->getHeroAction(), HeroAction::Idle);
    // Searches for a part of the name because the archer's idle states are called idle1 and idle2.
    EXPECT_NE(clip(hero).find("idle"), std::string::npos) << clip(hero);
    EXPECT_FLOAT_EQ(hero->gameObject().getComponent<fh::Animator>()->getSpeed(), 1);
  }
}

TEST_F(HeroActionsTest, ArcherIdlesAndAttacksWithEitherOfItsStates) {
  HeroScript* hero = spawnHero(1);
  // The archer has two states for each slot and may pick either one. Repeating the calls gives
  // both a chance to turn up, yet the test does not demand that both do.
  for (int i = 0; i < 20; ++i) {
    action(hero)->attack();
    const std::string a = clip(hero);
    EXPECT_TRUE(a == "attack1" || a == "attack2") << a;
    EXPECT_EQ(action(hero)->getHeroAction(), HeroAction::Attack);
    action(hero)->idle();
    const std::string b = clip(hero);
    EXPECT_TRUE(b == "idle1" || b == "idle2") << b;
    EXPECT_EQ(action(hero)->getHeroAction(), HeroAction::Idle);
  }
}

// ---- warrior -------------------------------------------------------------------------------------

TEST_F(HeroActionsTest, WarriorSkillNeedsAnEnemyWithinSkillRange) {
  // An empty enemy list gives no skill, an enemy at 4.5 lies outside the range of 4, and one at
  // 3.9 lies inside.
  HeroScript* hero = spawnHero(2);
  EXPECT_FALSE(action(hero)->checkIsCanUseSkill());
  spawnEnemy({0, 0, 4.5f});  // skill range 4
  EXPECT_FALSE(action(hero)->checkIsCanUseSkill());
  spawnEnemy({0, 0, 3.9f});
  EXPECT_TRUE(action(hero)->checkIsCanUseSkill());
}

TEST_F(HeroActionsTest, WarriorBlowVibratesOnlyWithATarget) {
  HeroScript* hero = spawnHero(2);
  hero->heroAction = HeroAction::Attack;  // no automatic attack in between
  // The clip event is called directly. The cast holds because the hero model adds
  // HeroActionWarrior for id 2.
  static_cast<HeroActionWarrior*>(action(hero))->onAtk();
  EXPECT_EQ(platform->vibrations, 0);
  EnemyScript* enemy = spawnEnemy({0, 0, 2});
  static_cast<HeroActionWarrior*>(action(hero))->onAtk();
  EXPECT_EQ(platform->vibrations, 1);
  EXPECT_EQ(enemy->cur_hp, 100000 - hero->getAtk());
}

TEST_F(HeroActionsTest, WarriorAreaStrikesEveryEnemyInRangeOnceWithTheLevelFactor) {
  struct Case {
    float param1;
    int xishu;
    int factor;  // xishu x trunc(param1)
  };
  // param1 is truncated before it is multiplied: 1.5 with xishu 2 gives 1 x 2 = 2, not 3, and 0.5
  // with xishu 4 gives 0, a strike without damage.
  const Case cases[] = {{1.5f, 2, 2}, {3.0f, 1, 3}, {2.0f, 3, 6}, {0.5f, 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("param1 " + std::to_string(c.param1) + " xishu " + std::to_string(c.xishu));
    // The enemy list is shared by the whole process, so enemies of the previous case must leave it
    // before new ones are added.
    EnemyManager::removeAllEnemy();
    HeroScript* hero = spawnHero(2, {0, 0, 300});
    hero->heroAction = HeroAction::Skill;
    setSkillParam(2, 2, c.param1);
    const int atk = hero->getAtk();
    // The first one dies from its strike and leaves the list; the others are still struck.
    EnemyScript* weak = spawnEnemy({0, 0, 301}, 1);
    EnemyScript* a = spawnEnemy({2, 0, 300});
    EnemyScript* b = spawnEnemy({0, 0, 296.05f});  // just inside skill range 4
    // Measured from the hero at z = 300, b stands 3.95 away and this one 4.1, so the two bracket
    // the range of 4 closely.
    EnemyScript* far = spawnEnemy({0, 0, 304.1f});  // just beyond it
    static_cast<HeroActionWarrior*>(action(hero))->onSkill(c.xishu);
    const int damage = atk * c.factor;
    EXPECT_EQ(a->cur_hp, 100000 - damage);
    EXPECT_EQ(b->cur_hp, 100000 - damage);
    EXPECT_EQ(far->cur_hp, 100000);
    // With a factor of 0 even the enemy with 1 hp survives, so its death is expected just in the
    // cases that deal damage.
    if (damage > 0) {
      EXPECT_TRUE(weak->isDie);
    }
    for (EnemyScript* e : {weak, a, b, far}) fh::GameObject::destroy(&e->gameObject());
    fh::GameObject::destroy(&hero->gameObject());
    // Destruction is finished by the frame, so the next case starts without the colliders and
    // models of this one.
    world.step();
  }
}

// ---- assassin ------------------------------------------------------------------------------------

class AssassinTest : public HeroActionsTest {
protected:
  HeroScript* hero = nullptr;
  HeroActionAssassin* assassin = nullptr;
  std::string skinMaterial;

  // The base SetUp comes first, since spawning the hero needs the battle controller and the
  // freshly reset state.
  void SetUp() override {
    HeroActionsTest::SetUp();
    hero = spawnHero(3);
    assassin = static_cast<HeroActionAssassin*>(action(hero));
    // The expected material of the visible hero; while hidden, the skin carries the same name with
    // "_Alpha" added.
    skinMaterial = "Materials/" + std::string("hero3_skin1");
  }
  std::string material() const { return hero->gameObject().findChild("skin")->getComponent<fh::MeshRenderer>()->material; }
  float mp() const { return static_cast<float>(hero->getAllMP()); }
};

// The assassin starts with a full gauge, and a full gauge is what lets run() hide it. Setting off
// does not arm the stun; that happens when the hero becomes visible again.
TEST_F(AssassinTest, StartsFullAndHidesWhenItSetsOffRunning) {
  EXPECT_FLOAT_EQ(hero->cur_mp, mp());
  EXPECT_FALSE(assassin->isHideBody);
  assassin->run();
  EXPECT_TRUE(assassin->isHideBody);
  EXPECT_EQ(material(), skinMaterial + "_Alpha");
  EXPECT_FALSE(assassin->isDizzyAtk);
}

TEST_F(AssassinTest, RunningWithAPartGaugeStaysVisibleAndEarnsNothing) {
  // One point short of full is already too little to hide. The second run() after 120 frames shows
  // that running did not quietly fill the missing point.
  hero->cur_mp = mp() - 1;
  assassin->run();
  world.step(120);
  assassin->run();
  EXPECT_FALSE(assassin->isHideBody);
  EXPECT_FLOAT_EQ(hero->cur_mp, mp() - 1);
}

TEST_F(AssassinTest, GaugeDrainsWhileRunningHiddenAndTheEmptyGaugeArmsTheStun) {
  const float reduce = hero->getFrameReduceMP();
  assassin->run();
  world.step(60);
  EXPECT_TRUE(assassin->isHideBody);
  EXPECT_NEAR(hero->cur_mp, mp() - 60 * reduce, 1e-3);
  // A full gauge lasts mp / reduce frames, and dividing by 60 turns that into seconds. As 60
  // frames have already been drained, this runs a second longer than needed and surely reaches
  // zero.
  world.runFor(mp() / reduce / 60);
  EXPECT_FALSE(assassin->isHideBody);
  EXPECT_FLOAT_EQ(hero->cur_mp, 0);
  // Running dry ends the hiding by itself, without a call to idle() or attack(), and arms the stun
  // just as they do.
  EXPECT_TRUE(assassin->isDizzyAtk);
  EXPECT_EQ(material(), skinMaterial);
  // Still running: an empty gauge neither fills nor hides.
  world.step(30);
  assassin->run();
  EXPECT_FALSE(assassin->isHideBody);
  EXPECT_FLOAT_EQ(hero->cur_mp, 0);
}

TEST_F(AssassinTest, StandingFillsTheGaugeAndStoppingShowsTheHero) {
  hero->cur_mp = 0;
  assassin->idle();
  world.step(60);
  EXPECT_NEAR(hero->cur_mp, 60 * hero->getFrameAddMP(), 1e-3);
  // Enough further frames to reach the cap, so the equality also shows that the gauge stops at its
  // full value.
  world.step(600);
  EXPECT_FLOAT_EQ(hero->cur_mp, mp());

  assassin->run();
  ASSERT_TRUE(assassin->isHideBody);
  // Stopping acts within the call: no frame passes before the hero is visible, the stun is armed
  // and the normal material is back.
  assassin->idle();
  EXPECT_FALSE(assassin->isHideBody);
  EXPECT_TRUE(assassin->isDizzyAtk);
  EXPECT_EQ(material(), skinMaterial);
}

TEST_F(AssassinTest, AttackShowsTheHeroAndTheNextBlowWithATargetStuns) {
  // Level 2 gets a stun time of 1.5 s, which the timing further down brackets.
  setSkillParam(3, 2, 1.5f);
  assassin->run();
  assassin->attack();
  EXPECT_FALSE(assassin->isHideBody);
  EXPECT_TRUE(assassin->isDizzyAtk);
  EXPECT_EQ(clip(hero), "attack");

  // No target: the stun stays armed.
  assassin->onAtk();
  EXPECT_TRUE(assassin->isDizzyAtk);
  EXPECT_EQ(platform->vibrations, 0);

  EnemyScript* enemy = spawnEnemy({0, 0, 1.5f});
  hero->heroAction = HeroAction::Attack;
  assassin->onAtk();
  EXPECT_FALSE(assassin->isDizzyAtk);
  EXPECT_EQ(platform->vibrations, 1);
  EXPECT_EQ(enemy->cur_hp, 100000 - hero->getAtk());
  // Stunned for param1 = 1.5 s.
  EXPECT_TRUE(enemy->isDizzy);
  // 1.4 s lies before the end of the 1.5 s stun, and the further 0.2 s brings the total to 1.6 s,
  // just after it.
  world.runFor(1.4f);
  EXPECT_TRUE(enemy->isDizzy);
  world.runFor(0.2f);
  EXPECT_FALSE(enemy->isDizzy);
  // The next blow does not stun again.
  assassin->onAtk();
  EXPECT_FALSE(enemy->isDizzy);
}

// ---- archer --------------------------------------------------------------------------------------

TEST_F(HeroActionsTest, ArcherFanIsNineArrowsSymmetricAroundItsFacing) {
  // Three facings show that the fan turns with the hero; at 90 and 200 degrees a fan fixed to the
  // world axes would fail.
  for (float yaw : {0.0f, 90.0f, 200.0f}) {
    SCOPED_TRACE("facing " + std::to_string(yaw));
    HeroScript* hero = spawnHero(1, {0, 0, 0}, yaw);
    // A param1 of 1 lets every volley fly, so volley 1 is certain to appear.
    setSkillParam(1, 3, 1);
    static_cast<HeroActionArcher*>(action(hero))->onSkill(1);
    std::vector<fh::GameObject*> arrows = flying();
    ASSERT_EQ(arrows.size(), 9u);
    std::vector<float> offsets;
    for (fh::GameObject* arrow : arrows) {
      // Arrow yaw minus hero yaw can be off by a full turn. With the hero at 0, an arrow read as
      // 333.3 degrees becomes -26.7 once it is brought into -180 to 180.
      float d = arrow->transform().eulerAngles().y - yaw;
      while (d > 180) d -= 360;
      while (d < -180) d += 360;
      offsets.push_back(d);
      EXPECT_EQ(arrow->getComponent<HeroFlyObj>()->atk, hero->getAtk());
      EXPECT_NEAR(arrow->transform().position().y, hero->transform().position().y + 1, 1e-4);
    }
    EXPECT_NEAR(offsets[4], 0, 1e-3);
    // Nine arrows leave eight gaps of 20/3 degrees, 53.3 in total, so the outermost one lies 26.7
    // degrees to the side, which is 30 - 10/3.
    EXPECT_NEAR(offsets[0], 10.0f / 3 - 30, 1e-3);
    for (int i = 0; i < 9; ++i) {
      EXPECT_NEAR(offsets[i], -offsets[8 - i], 1e-3) << "arrow " << i;
      if (i > 0) {
        EXPECT_NEAR(offsets[i] - offsets[i - 1], 20.0f / 3, 1e-3) << "arrow " << i;
      }
    }
    // Each flies along its own bearing, twice the attack range in 2R x 0.05 s.
    const float range = hero->getAtkRange();
    world.step(6);
    for (int i = 0; i < 9; ++i) {
      const fh::Vec3 p = arrows[i]->transform().position();
      const float bearing = (yaw + offsets[i]) * 3.14159265f / 180;
      // Yaw 0 points along +z, so the direction of flight is (sin, cos) in x and z. The first
      // check is the distance from that line and has to be zero; the second is the way along it
      // and has to be positive, which rules out an arrow flying backwards.
      EXPECT_NEAR(p.x * std::cos(bearing) - p.z * std::sin(bearing), 0, 1e-3) << "arrow " << i;
      EXPECT_GT(p.x * std::sin(bearing) + p.z * std::cos(bearing), 0) << "arrow " << i;
    }
    // The whole flight takes this long, and 6 frames of it have already passed, so all nine arrows
    // have reached their end.
    world.runFor(2 * range * 0.05f);
    EXPECT_TRUE(flying().empty());
    fh::GameObject::destroy(&hero->gameObject());
    world.step();
  }
}

TEST_F(HeroActionsTest, ArcherSkillLevelDecidesWhichVolleysFly) {
  struct Case {
    float param1;
    bool flies[3];  // volley indexes 1, 2, 3
  };
  // The value 2 stops after the first volley and 3 after the second, while the other values let
  // all three fly. 2.5 is in the table to show that it is not truncated to 2.
  const Case cases[] = {
      {2, {true, false, false}}, {3, {true, true, false}}, {1, {true, true, true}},
      {4, {true, true, true}},   {2.5f, {true, true, true}}, {0, {true, true, true}},
  };
  HeroScript* hero = spawnHero(1);
  for (const Case& c : cases) {
    setSkillParam(1, 1, c.param1);
    for (int index = 1; index <= 3; ++index) {
      SCOPED_TRACE("param1 " + std::to_string(c.param1) + " volley " + std::to_string(index));
      // No frame runs between the volleys, so the earlier arrows are still there and just the
      // difference tells what this call fired.
      const size_t before = flying().size();
      static_cast<HeroActionArcher*>(action(hero))->onSkill(index);
      EXPECT_EQ(flying().size() - before, c.flies[index - 1] ? 9u : 0u);
    }
  }
}

TEST_F(HeroActionsTest, ArcherSkillNeedsALivingEnemy) {
  HeroScript* hero = spawnHero(1);
  EXPECT_FALSE(action(hero)->checkIsCanUseSkill());
  // At 50 units the enemy is far away, yet the skill is allowed: unlike the warrior, the archer
  // asks for a living enemy and not for a distance.
  spawnEnemy({0, 0, 50});
  EXPECT_TRUE(action(hero)->checkIsCanUseSkill());
}

// ---- projectiles ---------------------------------------------------------------------------------

TEST_F(HeroActionsTest, ArrowHitsTheEnemyItMeets) {
  HeroScript* hero = spawnHero(1);
  hero->heroAction = HeroAction::Attack;
  EnemyScript* enemy = spawnEnemy({0, 0, 6});
  static_cast<HeroActionArcher*>(action(hero))->onAtk();
  std::vector<fh::GameObject*> arrows = flying();
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(arrows[0]->name(), "ArcherArrow1");
  // A normal shot leaves 1.5 above the hero's position, whereas the arrows of the fan start 1
  // above it.
  EXPECT_NEAR(arrows[0]->transform().position().y, hero->transform().position().y + 1.5f, 1e-4);
  world.runFor(0.3f);
  EXPECT_TRUE(flying().empty());
  EXPECT_EQ(platform->vibrations, 1);
  EXPECT_EQ(enemy->cur_hp, 100000 - hero->getAtk());
}

// The wall stands halfway between the mage and its target. The bolt flies 7 units in 0.35 s, so it
// meets the wall after about 0.15 s and has to be gone by 0.2 s.
TEST_F(HeroActionsTest, BoltMeetingAWallVanishesWithoutDamage) {
  HeroScript* hero = spawnHero(4);
  hero->heroAction = HeroAction::Attack;
  EnemyScript* enemy = spawnEnemy({0, 0, 6});
  fh::Ref<fh::GameObject> wall = world.instantiate("Battle/Actions/Wall");
  wall->transform().setPosition({0, 0, 3});
  static_cast<HeroActionMage*>(action(hero))->onAtk();
  std::vector<fh::GameObject*> bolts = flying();
  ASSERT_EQ(bolts.size(), 1u);
  EXPECT_EQ(bolts[0]->name(), "MageAtk13");
  // Stopped at the wall, long before the end of its (6 + 1) x 0.05 s flight.
  world.runFor(0.2f);
  EXPECT_TRUE(flying().empty());
  // Runs on well past the time at which the bolt would have reached the enemy, so damage that
  // arrived late would be noticed.
  world.runFor(0.5f);
  EXPECT_EQ(platform->vibrations, 0);
  EXPECT_EQ(enemy->cur_hp, 100000);
}

TEST_F(HeroActionsTest, ProjectileWithoutATypeNeverHits) {
  HeroScript* hero = spawnHero(1);
  spawnEnemy({0, 0, 3});
  fh::GameObject* obj = HeroFlyObj::spawn("Prefabs/Game/ArcherArrow1", {0, 1.5f, 0});
  ASSERT_NE(obj, nullptr);
  HeroFlyObj* fly = obj->getComponent<HeroFlyObj>();
  // Replaces the type set in the prefab before the flight begins; the same arrow would otherwise
  // hit.
  fly->heroFlyObjType = HeroFlyObjType::Null;
  fly->init(hero, 10);
  fly->fly({0, 1.5f, 6}, 0.5f);
  // The flight covers 6 units in 0.5 s, so the arrow passes the enemy at z = 3 after 0.25 s. At
  // 0.3 s it is beyond it and still flying, and at 0.6 s its flight is over.
  world.runFor(0.3f);
  EXPECT_EQ(flying().size(), 1u);  // flew through the enemy
  world.runFor(0.3f);
  EXPECT_TRUE(flying().empty());  // gone at the end of its flight
  EXPECT_EQ(platform->vibrations, 0);
}

TEST_F(HeroActionsTest, EveryWeaponHasItsProjectileAndArea) {
  // Emptied first, so that the lines read at the end stem from these prefabs. A single logged line
  // fails the test, even if the object itself was created.
  world.log().clear();
  for (int weapon : {1, 2, 3, 4}) {
    fh::Ref<fh::GameObject> arrow = world.instantiate("Prefabs/Game/ArcherArrow" + std::to_string(weapon));
    ASSERT_TRUE(arrow) << weapon;
    EXPECT_EQ(arrow->getComponent<HeroFlyObj>()->heroFlyObjType, HeroFlyObjType::ArcherArrow);
  }
  // One id names both the bolt and the area of a mage weapon, so the two prefabs must exist in
  // pairs.
  for (int weapon : {13, 14, 15, 16}) {
    fh::Ref<fh::GameObject> bolt = world.instantiate("Prefabs/Game/MageAtk" + std::to_string(weapon));
    ASSERT_TRUE(bolt) << weapon;
    EXPECT_EQ(bolt->getComponent<HeroFlyObj>()->heroFlyObjType, HeroFlyObjType::MageAtk);
    fh::Ref<fh::GameObject> area = world.instantiate("Prefabs/Game/MageSkill" + std::to_string(weapon));
    ASSERT_TRUE(area) << weapon;
    EXPECT_GT(area->getComponent<MageSkillScript>()->atkRange, 0);
  }
  for (const std::string& line : world.log().lines()) ADD_FAILURE() << line;
}

// ---- mage ----------------------------------------------------------------------------------------

TEST_F(HeroActionsTest, MageSkillBlocksTheStickUntilItStrikes) {
  HeroScript* hero = spawnHero(4);
  auto* mage = static_cast<HeroActionMage*>(action(hero));
  hero->cur_mp = static_cast<float>(hero->getAllMP());
  // Without an enemy the skill must neither spend the mana nor set isSkilling; a flag set here
  // would hold back run() with no strike coming to clear it.
  mage->skill();  // no target: nothing
  EXPECT_FALSE(mage->isSkilling);
  EXPECT_FLOAT_EQ(hero->cur_mp, static_cast<float>(hero->getAllMP()));
  EXPECT_FALSE(mage->checkIsCanUseSkill());

  spawnEnemy({0, 0, 5});
  EXPECT_TRUE(mage->checkIsCanUseSkill());
  mage->skill();
  EXPECT_TRUE(mage->isSkilling);
  EXPECT_EQ(hero->heroAction, HeroAction::Skill);
  EXPECT_FLOAT_EQ(hero->cur_mp, 0);
  // Refused while isSkilling is set. The same call further down succeeds, because onSkill() has
  // cleared the flag.
  mage->run();
  EXPECT_EQ(hero->heroAction, HeroAction::Skill);
  mage->onSkill();
  EXPECT_FALSE(mage->isSkilling);
  ASSERT_EQ(flying().size(), 1u);
  EXPECT_EQ(flying()[0]->name(), "MageSkill13");
  // The area appears at the target's position, not at the mage's.
  EXPECT_NEAR(flying()[0]->transform().position().z, 5, 1e-4);
  mage->run();
  EXPECT_EQ(hero->heroAction, HeroAction::Run);
}

TEST_F(HeroActionsTest, ATapDuringTheMageSkillDoesNotCutItAndTheStickComesBack) {
  HeroScript* hero = spawnHero(4);
  auto* mage = static_cast<HeroActionMage*>(action(hero));
  spawnEnemy({0, 0, 5});
  hero->cur_mp = static_cast<float>(hero->getAllMP());
  mage->skill();
  ASSERT_TRUE(mage->isSkilling);
  hero->onRockerMoveEnd();  // a tap on the stick while the staff winds up
  mage->onAtkEnd();         // or an attack clip ending in the same frame
  EXPECT_EQ(hero->heroAction, HeroAction::Skill);
  EXPECT_TRUE(mage->isSkilling);
  // The strike still comes after both interruptions, and it is what gives the stick back.
  mage->onSkill();
  EXPECT_FALSE(mage->isSkilling);
  EXPECT_EQ(flying().size(), 1u);
  hero->onRockerMove(90);
  EXPECT_EQ(hero->heroAction, HeroAction::Run);

  // Dying mid-skill ends it too, so a revived mage can walk.
  hero->cur_mp = static_cast<float>(hero->getAllMP());
  mage->skill();
  ASSERT_TRUE(mage->isSkilling);
  // The strike that would clear isSkilling no longer comes once the hero is dead, so die() has to
  // clear it; otherwise the revived mage would ignore the stick.
  mage->die();
  mage->relive();
  hero->onRockerMove(90);
  EXPECT_EQ(hero->heroAction, HeroAction::Run);
}

TEST_F(HeroActionsTest, MageAreaStrikesEveryEnemyInsideNPlusOneTimes) {
  struct Case {
    float param1;
    int strikes;
  };
  // The area strikes once more than the truncated param1: 1.9 becomes 1 and gives 2 strikes, and 0
  // still gives one.
  const Case cases[] = {{3, 4}, {0, 1}, {1.9f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("param1 " + std::to_string(c.param1));
    EnemyManager::removeAllEnemy();
    // The counter runs on through the whole test, so it starts from zero for each case.
    platform->vibrations = 0;
    HeroScript* hero = spawnHero(4, {0, 0, 200});
    setSkillParam(4, 1, c.param1);
    EnemyScript* target = spawnEnemy({0, 0, 205});
    EnemyScript* inside = spawnEnemy({2, 0, 205});
    // The area is centred on the target at z = 205, so this enemy is 4 units from its centre and
    // out of reach, while the one at 2 units is inside.
    EnemyScript* outside = spawnEnemy({4, 0, 205});
    // Keep the mage from attacking in between.
    hero->heroAction = HeroAction::Skill;
    auto* mage = static_cast<HeroActionMage*>(action(hero));
    // Set by hand because skill() is skipped here and onSkill() is called on its own.
    mage->isSkilling = true;
    mage->onSkill();
    ASSERT_EQ(flying().size(), 1u);
    EXPECT_EQ(flying()[0]->getComponent<MageSkillScript>()->atkCount, static_cast<int>(c.param1));
    // onSkill() ends the skill, so the action is put back; otherwise the mage could attack during
    // the wait and spoil the hp and vibration counts.
    hero->heroAction = HeroAction::Skill;
    // Strikes come every 0.2 s, and the extra 0.1 s is half a tick of margin. Four strikes get 0.9
    // s, enough for the last one but not for a fifth.
    world.runFor(0.2f * static_cast<float>(c.strikes) + 0.1f);
    EXPECT_EQ(platform->vibrations, 2 * c.strikes);  // two enemies inside, each struck per tick
    EXPECT_TRUE(flying().empty());
    // Another second without a change shows that the area has really stopped and not merely
    // dropped out of flying().
    world.runFor(1);
    EXPECT_EQ(platform->vibrations, 2 * c.strikes);
    const int atk = hero->getAtk();
    EXPECT_EQ(target->cur_hp, 100000 - c.strikes * atk);
    EXPECT_EQ(inside->cur_hp, 100000 - c.strikes * atk);
    EXPECT_EQ(outside->cur_hp, 100000);
    for (EnemyScript* e : {target, inside, outside}) fh::GameObject::destroy(&e->gameObject());
    fh::GameObject::destroy(&hero->gameObject());
    world.step();
  }
}

TEST_F(HeroActionsTest, MageAreaWithCertainCritDealsFourTimesItsDamage) {
  HeroScript* hero = spawnHero(4, {0, 0, -50});
  // A crit chance of 1 makes each strike a crit, so the result does not depend on luck.
  hero->baoJiLv = 1;
  fh::GameObject* obj = HeroFlyObj::spawn("Prefabs/Game/MageSkill13", {0, 0, 0});
  auto* area = obj->getComponent<MageSkillScript>();
  // The area is set up without the mage's skill: 30 damage and a count of 0, which means a single
  // strike. The surviving enemy therefore loses 4 x 30 = 120 hp once.
  area->init(hero, 30, 0);
  // The first enemy dies from the strike; the second is struck in the same tick.
  EnemyScript* weak = spawnEnemy({0.5f, 0, 0}, 1);
  EnemyScript* strong = spawnEnemy({-0.5f, 0, 0});
  world.runFor(0.3f);
  EXPECT_TRUE(weak->isDie);
  EXPECT_EQ(strong->cur_hp, 100000 - 4 * 30);
}

}  // namespace
