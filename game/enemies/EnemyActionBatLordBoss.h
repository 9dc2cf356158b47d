#pragma once
// enemyId 3, boss: attacks "attack1"/"attack2"; skill "skill1" fires two rings of bolts
// ("Prefabs/Game/BatBossSkill"): 18 bolts 20 degrees apart, then 24 bolts 15 degrees apart offset
// by 7.5 degrees, each flying 30 units.
#include "game/enemies/EnemyActionBase.h"

class EnemyActionBatLordBoss : public EnemyActionBase {
  FH_COMPONENT(EnemyActionBatLordBoss, EnemyActionBase)

public:
  void idle() override;
  void run() override;
  void attack() override;
  void skill() override;
  void die() override;

  // Attack clip event: melee strike.
  void onAtk();
  // Skill clip events: the ring of 18 bolts, the ring of 24.
  void onSkill1();
  void onSkill2();

  static void reflect(fh::Reflect<EnemyActionBatLordBoss>& r);
};
