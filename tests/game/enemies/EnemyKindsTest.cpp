// The eight regular kinds on their shipped templates and clips: what each plays, the blows their
// clips deliver (melee strikes and spit), the vampire bat's pause, the hit reaction and the
// framework's end handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "tests/game/enemies/EnemyTestSupport.h"

using namespace enemy_test;

namespace {

// Runs the enemy kinds through their animation states, blows and hit reactions, with the expected
// values per kind held in one table. Some tests call the action object or send "onAtk" directly to
// check one step by itself; others let the world run, so that the model picks its target and the
// clips fire the blows. The action object is read after a first step following the spawn. Loops
// over several kinds destroy what they spawned and step once more before the next round, so that
// no leftover enemy, hero or shot joins in.
struct KindCase {
  const char* name;
  int id;
  float runSpeed;
  std::vector<std::string> attacks;  // states the attack draws from
  bool spits;
  bool hasSkill;
};

const KindCase kKinds[] = {
    {"Bat", 1, 1, {"attack1", "attack2"}, false, false},
    {"VampireBat", 2, 1, {"attack1"}, true, false},
    {"Spider1", 4, 2, {"attack1"}, false, false},
    {"Spider2", 5, 2, {"attack1"}, false, true},
    {"Fire2", 8, 1, {"attack1", "attack2"}, false, true},
    {"Ghost1", 10, 1, {"attack1"}, false, false},
    {"Ghost2", 11, 1, {"attack1", "attack2"}, false, true},
    {"Toadstool", 13, 1, {"attack1"}, true, false},
};

bool contains(const std::vector<std::string>& v, const std::string& s) {
  for (const auto& x : v)
    if (x == s) return true;
  return false;
}

}  // namespace

class EnemyKindsTest : public EnemyWorld {
protected:
  // A solid body, so that spit can reach the hero.
  HeroScript* addSolidHero(fh::Vec3 pos, const std::string& name = "Hero") {
    HeroScript* h = addHero(pos, name);
    auto* c = h->gameObject().addComponent<fh::CapsuleCollider>();
    c->radius = 0.4f;
    c->height = 1.8f;
    c->center = {0, 0.9f, 0};
    return h;
  }
};

TEST_F(EnemyKindsTest, EveryKindPlaysItsStates) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.name);
    EnemyScript* e = spawn(k.name, {0, 0, 0});
    ASSERT_NE(e, nullptr);
    world_->step();
    EnemyActionBase* a = e->enemyActionBase.get();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->className(), std::string("EnemyAction") + k.name);
    EXPECT_EQ(e->enemyId, k.id);
    EXPECT_EQ(e->gameObject().tag(), "Enemy");
    EXPECT_NE(e->blood_point.get(), nullptr);
    EXPECT_NE(e->gameObject().findChild("hitPoint"), nullptr);
    // There is no hero in this test, so the states seen here come from these direct calls and not
    // from a fight.
    a->run();
    EXPECT_EQ(clip(e), "run");
    EXPECT_EQ(animSpeed(e), k.runSpeed);
    a->idle();
    EXPECT_EQ(clip(e), "idle");
    EXPECT_EQ(animSpeed(e), 1);
    // An attack may draw from two states, so it is repeated. Each draw must be in the kind's list,
    // but the test does not demand that both states turn up.
    for (int i = 0; i < 6; ++i) {
      a->attack();
      EXPECT_TRUE(contains(k.attacks, clip(e))) << clip(e);
      EXPECT_FLOAT_EQ(animSpeed(e), row(k.id).atkSpeed);
    }
    if (k.hasSkill) {
      a->skill();
      EXPECT_EQ(clip(e), "skill");
    }
    a->die();
    EXPECT_EQ(clip(e), "die");
    EXPECT_EQ(animSpeed(e), 1);
    e->destroy();
    world_->step();
  }
  // gtest evaluates the streamed text only when the check fails, so front() is not called on an
  // empty log.
  EXPECT_TRUE(world_->log().lines().empty()) << world_->log().lines().front();
}

// A hero in reach: the attack clip lands its blow (melee) or its spit, after a wind-up.
TEST_F(EnemyKindsTest, AttackClipsDeliverTheBlowAfterAWindUp) {
  REQUIRE_TARGET_LIST();
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.name);
    // About 0.92 away (0.6 and 0.7 along the two ground axes), close enough for the attack to
    // begin within the 90 steps allowed below.
    HeroScript* hero = addSolidHero({0.6f, 0, 0.7f});
    EnemyScript* e = spawn(k.name, {0, 0, 0});
    // The vampire bat pauses before its first attack as well.
    for (int i = 0; i < 90 && !e->isAttacking; ++i) world_->step();
    ASSERT_TRUE(e->isAttacking);
    const float speed = row(k.id).atkSpeed;
    // The clip plays at atkSpeed, so clip time is divided by it: at speed 2, the first 0.3 s of
    // the clip pass in 0.15 s.
    world_->runFor(0.3f / speed);
    EXPECT_EQ(hero->cur_hp, 1000);  // still winding up
    EXPECT_EQ(flyobj_->childCount(), 0u);
    // This brings the clip to 0.9 s. The checks below ask for a loss of exactly one getAtk(), so a
    // missing blow and a second one both fail.
    world_->runFor(0.6f / speed);
    if (k.spits) {
      // Spit at point-blank range: it hits the hero at once or flies there.
      world_->runFor(0.3f);
      EXPECT_EQ(hero->cur_hp, 1000 - e->getAtk());
    } else {
      EXPECT_EQ(hero->cur_hp, 1000 - e->getAtk());
    }
    e->destroy();
    fh::GameObject::destroy(&hero->gameObject());
    // Destroying the hero does not empty this list by itself here; clearing it leaves the next
    // kind with just its own hero.
    game_->heroList.clear();
    world_->step();
  }
}

TEST_F(EnemyKindsTest, MeleeKindsAttackAgainAtOnceButTheVampireBatPauses) {
  REQUIRE_TARGET_LIST();
  struct Case {
    const char* kind;
    float minGap, maxGap;
  };
  // The bounds are seconds between the end of one attack and the start of the next.
  for (const Case& c : {Case{"Bat", 0, 0.05f}, Case{"VampireBat", 0.5f, 1.05f}}) {
    SCOPED_TRACE(c.kind);
    addSolidHero({0.6f, 0, 0.7f});
    EnemyScript* e = spawn(c.kind, {0, 0, 0});
    std::vector<float> starts, ends;
    bool was = false;
    for (int i = 0; i < 60 * 8; ++i) {
      world_->step();
      const float t = static_cast<float>(world_->engine().time());
      // Edges are found by comparing the flag with its value one step earlier. The flag is sampled
      // after a step, so an attack that ended and restarted inside a single step would count as
      // one.
      if (e->isAttacking && !was) starts.push_back(t);
      if (!e->isAttacking && was) ends.push_back(t);
      was = e->isAttacking;
    }
    // Three starts imply two ends between them, so at least two gaps are really measured below.
    ASSERT_GE(starts.size(), 3u);
    for (size_t i = 1; i < starts.size() && i - 1 < ends.size(); ++i) {
      // Pairs a start with the end before it: an end at 1.0 and the next start at 1.6 give 0.6,
      // which fits the vampire bat's range and is far too long for the bat. The first start has no
      // earlier end and is skipped.
      const float gap = starts[i] - ends[i - 1];
      EXPECT_GE(gap, c.minGap);
      EXPECT_LE(gap, c.maxGap);
    }
    e->destroy();
    for (const auto& h : game_->heroList) fh::GameObject::destroy(h);
    game_->heroList.clear();
    world_->step();
  }
}

TEST_F(EnemyKindsTest, MeleeStrikeHitsOnlyTheNearestHeroEvenDeadOrHidden) {
  EnemyScript* e = spawn("Bat", {0, 0, 0});
  world_->step();
  // Nearest is dead: nobody is struck, not even the living one also in reach.
  HeroScript* dead = addHero({0.5f, 0, 0.5f}, "dead");
  dead->isDie = true;
  // This hero is 1.27 away against 0.71 for the dead one, so the strike picks the dead hero and
  // does not move on to the next.
  HeroScript* alive = addHero({0.9f, 0, 0.9f}, "alive");
  // Triggers the strike by hand. No step runs between the strikes, so the distances stay as
  // placed.
  e->gameObject().sendMessage("onAtk");
  EXPECT_EQ(dead->cur_hp, 1000);
  EXPECT_EQ(alive->cur_hp, 1000);
  // Nearest is hidden: it is struck all the same.
  dead->isDie = false;
  hide(dead);
  e->gameObject().sendMessage("onAtk");
  EXPECT_EQ(dead->cur_hp, 1000 - e->getAtk());
  EXPECT_EQ(alive->cur_hp, 1000);
  // Nearest out of reach: nothing.
  game_->heroList.clear();
  // 4.24 away, and the only hero left in the list.
  HeroScript* far = addHero({3, 0, 3}, "far");
  e->gameObject().sendMessage("onAtk");
  EXPECT_EQ(far->cur_hp, 1000);
}

TEST_F(EnemyKindsTest, HiddenHeroIsNeverTargetedByTheModel) {
  REQUIRE_TARGET_LIST();
  HeroScript* hero = addHero({0.6f, 0, 0.7f});
  hide(hero);
  EnemyScript* e = spawn("Bat", {0, 0, 0});
  // The model skips a hidden hero when it looks for a target, unlike the melee strike itself,
  // which still hits one that is nearest.
  world_->runFor(2.0f);
  EXPECT_FALSE(e->isAttacking);
  EXPECT_FALSE(e->isFollowHero);
  EXPECT_EQ(hero->cur_hp, 1000);
}

TEST_F(EnemyKindsTest, SpitLeavesTheMouthAimedAtTheAttackStartHitPoint) {
  struct Case {
    const char* kind;
    const char* mouth;
    const char* projectile;
  };
  for (const Case& c : {Case{"VampireBat", "RigJawGizmo", "VampireBatAtk"},
                        Case{"Toadstool", "RigHeadGizmo/mouth", "ToadstoolAtk"}}) {
    SCOPED_TRACE(c.kind);
    EnemyScript* e = spawn(c.kind, {0, 0, 0});
    world_->step();
    const fh::Vec3 mouth = e->gameObject().findChild(c.mouth)->transform().position();
    // Set by hand in place of an attack start. No step follows before the checks, so the shot is
    // still exactly at the mouth.
    e->curAtkTargetPos = {4, 1, 5};
    e->gameObject().sendMessage("onAtk");
    ASSERT_EQ(flyobj_->childCount(), 1u);
    fh::GameObject* shot = flyobj_->child(0);
    EXPECT_EQ(shot->name(), c.projectile);
    EXPECT_EQ(shot->getComponent<EnemyFlyObj>()->atk, e->getAtk());
    const fh::Vec3 p = shot->transform().position();
    EXPECT_NEAR(p.x, mouth.x, 1e-4);
    EXPECT_NEAR(p.y, mouth.y, 1e-4);
    EXPECT_NEAR(p.z, mouth.z, 1e-4);
    const fh::Vec3 f = shot->transform().forward();
    // The aim runs from the mouth to the target point, not from the enemy's origin, so the height
    // difference between the two counts.
    const fh::Vec3 want = (fh::Vec3{4, 1, 5} - mouth).normalized();
    EXPECT_NEAR(f.x, want.x, 1e-3);
    EXPECT_NEAR(f.y, want.y, 1e-3);
    EXPECT_NEAR(f.z, want.z, 1e-3);
    fh::GameObject::destroy(shot);
    e->destroy();
    world_->step();
  }
}

TEST_F(EnemyKindsTest, HitReactionIsNotRestartedAndEndsInACounterAttack) {
  HeroScript* hero = addHero({0.6f, 0, 0.7f});
  EnemyScript* e = spawn("Bat", {0, 0, 0});
  world_->step();
  game_->isStart = false;  // only the reaction runs
  e->hit(1, hero);
  EXPECT_TRUE(e->isAttacking);
  EXPECT_EQ(clip(e), "damage");
  EXPECT_EQ(animSpeed(e), 2);
  world_->runFor(0.1f);
  const auto* anim = e->gameObject().getComponent<fh::Animator>();
  // At double speed, 0.1 s covers 0.2 s of the 0.5 s clip, so this is about 0.4; a restart would
  // drop it back towards 0.
  const float before = anim->normalizedTime();
  e->hit(1, hero);
  EXPECT_GE(anim->normalizedTime(), before);  // continues
  world_->runFor(0.2f);  // the 0.5 s clip at double speed has ended
  EXPECT_TRUE(e->isAttacking);
  // rfind with position 0 tests for a prefix, so either "attack1" or "attack2" passes.
  EXPECT_EQ(clip(e).rfind("attack", 0), 0u) << clip(e);
  EXPECT_EQ(animSpeed(e), row(1).atkSpeed);
  EXPECT_NEAR(e->curAtkTargetPos.y, 1, 1e-4);  // the hero's "hitPoint"
}

TEST_F(EnemyKindsTest, HitReactionWithNobodyInReachGoesBackToIdle) {
  HeroScript* hero = addHero({20, 0, 20});
  EnemyScript* e = spawn("Spider1", {0, 0, 0});
  world_->step();
  // With the match not running, the return to idle has to come from the reaction's own end and not
  // from the model's update.
  game_->isStart = false;
  e->hit(1, hero);
  world_->runFor(0.3f);
  EXPECT_FALSE(e->isAttacking);
  EXPECT_EQ(clip(e), "idle");
  EXPECT_EQ(animSpeed(e), 1);
}

TEST_F(EnemyKindsTest, KindWithoutRepelTakesNoReaction) {
  HeroScript* hero = addHero({20, 0, 20});
  EnemyScript* e = spawn("Ghost2", {0, 0, 0});  // isCanRepel 0
  world_->step();
  e->hit(1, hero);
  EXPECT_FALSE(e->isAttacking);
  EXPECT_NE(clip(e), "damage");
}

TEST_F(EnemyKindsTest, DeathClipEndRemovesTheObject) {
  HeroScript* hero = addHero({20, 0, 20});
  EnemyScript* e = spawn("Toadstool", {0, 0, 0});
  world_->step();
  // Taken before the kill, because e itself must not be used once the object has been destroyed.
  fh::Ref<fh::GameObject> obj = e->gameObject().ref();
  e->hit(100000, hero);
  world_->runFor(1.3f);  // "die" is 1.2 s
  EXPECT_FALSE(obj);
  EXPECT_EQ(enemys_->childCount(), 0u);
}
