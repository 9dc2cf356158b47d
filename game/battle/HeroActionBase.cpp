#include "game/battle/HeroActionBase.h"

#include "engine/anim/Animator.h"
#include "engine/physics/character_controller.h"
#include "game/battle/HeroScript.h"

FH_REGISTER_COMPONENT(HeroActionBase)

void HeroActionBase::reflect(fh::Reflect<HeroActionBase>& r) {
  r.field("isHideBody", &HeroActionBase::isHideBody)
      .field("isSkilling", &HeroActionBase::isSkilling)
      .handler("onAtkEnd", &HeroActionBase::onAtkEnd)
      .handler("onSkillEnd", &HeroActionBase::onSkillEnd)
      .handler("onDieEnd", &HeroActionBase::onDieEnd);
}

void HeroActionBase::onAtkEnd() {}

void HeroActionBase::onSkillEnd() {}

void HeroActionBase::onDieEnd() {}

void HeroActionBase::onCreated() {}
