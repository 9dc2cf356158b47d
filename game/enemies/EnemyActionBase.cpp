#include "game/enemies/EnemyActionBase.h"

#include "engine/anim/Animator.h"
#include "engine/physics/character_controller.h"
#include "game/enemies/EnemyScript.h"

FH_REGISTER_COMPONENT(EnemyActionBase)

void EnemyActionBase::reflect(fh::Reflect<EnemyActionBase>& r) {
  r.handler("onAtkEnd", &EnemyActionBase::onAtkEnd)
      .handler("onSkillEnd", &EnemyActionBase::onSkillEnd)
      .handler("onDamageEnd", &EnemyActionBase::onDamageEnd)
      .handler("onDieEnd", &EnemyActionBase::onDieEnd);
}

void EnemyActionBase::damage() {}

void EnemyActionBase::onAtkEnd() {}

void EnemyActionBase::onSkillEnd() {}

void EnemyActionBase::onDamageEnd() {}

void EnemyActionBase::onDieEnd() {}

void EnemyActionBase::onCreated() {}

void EnemyActionBase::meleeStrike() {}

void EnemyActionBase::spit(const std::string&, const std::string&) {}

fh::GameObject* EnemyActionBase::nearestHeroInRange() const { return nullptr; }
