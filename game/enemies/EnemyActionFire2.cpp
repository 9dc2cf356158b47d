#include "game/enemies/EnemyActionFire2.h"

FH_REGISTER_COMPONENT(EnemyActionFire2)

void EnemyActionFire2::reflect(fh::Reflect<EnemyActionFire2>& r) {
  r.handler("onAtk", &EnemyActionFire2::onAtk)
      .handler("onSkill", &EnemyActionFire2::onSkill);
}

void EnemyActionFire2::idle() {}

void EnemyActionFire2::run() {}

void EnemyActionFire2::attack() {}

void EnemyActionFire2::die() {}

void EnemyActionFire2::skill() {}

void EnemyActionFire2::onAtk() {}
