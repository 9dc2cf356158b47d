#pragma once
// enemyId 9, boss: attacks "attack1"/"attack2"; skill "skill" lights a burning zone
// ("Prefabs/Game/FireBossSkill", a child of the boss) that lasts until onFireEnd, the clip
// slowed ten times meanwhile.
#include <vector>

#include "game/enemies/EnemyActionBase.h"

class EnemyActionFireBoss : public EnemyActionBase {
  FH_COMPONENT(EnemyActionFireBoss, EnemyActionBase)

public:
  std::vector<fh::Ref<fh::GameObject>> list_skillObj;  // burning zones made and not yet put out

  void idle() override;
  void run() override;
  void attack() override;
  void skill() override;
  void die() override;

  // Attack clip event: melee strike.
  void onAtk();
  // Skill clip events: light the zone (animator speed 0.1); put every zone out (speed 1).
  void onSkill();
  void onFireEnd();

  static void reflect(fh::Reflect<EnemyActionFireBoss>& r);
};
