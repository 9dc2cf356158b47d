#include "game/enemies/EnemyActionGhost2.h"

FH_REGISTER_COMPONENT(EnemyActionGhost2)

void EnemyActionGhost2::reflect(fh::Reflect<EnemyActionGhost2>& r) {
  r.handler("onAtk", &EnemyActionGhost2::onAtk)
      .handler("onSkill", &EnemyActionGhost2::onSkill);
}

void EnemyActionGhost2::idle() {}

void EnemyActionGhost2::run() {}

void EnemyActionGhost2::attack() {}

void EnemyActionGhost2::die() {}

void EnemyActionGhost2::skill() {}

void EnemyActionGhost2::onAtk() {}
