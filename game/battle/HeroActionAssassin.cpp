#include "game/battle/HeroActionAssassin.h"

#include "game/data/SkinEntity.h"

FH_REGISTER_COMPONENT(HeroActionAssassin)

void HeroActionAssassin::reflect(fh::Reflect<HeroActionAssassin>& r) {
  r.field("isDizzyAtk", &HeroActionAssassin::isDizzyAtk)
      .field("skinId", &HeroActionAssassin::skinId)
      .handler("onAtk", &HeroActionAssassin::onAtk)
      .handler("onSkill", &HeroActionAssassin::onSkill);
}

void HeroActionAssassin::setIsHide(bool) {}

void HeroActionAssassin::idle() {}

void HeroActionAssassin::run() {}

void HeroActionAssassin::attack() {}

void HeroActionAssassin::die() {}

void HeroActionAssassin::base_update() {}

HeroAction HeroActionAssassin::getHeroAction() { return HeroAction::Idle; }

void HeroActionAssassin::onAtk() {}
