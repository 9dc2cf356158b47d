#include "game/enemies/EnemyActionSpiderBoss.h"

FH_REGISTER_COMPONENT(EnemyActionSpiderBoss)

void EnemyActionSpiderBoss::reflect(fh::Reflect<EnemyActionSpiderBoss>& r) {
  r.handler("onAtk", &EnemyActionSpiderBoss::onAtk)
      .handler("onSkill", &EnemyActionSpiderBoss::onSkill);
}

void EnemyActionSpiderBoss::idle() {}

void EnemyActionSpiderBoss::run() {}

void EnemyActionSpiderBoss::attack() {}

void EnemyActionSpiderBoss::skill() {}

void EnemyActionSpiderBoss::die() {}

void EnemyActionSpiderBoss::onAtk() {}

void EnemyActionSpiderBoss::onSkill() {}
