#include "game/enemies/EnemyFlyObj.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "game/battle/HeroScript.h"

FH_REGISTER_COMPONENT(EnemyFlyObj)

void EnemyFlyObj::reflect(fh::Reflect<EnemyFlyObj>& r) {
  r.field("enemyFiyObjType", &EnemyFlyObj::enemyFiyObjType)
      .field("atk", &EnemyFlyObj::atk)
      .field("speed", &EnemyFlyObj::speed);
}

void EnemyFlyObj::update() { transform().translate({0, 0, speed * fh::Time::deltaTime()}); }

void EnemyFlyObj::onTriggerEnter(fh::Collider& other) {
  if (enemyFiyObjType != EnemyFlyObjType::BatBossSkill && enemyFiyObjType != EnemyFlyObjType::VampireBatAtk) return;
  // Already spent on an earlier contact of this step: one hero at most.
  if (gameObject().isDestroying()) return;
  fh::GameObject& obj = other.gameObject();
  if (obj.compareTag("Hero")) {
    if (auto* hero = obj.getComponent<HeroScript>()) hero->hit(atk);
    fh::GameObject::destroy(&gameObject());
  } else if (obj.compareTag("Floor")) {
    fh::GameObject::destroy(&gameObject());
  }
}
