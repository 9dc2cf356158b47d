#include "game/enemies/EnemyActionVampireBat.h"

FH_REGISTER_COMPONENT(EnemyActionVampireBat)

void EnemyActionVampireBat::reflect(fh::Reflect<EnemyActionVampireBat>& r) {
  r.handler("onAtk", &EnemyActionVampireBat::onAtk);
}

void EnemyActionVampireBat::idle() {}

void EnemyActionVampireBat::run() {}

void EnemyActionVampireBat::attack() {}

void EnemyActionVampireBat::die() {}

void EnemyActionVampireBat::onAtk() {}
