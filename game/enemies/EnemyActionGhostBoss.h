#pragma once
// enemyId 12, boss: attacks "attack1" to "attack3"; its skill is animation only.
#include "game/enemies/EnemyActionBase.h"

class EnemyActionGhostBoss : public EnemyActionBase {
  FH_COMPONENT(EnemyActionGhostBoss, EnemyActionBase)

public:
  void idle() override;
  void run() override;
  void attack() override;
  void skill() override;
  void die() override;

  // Attack clip event: melee strike.
  void onAtk();
  void onSkill() {}  // the skill is animation only

  static void reflect(fh::Reflect<EnemyActionGhostBoss>& r);
};
