#include "game/battle/HeroFlyObj.h"

#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/tween/Tween.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/common/CommonUtil.h"
#include "game/enemies/EnemyScript.h"
#include "game/platform/PlatformUtil.h"

FH_REGISTER_COMPONENT(HeroFlyObj)

void HeroFlyObj::reflect(fh::Reflect<HeroFlyObj>& r) {
  r.field("heroFlyObjType", &HeroFlyObj::heroFlyObjType)
      .field("heroScript", &HeroFlyObj::heroScript)
      .field("atk", &HeroFlyObj::atk);
}

void HeroFlyObj::init(HeroScript* shooter, int damage) {
  heroScript = shooter ? shooter->ref<HeroScript>() : fh::Ref<HeroScript>();
  atk = damage;
}

fh::GameObject* HeroFlyObj::spawn(const std::string& path, fh::Vec3 pos) {
  fh::GameObject* parent = nullptr;
  if (GameScript::s_instance) parent = GameScript::s_instance->flyobjTrans.get();
  fh::Ref<fh::GameObject> obj = fh::Prefab::instantiate(path, parent);
  if (!obj) return nullptr;
  obj->transform().setPosition(pos);
  return obj.get();
}

void HeroFlyObj::fly(fh::Vec3 to, float duration) {
  fh::Ref<HeroFlyObj> self = ref<HeroFlyObj>();
  // The tween dies with the projectile, so an early hit simply ends the flight.
  fh::Tween::move(gameObject().ref(), to, duration).setEase(fh::Ease::Linear).onComplete([self] {
    if (self) self->landedStep_ = fh::Physics::instance().stepCount();
  });
}

void HeroFlyObj::update() {
  // Tweens run after the physics steps, so no step has seen the last stretch of the flight yet:
  // removing the projectile at once would miss an enemy right at the end (the aim point is inside
  // the target). It stays for one step, whose contacts (swept from the previous step) hit it.
  if (landedStep_ >= 0 && !gameObject().isDestroying() && fh::Physics::instance().stepCount() > landedStep_)
    fh::GameObject::destroy(&gameObject());
}

bool HeroFlyObj::shoot(const std::string& path, fh::Vec3 from, HeroScript& shooter, fh::GameObject& target,
                       float secondsPerUnit) {
  const float d = (shooter.transform().position() - target.transform().position()).length();
  const fh::Vec3 aim = CommonUtil::hitPointOf(target);
  fh::GameObject* obj = spawn(path, from);
  if (!obj) return false;
  HeroFlyObj* shot = obj->getComponent<HeroFlyObj>();
  obj->transform().lookAt(aim);
  if (!shot) {
    fh::log().error("HeroFlyObj.shoot: '{}' has no HeroFlyObj", obj->name());
    fh::GameObject::destroy(obj);
    return false;
  }
  shot->init(&shooter, shooter.getAtk());
  shot->fly(aim, (d + 1) * secondsPerUnit);
  return true;
}

void HeroFlyObj::onTriggerEnter(fh::Collider& other) {
  if (heroFlyObjType == HeroFlyObjType::Null) return;
  // Already spent this step (two enemies touched at once): only the first one counts.
  if (gameObject().isDestroying()) return;
  fh::GameObject& obj = other.gameObject();
  if (obj.compareTag("Enemy")) {
    PlatformUtil::getInstance()->vibrate();
    EnemyScript* enemy = obj.getComponent<EnemyScript>();
    if (enemy && heroScript) {
      const int dealt = enemy->hit(atk, heroScript.get());
      heroScript->damageEnemy(dealt);
    }
    fh::GameObject::destroy(&gameObject());
  } else if (obj.compareTag("Wall")) {
    fh::GameObject::destroy(&gameObject());
  }
}
