#pragma once
// enemyId 4: melee; runs with the run clip at double speed.
#include "game/enemies/EnemyActionBase.h"

class EnemyActionSpider1 : public EnemyActionBase {
  FH_COMPONENT(EnemyActionSpider1, EnemyActionBase)

public:
  void idle() override;
  void run() override;
  void attack() override;
  void die() override;

  // Attack clip event.
  void onAtk();

  static void reflect(fh::Reflect<EnemyActionSpider1>& r);
};
