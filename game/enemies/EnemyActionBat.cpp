/*
 * Plays the shared base states on the model's calls, drawing attack1 or attack2 for an attack; the
 * clip's onAtk event, bound in reflect, lands the melee strike.
 */
#include "game/enemies/EnemyActionBat.h"

#include <string>

#include "game/common/RandomUtil.h"

FH_REGISTER_COMPONENT(EnemyActionBat)

void EnemyActionBat::reflect(fh::Reflect<EnemyActionBat>& r) {
  r.handler("onAtk", &EnemyActionBat::onAtk);
}

void EnemyActionBat::idle() { playIdle(); }

void EnemyActionBat::run() { playRun(1); }

void EnemyActionBat::attack() { playAttack("attack" + std::to_string(RandomUtil::getRandom(1, 2, 0))); }

void EnemyActionBat::die() { playDie(); }

void EnemyActionBat::onAtk() { meleeStrike(); }
