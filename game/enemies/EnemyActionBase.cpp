/*
 * Plays an enemy's animation states and, when a clip's end handler runs, updates the flags on its
 * EnemyScript and picks what follows. damage() and onDamageEnd() form a pair around the hit
 * reaction, the latter leading into a counter-attack. meleeStrike() and spit() deliver the actual
 * damage, directly or through a flying object. onCreated() must run first, because most methods
 * use the references it stores.
 */
#include "game/enemies/EnemyActionBase.h"

#include <vector>

#include "engine/core/scratch.h"
#include "engine/anim/Animator.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/physics/character_controller.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/common/CommonUtil.h"
#include "game/enemies/EnemyFlyObj.h"
#include "game/enemies/EnemyScript.h"

FH_REGISTER_COMPONENT(EnemyActionBase)

void EnemyActionBase::reflect(fh::Reflect<EnemyActionBase>& r) {
  r.handler("onAtkEnd", &EnemyActionBase::onAtkEnd)
      .handler("onSkillEnd", &EnemyActionBase::onSkillEnd)
      .handler("onDamageEnd", &EnemyActionBase::onDamageEnd)
      .handler("onDieEnd", &EnemyActionBase::onDieEnd);
}

namespace {

// Every hero of the battle, dead and hidden ones included.
// The battle's hero nearest to `from`, whether it can be hit or not.
fh::GameObject* nearestHero(const fh::GameObject& from) {
  fh::ScratchVector<fh::GameObject*> heroes;  // asked by every blow
  if (GameScript* game = GameScript::s_instance.get())
    for (const auto& h : game->heroList)
      if (h) heroes->push_back(h.get());
  return CommonUtil::minDistance(&from, *heroes);
}

}  // namespace

// Falls back to a component lookup while the stored reference is empty, for instance before
// onCreated() has run.
EnemyScript* EnemyActionBase::model() const {
  return enemyScript ? enemyScript.get() : gameObject().getComponent<EnemyScript>();
}

fh::Animator* EnemyActionBase::anim() const {
  return animator ? animator.get() : gameObject().getComponent<fh::Animator>();
}

void EnemyActionBase::damage() {
  EnemyScript* model = enemyScript.get();
  // A stunned enemy stays frozen: a reaction would restart the clip and its counter-attack.
  if (model && model->isDizzy) return;
  // Marks the enemy busy for the length of the reaction; onDamageEnd() clears the flag.
  if (model) model->isAttacking = true;
  if (fh::Animator* a = anim()) {
    // Double speed halves the reaction's duration. onDamageEnd() puts the speed back to 1.
    a->setSpeed(2);
    a->play("damage");
  }
}

void EnemyActionBase::onAtkEnd() {
  EnemyScript* model = enemyScript.get();
  if (!model) return;
  model->isAttacking = false;
  // This enemy id rests for getAtkDurTime() and idles after each attack, even with a hero still in
  // reach.
  if (model->enemyId == 2) {
    model->restAtkTime = model->getAtkDurTime();
    if (fh::Animator* a = anim()) a->play("idle");
    return;
  }
  // A hero still in reach: the model attacks again next frame.
  if (!nearestHeroInRange())
    if (fh::Animator* a = anim()) a->play("idle");
}

void EnemyActionBase::onSkillEnd() {
  EnemyScript* model = enemyScript.get();
  if (!nearestHeroInRange())
    if (fh::Animator* a = anim()) a->play("idle");
  if (model) {
    model->isSkilling = false;
    model->isAttacking = false;
  }
}

void EnemyActionBase::onDamageEnd() {
  EnemyScript* model = enemyScript.get();
  fh::Animator* a = anim();
  // Restored before the early returns below, so the doubled speed does not carry over into later
  // clips.
  if (a) a->setSpeed(1);
  if (!model) return;
  model->isAttacking = false;
  // A dead enemy must neither strike back nor have its current clip replaced by idle.
  if (model->isDie) return;
  if (fh::GameObject* hero = nearestHeroInRange()) {
    // The counter-attack.
    model->startFollowHero(hero);
    model->isAttacking = true;
    // Has to be set before attack(), because spit() aims at this point.
    model->curAtkTargetPos = CommonUtil::hitPointOf(*hero);
    attack();
  } else if (a) {
    a->play("idle");
  }
}

void EnemyActionBase::onDieEnd() {
  if (EnemyScript* model = enemyScript.get()) model->destroy();
}

// Stores the sibling components and links both ways: this object gets the model, and the model
// gets this object as its enemyActionBase.
void EnemyActionBase::onCreated() {
  fh::GameObject& obj = gameObject();
  if (auto* a = obj.getComponent<fh::Animator>()) animator = a->ref<fh::Animator>();
  if (auto* c = obj.getComponent<fh::CharacterController>()) character = c->ref<fh::CharacterController>();
  if (auto* model = obj.getComponent<EnemyScript>()) {
    enemyScript = model->ref<EnemyScript>();
    model->enemyActionBase = ref<EnemyActionBase>();
  }
}

void EnemyActionBase::meleeStrike() {
  EnemyScript* model = enemyScript.get();
  if (!model) return;
  fh::GameObject* hero = nearestHero(gameObject());
  // Reach is measured at the moment of this call, and the limit is inclusive: with range 2 a hero
  // at exactly 2 is struck, one at 2.1 is not.
  if (!hero || CommonUtil::twoObjDistance_3D(&gameObject(), hero) > model->getAtkRange()) return;
  // A dead or invulnerable nearest hero shrugs it off; nobody else is struck.
  if (auto* heroScript = hero->getComponent<HeroScript>()) heroScript->hit(model->getAtk());
}

void EnemyActionBase::spit(const std::string& templatePath, const std::string& mouthPath) {
  EnemyScript* model = enemyScript.get();
  if (!model) return;
  GameScript* game = GameScript::s_instance.get();
  fh::GameObject* parent = game ? game->flyobjTrans.get() : nullptr;
  fh::Ref<fh::GameObject> shot = fh::Prefab::instantiate(templatePath, parent);
  fh::GameObject* obj = shot.get();
  if (!obj) return;
  // The shot takes the enemy's attack value at launch.
  if (auto* fly = obj->getComponent<EnemyFlyObj>()) fly->atk = model->getAtk();
  else fh::log().error("EnemyActionBase.spit on '{}': {} has no EnemyFlyObj", gameObject().name(), templatePath);
  const fh::GameObject* mouth = gameObject().findChild(mouthPath);
  if (!mouth) fh::log().error("EnemyActionBase.spit on '{}': no child \"{}\"", gameObject().name(), mouthPath);
  // Position comes before lookAt(), since the direction to the target depends on where the shot
  // stands. Without the mouth child it starts at the enemy's own position.
  obj->transform().setPosition((mouth ? mouth : &gameObject())->transform().position());
  obj->transform().lookAt(model->curAtkTargetPos);
}

// Tests only the nearest hero, with the same inclusive limit as meleeStrike(). The result may be a
// dead or invulnerable hero, as nearestHero() does not filter.
fh::GameObject* EnemyActionBase::nearestHeroInRange() const {
  EnemyScript* model = enemyScript.get();
  if (!model) return nullptr;
  fh::GameObject* hero = nearestHero(gameObject());
  if (hero && CommonUtil::twoObjDistance_3D(&gameObject(), hero) <= model->getAtkRange()) return hero;
  return nullptr;
}

void EnemyActionBase::playIdle() {
  if (fh::Animator* a = anim()) {
    // Clears the speed that a run, attack or hit reaction may have left on the animator.
    a->setSpeed(1);
    a->play("idle");
  }
}

void EnemyActionBase::playRun(float speed) {
  if (fh::Animator* a = anim()) {
    a->setSpeed(speed);
    a->play("run");
  }
}

void EnemyActionBase::playAttack(const std::string& state) {
  if (fh::Animator* a = anim()) {
    EnemyScript* model = enemyScript ? enemyScript.get() : gameObject().getComponent<EnemyScript>();
    if (model) a->setSpeed(model->getAtkSpeed());
    // Restarts the clip even if this state is already playing. onAtkEnd() skips idle while a hero
    // is in reach, so one attack can directly follow another.
    a->playFromStart(state);
  }
}

void EnemyActionBase::playSkill(const std::string& state) {
  if (fh::Animator* a = anim()) a->playFromStart(state);
}

void EnemyActionBase::playDie() {
  if (fh::Animator* a = anim()) {
    // An enemy killed during its hit reaction would otherwise play its death at double speed.
    a->setSpeed(1);
    a->playFromStart("die");
  }
}
