#pragma once
// Hero id 1: shoots an arrow at the nearest enemy; with full mana lets fly fans of nine arrows,
// one fan per volley event of the skill clip (onSkill with the volley's index).
#include "game/battle/HeroActionBase.h"

class HeroActionArcher : public HeroActionBase {
  FH_COMPONENT(HeroActionArcher, HeroActionBase)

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

  // Attack clip event: an arrow towards the target's "hitPoint".
  void onAtk();
  // Skill clip event: one fan of nine arrows, unless param1 skips this volley.
  void onSkill(int index);

  static void reflect(fh::Reflect<HeroActionArcher>& r);
};
