#include "game/enemies/EnemyActionGhost1.h"

FH_REGISTER_COMPONENT(EnemyActionGhost1)

void EnemyActionGhost1::reflect(fh::Reflect<EnemyActionGhost1>& r) {
  r.handler("onAtk", &EnemyActionGhost1::onAtk);
}

void EnemyActionGhost1::idle() {}

void EnemyActionGhost1::run() {}

void EnemyActionGhost1::attack() {}

void EnemyActionGhost1::die() {}

void EnemyActionGhost1::onAtk() {}
