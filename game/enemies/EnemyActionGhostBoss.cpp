#include "game/enemies/EnemyActionGhostBoss.h"

FH_REGISTER_COMPONENT(EnemyActionGhostBoss)

void EnemyActionGhostBoss::reflect(fh::Reflect<EnemyActionGhostBoss>& r) {
  r.handler("onAtk", &EnemyActionGhostBoss::onAtk)
      .handler("onSkill", &EnemyActionGhostBoss::onSkill);
}

void EnemyActionGhostBoss::idle() {}

void EnemyActionGhostBoss::run() {}

void EnemyActionGhostBoss::attack() {}

void EnemyActionGhostBoss::skill() {}

void EnemyActionGhostBoss::die() {}

void EnemyActionGhostBoss::onAtk() {}
