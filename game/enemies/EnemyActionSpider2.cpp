#include "game/enemies/EnemyActionSpider2.h"

FH_REGISTER_COMPONENT(EnemyActionSpider2)

void EnemyActionSpider2::reflect(fh::Reflect<EnemyActionSpider2>& r) {
  r.handler("onAtk", &EnemyActionSpider2::onAtk)
      .handler("onSkill", &EnemyActionSpider2::onSkill);
}

void EnemyActionSpider2::idle() {}

void EnemyActionSpider2::run() {}

void EnemyActionSpider2::attack() {}

void EnemyActionSpider2::die() {}

void EnemyActionSpider2::skill() {}

void EnemyActionSpider2::onAtk() {}
