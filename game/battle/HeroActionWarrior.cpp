#include "game/battle/HeroActionWarrior.h"

FH_REGISTER_COMPONENT(HeroActionWarrior)

void HeroActionWarrior::reflect(fh::Reflect<HeroActionWarrior>& r) {
  r.handler("onAtk", &HeroActionWarrior::onAtk)
      .handler("onSkill", &HeroActionWarrior::onSkill)
      .handler("onEffect", &HeroActionWarrior::onEffect);
}

void HeroActionWarrior::idle() {}

void HeroActionWarrior::run() {}

void HeroActionWarrior::attack() {}

void HeroActionWarrior::skill() {}

void HeroActionWarrior::die() {}

void HeroActionWarrior::base_update() {}

bool HeroActionWarrior::checkIsCanUseSkill() { return false; }

HeroAction HeroActionWarrior::getHeroAction() { return HeroAction::Idle; }

void HeroActionWarrior::onAtk() {}

void HeroActionWarrior::onSkill(int) {}

void HeroActionWarrior::onEffect() {}
