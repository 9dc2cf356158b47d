// The hero action framework: registration with the hero model, the end events of the attack,
// skill and death clips, and the helpers the hero classes share (state play, mana strip, mana
// gain while running).
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/character_controller.h"
#include "tests/game/battle/HeroTestSupport.h"

namespace {

using hero_test::HeroWorld;

class HeroActionBaseTest : public HeroWorld {
protected:
  // The end events chain attacks and skills only once the battle runs (before it, only walking).
  void startFighting() {
    game_->isStart = true;
    addFloor();
  }
};

TEST_F(HeroActionBaseTest, RegistersWithTheHeroModelWhenCreated) {
  fh::Ref<fh::GameObject> obj = world().instantiate("Prefabs/HeroTest/Hero");
  HeroTestAction* action = obj->getComponent<HeroTestAction>();
  HeroScript* hero = obj->getComponent<HeroScript>();
  EXPECT_EQ(hero->heroActionBase.get(), action);
  EXPECT_EQ(action->heroScript.get(), hero);
  EXPECT_EQ(action->animator.get(), obj->getComponent<fh::Animator>());
  EXPECT_EQ(action->character.get(), obj->getComponent<fh::CharacterController>());
  EXPECT_FALSE(action->isHideBody);
  EXPECT_FALSE(action->isSkilling);
}

TEST_F(HeroActionBaseTest, TheBaseSlotsDoNothing) {
  fh::GameObject* obj = world().create("Plain").get();
  HeroScript* hero = obj->addComponent<HeroScript>();
  HeroActionBase* action = obj->addComponent<HeroActionBase>();
  EXPECT_EQ(hero->heroActionBase.get(), action);
  hero->heroAction = HeroAction::Run;
  action->idle();
  action->run();
  action->attack();
  action->skill();
  action->die();
  action->relive();
  action->base_update();
  EXPECT_EQ(hero->heroAction, HeroAction::Run);
  EXPECT_TRUE(action->checkIsCanUseSkill());
  EXPECT_EQ(action->getHeroAction(), HeroAction::Idle);
}

TEST_F(HeroActionBaseTest, TheEndOfAnAttackAttacksAgainWhileATargetIsInReach) {
  HeroScript* hero = spawn(2);  // reach 2
  HeroTestAction* action = actionOf(hero);
  startFighting();
  fh::GameObject* enemy = addEnemy({0, 0, 1.5f});
  hero->checkAtk(false);
  ASSERT_EQ(action->attackCount, 1);
  // The warrior's attack clip raises onAtkEnd at its end and the next attack starts.
  world().runFor(0.75f);
  EXPECT_EQ(action->attackCount, 2);
  // Target gone: the next end goes idle.
  EnemyManager::removeEnemy(enemy);
  world().runFor(0.75f);
  EXPECT_EQ(action->attackCount, 2);
  EXPECT_EQ(action->idleCount, 1);
  EXPECT_EQ(hero->heroAction, HeroAction::Idle);
}

TEST_F(HeroActionBaseTest, AnAttackSpeedOfTwoDoublesTheAttackRate) {
  HeroScript* hero = spawn(2);
  HeroTestAction* action = actionOf(hero);
  startFighting();
  addEnemy({0, 0, 1.5f});
  hero->heroAddData.atkSpeed = 1.0f;  // 1 + 1
  hero->checkAtk(false);
  world().runFor(0.75f);  // about one clip length at speed 1: two attacks at speed 2
  EXPECT_EQ(action->attackCount, 3);
}

TEST_F(HeroActionBaseTest, TheEndOfTheSkillReleasesTheStickAndGoesOn) {
  HeroScript* hero = spawn(2);
  HeroTestAction* action = actionOf(hero);
  startFighting();
  action->isSkilling = true;
  hero->heroAction = HeroAction::Skill;
  action->onSkillEnd();
  EXPECT_FALSE(action->isSkilling);
  EXPECT_EQ(action->idleCount, 1);  // nothing in reach
  addEnemy({0, 0, 1});
  action->onSkillEnd();
  EXPECT_EQ(action->attackCount, 1);
}

TEST_F(HeroActionBaseTest, TheEndOfTheDeathCallsTheControllersHeroDie) {
  HeroScript* hero = spawn(2);
  actionOf(hero)->onDieEnd();
  EXPECT_EQ(dieProbe_->count, 1);
  // Without a battle the event is dropped with a warning.
  GameScript::s_instance = {};
  actionOf(hero)->onDieEnd();
  EXPECT_EQ(dieProbe_->count, 1);
  EXPECT_TRUE(world().log().contains("no battle running"));
}

TEST_F(HeroActionBaseTest, PlayActionSetsTheActionSpeedAndState) {
  HeroScript* hero = spawn(2);
  HeroTestAction* action = actionOf(hero);
  fh::Animator* animator = hero->gameObject().getComponent<fh::Animator>();
  action->playAction(HeroAction::Run, "run", 0.5f, false);
  EXPECT_EQ(hero->heroAction, HeroAction::Run);
  EXPECT_FLOAT_EQ(animator->getSpeed(), 0.5f);
  EXPECT_EQ(animator->currentStateName(), "run");
  world().step(6);
  const float t = animator->normalizedTime();
  EXPECT_GT(t, 0.0f);
  action->playAction(HeroAction::Run, "run", 0.5f, false);  // continues
  EXPECT_FLOAT_EQ(animator->normalizedTime(), t);
  action->playAction(HeroAction::Run, "run", 0.5f, true);  // restarts
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);
}

TEST_F(HeroActionBaseTest, ManaGrowsOnlyWhileTheRunClipPlays) {
  HeroScript* hero = spawn(2);  // 0.6 a frame, pool 100
  HeroTestAction* action = actionOf(hero);
  game_->isStart = true;
  addFloor();
  world().runFor(1.0f);  // standing: idle clip
  EXPECT_EQ(hero->cur_mp, 0);
  action->playAction(HeroAction::Run, "run", 1, false);
  world().step(60);  // one second at 60 frames per second
  EXPECT_NEAR(hero->cur_mp, 60 * 0.6f, 0.01f);
  world().step(120);
  EXPECT_FLOAT_EQ(hero->cur_mp, 100.0f);  // capped at the pool
  action->setMP(25);
  EXPECT_FLOAT_EQ(hero->cur_mp, 25.0f);
}

TEST_F(HeroActionBaseTest, ReviveReturnsToIdle) {
  HeroScript* hero = spawn(2);
  hero->hit(5000);
  ASSERT_EQ(hero->heroAction, HeroAction::Die);
  hero->relive();
  EXPECT_EQ(hero->heroAction, HeroAction::Idle);
  EXPECT_EQ(hero->gameObject().getComponent<fh::Animator>()->currentStateName(), "idle");
}

}  // namespace
