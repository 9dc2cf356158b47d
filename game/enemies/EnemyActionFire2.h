#pragma once
// enemyId 8: melee; "attack1" or "attack2" drawn at random; a "skill" state.
#include "game/enemies/EnemyActionBase.h"

class EnemyActionFire2 : public EnemyActionBase {
  FH_COMPONENT(EnemyActionFire2, EnemyActionBase)

public:
  void idle() override;
  void run() override;
  void attack() override;
  void die() override;
  void skill() override;
  void onSkill() {}  // the skill is animation only

  // Attack clip event.
  void onAtk();

  static void reflect(fh::Reflect<EnemyActionFire2>& r);
};
