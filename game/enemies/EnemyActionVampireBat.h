#pragma once
// enemyId 2: spits "Prefabs/Game/EnemyFlyObj/VampireBatAtk" from "RigJawGizmo"; waits 0.50 to 1.00 s between attacks.
#include "game/enemies/EnemyActionBase.h"

class EnemyActionVampireBat : public EnemyActionBase {
  FH_COMPONENT(EnemyActionVampireBat, EnemyActionBase)

public:
  void idle() override;
  void run() override;
  void attack() override;
  void die() override;

  // Attack clip event.
  void onAtk();

  static void reflect(fh::Reflect<EnemyActionVampireBat>& r);
};
