#include "game/enemies/EnemyActionGhostBoss.h"

#include <string>

#include "engine/anim/Animator.h"
#include "game/common/RandomUtil.h"
#include "game/enemies/EnemyScript.h"

FH_REGISTER_COMPONENT(EnemyActionGhostBoss)

namespace {

fh::Animator* animatorOf(EnemyActionBase& a) {
  return a.animator ? a.animator.get() : a.gameObject().getComponent<fh::Animator>();
}
EnemyScript* modelOf(EnemyActionBase& a) {
  return a.enemyScript ? a.enemyScript.get() : a.gameObject().getComponent<EnemyScript>();
}

}  // namespace

void EnemyActionGhostBoss::reflect(fh::Reflect<EnemyActionGhostBoss>& r) {
  r.handler("onAtk", &EnemyActionGhostBoss::onAtk)
      .handler("onSkill", &EnemyActionGhostBoss::onSkill);
}

void EnemyActionGhostBoss::idle() {
  if (fh::Animator* a = animatorOf(*this)) {
    a->setSpeed(1);
    a->play("idle");
  }
}

void EnemyActionGhostBoss::run() {
  if (fh::Animator* a = animatorOf(*this)) {
    a->setSpeed(1);
    a->play("run");
  }
}

void EnemyActionGhostBoss::attack() {
  fh::Animator* a = animatorOf(*this);
  EnemyScript* model = modelOf(*this);
  const std::string state = "attack" + std::to_string(RandomUtil::getRandom(1, 3, 0));
  if (!a) return;
  if (model) a->setSpeed(model->getAtkSpeed());
  a->playFromStart(state);
}

// The ghost boss's skill is the clip alone (it vanishes and looms back); no effect in code.
void EnemyActionGhostBoss::skill() {
  if (fh::Animator* a = animatorOf(*this)) a->playFromStart("skill");
}

void EnemyActionGhostBoss::die() {
  if (fh::Animator* a = animatorOf(*this)) {
    a->setSpeed(1);
    a->playFromStart("die");
  }
}

void EnemyActionGhostBoss::onAtk() { meleeStrike(); }
