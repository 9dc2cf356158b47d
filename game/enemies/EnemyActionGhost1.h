/*
 * Declares a kind without a skill override, so the base's empty skill() stands and starts no
 * animator state.
 */
#pragma once
// enemyId 10: melee.
#include "game/enemies/EnemyActionBase.h"

class EnemyActionGhost1 : public EnemyActionBase {
  FH_COMPONENT(EnemyActionGhost1, EnemyActionBase)

public:
  void idle() override;
  void run() override;
  void attack() override;
  void die() override;

  // Attack clip event.
  void onAtk();

  static void reflect(fh::Reflect<EnemyActionGhost1>& r);
};
