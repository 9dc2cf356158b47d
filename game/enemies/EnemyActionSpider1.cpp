#include "game/enemies/EnemyActionSpider1.h"

FH_REGISTER_COMPONENT(EnemyActionSpider1)

void EnemyActionSpider1::reflect(fh::Reflect<EnemyActionSpider1>& r) {
  r.handler("onAtk", &EnemyActionSpider1::onAtk);
}

void EnemyActionSpider1::idle() {}

void EnemyActionSpider1::run() {}

void EnemyActionSpider1::attack() {}

void EnemyActionSpider1::die() {}

void EnemyActionSpider1::onAtk() {}
