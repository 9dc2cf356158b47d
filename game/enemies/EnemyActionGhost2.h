#pragma once
// enemyId 11: melee; "attack1" or "attack2" drawn at random; a "skill" state.
#include "game/enemies/EnemyActionBase.h"

class EnemyActionGhost2 : public EnemyActionBase {
  FH_COMPONENT(EnemyActionGhost2, EnemyActionBase)

public:
  void idle() override;
  void run() override;
  void attack() override;
  void die() override;
  void skill() override;
  void onSkill() {}  // the skill is animation only

  // Attack clip event.
  void onAtk();

  static void reflect(fh::Reflect<EnemyActionGhost2>& r);
};
