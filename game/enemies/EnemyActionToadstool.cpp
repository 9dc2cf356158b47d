/*
 * Plays the shared base states; on onAtk it spits at curAtkTargetPos, which EnemyScript fixed when
 * the attack began, so a hero who moves meanwhile can dodge.
 */
#include "game/enemies/EnemyActionToadstool.h"

FH_REGISTER_COMPONENT(EnemyActionToadstool)

void EnemyActionToadstool::reflect(fh::Reflect<EnemyActionToadstool>& r) {
  r.handler("onAtk", &EnemyActionToadstool::onAtk);
}

void EnemyActionToadstool::idle() { playIdle(); }

void EnemyActionToadstool::run() { playRun(1); }

void EnemyActionToadstool::attack() { playAttack("attack1"); }

void EnemyActionToadstool::die() { playDie(); }

void EnemyActionToadstool::onAtk() { spit("Prefabs/Game/EnemyFlyObj/ToadstoolAtk", "RigHeadGizmo/mouth"); }
