#include "game/battle/HeroFlyObj.h"

#include "game/battle/HeroScript.h"

FH_REGISTER_COMPONENT(HeroFlyObj)

void HeroFlyObj::reflect(fh::Reflect<HeroFlyObj>& r) {
  r.field("heroFlyObjType", &HeroFlyObj::heroFlyObjType)
      .field("heroScript", &HeroFlyObj::heroScript)
      .field("atk", &HeroFlyObj::atk);
}

void HeroFlyObj::init(HeroScript* shooter, int damage) {
  heroScript = shooter ? shooter->ref<HeroScript>() : fh::Ref<HeroScript>();
  atk = damage;
}

void HeroFlyObj::onTriggerEnter(fh::Collider&) {}
