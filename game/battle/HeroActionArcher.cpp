#include "game/battle/HeroActionArcher.h"

FH_REGISTER_COMPONENT(HeroActionArcher)

void HeroActionArcher::reflect(fh::Reflect<HeroActionArcher>& r) {
  r.handler("onAtk", &HeroActionArcher::onAtk)
      .handler("onSkill", &HeroActionArcher::onSkill);
}

void HeroActionArcher::idle() {}

void HeroActionArcher::run() {}

void HeroActionArcher::attack() {}

void HeroActionArcher::skill() {}

void HeroActionArcher::die() {}

void HeroActionArcher::base_update() {}

bool HeroActionArcher::checkIsCanUseSkill() { return false; }

HeroAction HeroActionArcher::getHeroAction() { return HeroAction::Idle; }

void HeroActionArcher::onAtk() {}

void HeroActionArcher::onSkill(int) {}
