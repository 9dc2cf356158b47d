/*
 * Plays the shared base states; on onAtk it spits from the jaw at curAtkTargetPos, the point
 * EnemyScript stored when the attack began, not the hero's present place.
 */
#include "game/enemies/EnemyActionVampireBat.h"

FH_REGISTER_COMPONENT(EnemyActionVampireBat)

void EnemyActionVampireBat::reflect(fh::Reflect<EnemyActionVampireBat>& r) {
  r.handler("onAtk", &EnemyActionVampireBat::onAtk);
}

void EnemyActionVampireBat::idle() { playIdle(); }

void EnemyActionVampireBat::run() { playRun(1); }

void EnemyActionVampireBat::attack() { playAttack("attack1"); }

void EnemyActionVampireBat::die() { playDie(); }

void EnemyActionVampireBat::onAtk() { spit("Prefabs/Game/EnemyFlyObj/VampireBatAtk", "RigJawGizmo"); }
