#include "game/enemies/EnemyActionToadstool.h"

FH_REGISTER_COMPONENT(EnemyActionToadstool)

void EnemyActionToadstool::reflect(fh::Reflect<EnemyActionToadstool>& r) {
  r.handler("onAtk", &EnemyActionToadstool::onAtk);
}

void EnemyActionToadstool::idle() {}

void EnemyActionToadstool::run() {}

void EnemyActionToadstool::attack() {}

void EnemyActionToadstool::die() {}

void EnemyActionToadstool::onAtk() {}
