#include "game/enemies/BloodBag.h"

#include "game/battle/HeroScript.h"

FH_REGISTER_COMPONENT(BloodBag)

void BloodBag::reflect(fh::Reflect<BloodBag>& r) {
  r.field("heroScript", &BloodBag::heroScript)
      .field("addBloodDurTime", &BloodBag::addBloodDurTime)
      .field("addBloodCount", &BloodBag::addBloodCount)
      .field("restAddBloodCount", &BloodBag::restAddBloodCount)
      .handler("onInvoke", &BloodBag::onInvoke);
}

void BloodBag::onInvoke() {}

void BloodBag::onTriggerStay(fh::Collider&) {}
