#pragma once
// enemyId 5: melee; runs with the run clip at double speed; a "skill" state.
#include "game/enemies/EnemyActionBase.h"

class EnemyActionSpider2 : public EnemyActionBase {
  FH_COMPONENT(EnemyActionSpider2, EnemyActionBase)

public:
  void idle() override;
  void run() override;
  void attack() override;
  void die() override;
  void skill() override;
  void onSkill() {}  // the skill is animation only

  // Attack clip event.
  void onAtk();

  static void reflect(fh::Reflect<EnemyActionSpider2>& r);
};
