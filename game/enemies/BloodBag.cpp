/*
 * Turns a touched pack into a hidden timer that heals one hero in steps. The trigger callback
 * claims the pack, remembers the hero and starts the repeating call; that call counts down and
 * finally destroys the object.
 */
#include "game/enemies/BloodBag.h"

#include <string>

#include "engine/physics/collider.h"
#include "game/battle/GameUIScript.h"
#include "game/battle/HeroScript.h"
#include "game/common/AudioScript.h"

FH_REGISTER_COMPONENT(BloodBag)

void BloodBag::reflect(fh::Reflect<BloodBag>& r) {
  r.field("heroScript", &BloodBag::heroScript)
      .field("addBloodDurTime", &BloodBag::addBloodDurTime)
      .field("addBloodCount", &BloodBag::addBloodCount)
      .field("restAddBloodCount", &BloodBag::restAddBloodCount)
      .handler("onInvoke", &BloodBag::onInvoke);
}

void BloodBag::onInvoke() {
  // Counting down first gives exactly addBloodCount heals: 10 runs through 9 to 0, and the
  // eleventh call reaches -1 and removes the pack.
  restAddBloodCount -= 1;
  HeroScript* hero = heroScript.get();
  if (restAddBloodCount < 0 || !hero) {
    cancelInvoke("onInvoke");
    fh::GameObject::destroy(&gameObject());
    return;
  }
  // A maximum of 1000 heals 30 per step.
  const int heal = hero->getAllHP() / 100 * 3;
  hero->changeBlood(heal);
  if (GameUIScript* ui = GameUIScript::s_instance.get())
    ui->showMoveText(&hero->gameObject(), std::to_string(heal), MoveTextType::SuckBlood);
}

void BloodBag::onTriggerStay(fh::Collider& other) {
  if (isPicked_ || !other.gameObject().compareTag("Hero")) return;
  isPicked_ = true;
  // Shrunk rather than destroyed, because the repeating call lives on this object.
  transform().setLocalScale(0.0f);
  if (fh::GameObject* glow = gameObject().findChild("Particle System1")) glow->setActive(false);
  if (fh::GameObject* glow = gameObject().findChild("Particle System2")) glow->setActive(false);
  for (fh::Collider* c : gameObject().getComponents<fh::Collider>()) c->setEnabled(false);
  HeroScript* hero = other.gameObject().getComponent<HeroScript>();
  heroScript = hero ? hero->ref<HeroScript>() : fh::Ref<HeroScript>();
  restAddBloodCount = addBloodCount;
  invokeRepeating("onInvoke", addBloodDurTime, addBloodDurTime);
  AudioScript::play("Audios/resume_hp");
}
