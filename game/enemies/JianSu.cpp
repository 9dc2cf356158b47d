/*
 * Calls setIsJianSu(true) on a hero at each stay notification and setIsJianSu(false) when it
 * leaves.
 */
#include "game/enemies/JianSu.h"

#include "engine/physics/collider.h"
#include "game/battle/HeroScript.h"

FH_REGISTER_COMPONENT(JianSu)

void JianSu::reflect(fh::Reflect<JianSu>&) {}

void JianSu::onTriggerStay(fh::Collider& other) {
  if (!other.gameObject().compareTag("Hero")) return;
  if (HeroScript* hero = other.gameObject().getComponent<HeroScript>()) hero->setIsJianSu(true);
}

// Where two zones overlap, leaving one passes false until the other's next stay notification
// passes true again.
void JianSu::onTriggerExit(fh::Collider& other) {
  if (!other.gameObject().compareTag("Hero")) return;
  if (HeroScript* hero = other.gameObject().getComponent<HeroScript>()) hero->setIsJianSu(false);
}
