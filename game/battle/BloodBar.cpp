#include "game/battle/BloodBar.h"

FH_REGISTER_COMPONENT(BloodBar)

void BloodBar::reflect(fh::Reflect<BloodBar>& r) {
  r.field("img_blood_white", &BloodBar::img_blood_white)
      .field("allHP", &BloodBar::allHP)
      .field("curHP", &BloodBar::curHP)
      .field("scale", &BloodBar::scale)
      .field("progressSize", &BloodBar::progressSize);
}

void BloodBar::init(bool) {}

void BloodBar::setIsTeam() {}

void BloodBar::setHpProgress(int, int) {}

void BloodBar::reduceBloodAni(int, int, int) {}

void BloodBar::setMpProgress(float) {}

void BloodBar::setBloodNumUI(int) {}

void BloodBar::setShield(int, int, int) {}

void BloodBar::setIsShow(bool) {}
