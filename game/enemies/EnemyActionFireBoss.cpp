#include "game/enemies/EnemyActionFireBoss.h"

FH_REGISTER_COMPONENT(EnemyActionFireBoss)

void EnemyActionFireBoss::reflect(fh::Reflect<EnemyActionFireBoss>& r) {
  r.handler("onAtk", &EnemyActionFireBoss::onAtk)
      .handler("onSkill", &EnemyActionFireBoss::onSkill)
      .handler("onFireEnd", &EnemyActionFireBoss::onFireEnd);
}

void EnemyActionFireBoss::idle() {}

void EnemyActionFireBoss::run() {}

void EnemyActionFireBoss::attack() {}

void EnemyActionFireBoss::skill() {}

void EnemyActionFireBoss::die() {}

void EnemyActionFireBoss::onAtk() {}

void EnemyActionFireBoss::onSkill() {}

void EnemyActionFireBoss::onFireEnd() {}
