#pragma once
// enemyId 1: melee; attacks with "attack1" or "attack2" drawn at random.
#include "game/enemies/EnemyActionBase.h"

class EnemyActionBat : public EnemyActionBase {
  FH_COMPONENT(EnemyActionBat, EnemyActionBase)

public:
  void idle() override;
  void run() override;
  void attack() override;
  void die() override;

  // Attack clip event.
  void onAtk();

  static void reflect(fh::Reflect<EnemyActionBat>& r);
};
