#include "game/enemies/EnemyFlyObj.h"

FH_REGISTER_COMPONENT(EnemyFlyObj)

void EnemyFlyObj::reflect(fh::Reflect<EnemyFlyObj>& r) {
  r.field("enemyFiyObjType", &EnemyFlyObj::enemyFiyObjType)
      .field("atk", &EnemyFlyObj::atk)
      .field("speed", &EnemyFlyObj::speed);
}

void EnemyFlyObj::update() {}

void EnemyFlyObj::onTriggerEnter(fh::Collider&) {}
