#pragma once
// Hero id 4: throws a magic bolt at the nearest enemy; with full mana drops a damage area
// ("Prefabs/Game/MageSkill" + weapon id) on its target. The stick is ignored from skill() until
// the strike event.
#include "game/battle/HeroActionBase.h"

class HeroActionMage : public HeroActionBase {
  FH_COMPONENT(HeroActionMage, HeroActionBase)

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

  // Attack clip event: a bolt towards the target's "hitPoint".
  void onAtk();
  // Skill clip event: ends isSkilling and drops the area at the target.
  void onSkill();

  static void reflect(fh::Reflect<HeroActionMage>& r);
};
