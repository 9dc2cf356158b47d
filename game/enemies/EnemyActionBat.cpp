#include "game/enemies/EnemyActionBat.h"

FH_REGISTER_COMPONENT(EnemyActionBat)

void EnemyActionBat::reflect(fh::Reflect<EnemyActionBat>& r) {
  r.handler("onAtk", &EnemyActionBat::onAtk);
}

void EnemyActionBat::idle() {}

void EnemyActionBat::run() {}

void EnemyActionBat::attack() {}

void EnemyActionBat::die() {}

void EnemyActionBat::onAtk() {}
