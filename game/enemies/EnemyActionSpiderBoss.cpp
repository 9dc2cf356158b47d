#include "game/enemies/EnemyActionSpiderBoss.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "game/battle/GameScript.h"
#include "game/common/RandomUtil.h"
#include "game/enemies/EnemyScript.h"

FH_REGISTER_COMPONENT(EnemyActionSpiderBoss)

namespace {

constexpr int kSummonCount = 5;

fh::Animator* animatorOf(EnemyActionBase& a) {
  return a.animator ? a.animator.get() : a.gameObject().getComponent<fh::Animator>();
}
EnemyScript* modelOf(EnemyActionBase& a) {
  return a.enemyScript ? a.enemyScript.get() : a.gameObject().getComponent<EnemyScript>();
}

}  // namespace

void EnemyActionSpiderBoss::reflect(fh::Reflect<EnemyActionSpiderBoss>& r) {
  r.handler("onAtk", &EnemyActionSpiderBoss::onAtk)
      .handler("onSkill", &EnemyActionSpiderBoss::onSkill);
}

void EnemyActionSpiderBoss::idle() {
  if (fh::Animator* a = animatorOf(*this)) {
    a->setSpeed(1);
    a->play("idle");
  }
}

void EnemyActionSpiderBoss::run() {
  if (fh::Animator* a = animatorOf(*this)) {
    a->setSpeed(1);
    a->play("run");
  }
}

void EnemyActionSpiderBoss::attack() {
  fh::Animator* a = animatorOf(*this);
  EnemyScript* model = modelOf(*this);
  const std::string state = "attack" + std::to_string(RandomUtil::getRandom(1, 3, 0));
  if (!a) return;
  if (model) a->setSpeed(model->getAtkSpeed());
  a->playFromStart(state);
}

void EnemyActionSpiderBoss::skill() {
  if (fh::Animator* a = animatorOf(*this)) a->playFromStart("skill");
}

void EnemyActionSpiderBoss::die() {
  if (fh::Animator* a = animatorOf(*this)) {
    a->setSpeed(1);
    a->playFromStart("die");
  }
}

void EnemyActionSpiderBoss::onAtk() { meleeStrike(); }

void EnemyActionSpiderBoss::onSkill() {
  // The summons go into the map's "enemys" so that they count for the level clear.
  GameScript* game = GameScript::s_instance.get();
  fh::GameObject* map = game ? game->curMapObj.get() : nullptr;
  fh::GameObject* enemys = map ? map->findChild("enemys") : nullptr;
  if (!enemys)
    fh::log().error("EnemyActionSpiderBoss on '{}': the current map has no \"enemys\"; summons placed at top level",
                     gameObject().name());
  const fh::Vec3 bossPos = transform().position();
  for (int i = 0; i < kSummonCount; ++i) {
    fh::Ref<fh::GameObject> spider = fh::Prefab::instantiate("Prefabs/Enemys/Spider1", enemys);
    if (!spider) return;  // missing template: logged by the loader
    const int x = RandomUtil::getRandom(1, 2, 0);
    const int z = RandomUtil::getRandom(1, 3, 0);
    spider->transform().setPosition(bossPos + fh::Vec3{static_cast<float>(x), 0, static_cast<float>(z)});
  }
}
