#include "game/enemies/EnemyActionBatLordBoss.h"

FH_REGISTER_COMPONENT(EnemyActionBatLordBoss)

void EnemyActionBatLordBoss::reflect(fh::Reflect<EnemyActionBatLordBoss>& r) {
  r.handler("onAtk", &EnemyActionBatLordBoss::onAtk)
      .handler("onSkill1", &EnemyActionBatLordBoss::onSkill1)
      .handler("onSkill2", &EnemyActionBatLordBoss::onSkill2);
}

void EnemyActionBatLordBoss::idle() {}

void EnemyActionBatLordBoss::run() {}

void EnemyActionBatLordBoss::attack() {}

void EnemyActionBatLordBoss::skill() {}

void EnemyActionBatLordBoss::die() {}

void EnemyActionBatLordBoss::onAtk() {}

void EnemyActionBatLordBoss::onSkill1() {}

void EnemyActionBatLordBoss::onSkill2() {}
