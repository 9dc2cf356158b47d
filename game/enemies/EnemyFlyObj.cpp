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

void EnemyFlyObj::update() {
  const fh::Vec3 step{0, 0, speed * fh::Time::deltaTime()};
  fh::Transform& t = transform();
  // Under parents of even scale the step along its own axis is simply rotated into the parent's
  // space: the same as translate() without building the parents' matrices (many are in flight).
  float scale = 1;
  for (fh::Transform* p = t.parent(); p; p = p->parent()) {
    const fh::Vec3 s = p->localScale();
    if (s.x != s.y || s.x != s.z || s.x == 0) {
      t.translate(step);
      return;
    }
    scale *= s.x;
  }
  t.setLocalPosition(t.localPosition() + (t.localRotation() * step) / scale);
}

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
