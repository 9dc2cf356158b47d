#pragma once
// enemyId 6, boss: attacks "attack1" to "attack3"; skill "skill" summons five
// "Prefabs/Enemys/Spider1" into the map's "enemys", on the +x, +z side of the boss.
#include "game/enemies/EnemyActionBase.h"

class EnemyActionSpiderBoss : public EnemyActionBase {
  FH_COMPONENT(EnemyActionSpiderBoss, EnemyActionBase)

public:
  void idle() override;
  void run() override;
  void attack() override;
  void skill() override;
  void die() override;

  // Attack clip event: melee strike.
  void onAtk();
  // Skill clip event: the five reinforcements.
  void onSkill();

  static void reflect(fh::Reflect<EnemyActionSpiderBoss>& r);
};
