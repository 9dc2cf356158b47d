#include "game/battle/MageSkillScript.h"

#include "game/battle/HeroScript.h"

FH_REGISTER_COMPONENT(MageSkillScript)

void MageSkillScript::reflect(fh::Reflect<MageSkillScript>& r) {
  r.field("atkRange", &MageSkillScript::atkRange)
      .field("heroScript", &MageSkillScript::heroScript)
      .field("atkCount", &MageSkillScript::atkCount)
      .field("atk", &MageSkillScript::atk)
      .handler("onInvoke_Atk", &MageSkillScript::onInvoke_Atk);
}

void MageSkillScript::init(HeroScript* mage, int damage, int count) {
  heroScript = mage ? mage->ref<HeroScript>() : fh::Ref<HeroScript>();
  atk = damage;
  atkCount = count;
}

void MageSkillScript::onInvoke_Atk() {}

void MageSkillScript::start() {}
