#include "game/battle/HeroActionMage.h"

FH_REGISTER_COMPONENT(HeroActionMage)

void HeroActionMage::reflect(fh::Reflect<HeroActionMage>& r) {
  r.handler("onAtk", &HeroActionMage::onAtk).handler("onSkill", &HeroActionMage::onSkill);
}

void HeroActionMage::idle() {}

void HeroActionMage::run() {}

void HeroActionMage::attack() {}

void HeroActionMage::skill() {}

void HeroActionMage::die() {}

void HeroActionMage::base_update() {}

bool HeroActionMage::checkIsCanUseSkill() { return false; }

HeroAction HeroActionMage::getHeroAction() { return HeroAction::Idle; }

void HeroActionMage::onAtk() {}

void HeroActionMage::onSkill() {}
