#pragma once
// Hero id 2: hits the nearest enemy; with full mana strikes every enemy around it (the skill
// clip raises onSkill with a damage factor per strike).
#include "game/battle/HeroActionBase.h"

class HeroActionWarrior : public HeroActionBase {
  FH_COMPONENT(HeroActionWarrior, HeroActionBase)

public:
  void idle() override;
  void run() override;
  void attack() override;
  void skill() override;
  void die() override;
  void relive() override { idle(); }
  void base_update() override;
  bool checkIsCanUseSkill() override;
  HeroAction getHeroAction() override;

  // Attack clip event: strikes the nearest enemy in reach.
  void onAtk();
  // Skill clip event: every living enemy within skillRange struck once, getAtk() x xishu x trunc(param1).
  void onSkill(int xishu);
  void onEffect();

  static void reflect(fh::Reflect<HeroActionWarrior>& r);
};
