/*
 * Declares a ranged kind whose onAtk fires a projectile instead of striking; it has no skill
 * override, so skill() does nothing.
 */
#pragma once
// enemyId 13: spits "Prefabs/Game/EnemyFlyObj/ToadstoolAtk" from "RigHeadGizmo/mouth".
#include "game/enemies/EnemyActionBase.h"

class EnemyActionToadstool : public EnemyActionBase {
  FH_COMPONENT(EnemyActionToadstool, EnemyActionBase)

public:
  void idle() override;
  void run() override;
  void attack() override;
  void die() override;

  // Attack clip event.
  void onAtk();

  static void reflect(fh::Reflect<EnemyActionToadstool>& r);
};
