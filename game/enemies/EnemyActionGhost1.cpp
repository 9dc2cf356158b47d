/*
 * Plays the shared base states with a single attack clip, whose onAtk event, bound in reflect,
 * lands the melee strike.
 */
#include "game/enemies/EnemyActionGhost1.h"

FH_REGISTER_COMPONENT(EnemyActionGhost1)

void EnemyActionGhost1::reflect(fh::Reflect<EnemyActionGhost1>& r) {
  r.handler("onAtk", &EnemyActionGhost1::onAtk);
}

void EnemyActionGhost1::idle() { playIdle(); }

void EnemyActionGhost1::run() { playRun(1); }

void EnemyActionGhost1::attack() { playAttack("attack1"); }

void EnemyActionGhost1::die() { playDie(); }

void EnemyActionGhost1::onAtk() { meleeStrike(); }
