/*
 * Sets off a keg once and damages the battle's heroes. A hero's touch leads to blowUp(), which
 * disables the colliders, starts the effects, schedules the removal and then calls strike().
 */
#include "game/enemies/Bomb.h"

#include <vector>

#include "engine/anim/LegacyAnimation.h"
#include "engine/physics/collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/common/AudioScript.h"
#include "game/platform/PlatformUtil.h"

FH_REGISTER_COMPONENT(Bomb)

void Bomb::reflect(fh::Reflect<Bomb>& r) {
  r.readable("isBlown", [](const Bomb& b) { return b.isBlown_; }).handler("suilieEnd", &Bomb::suilieEnd);
}

void Bomb::blowUp() {
  if (isBlown_) return;
  // Set before anything else, so another trigger callback returns at once.
  isBlown_ = true;
  for (fh::Collider* c : gameObject().getComponents<fh::Collider>()) c->setEnabled(false);
  if (fh::GameObject* keg = gameObject().findChild("zhayaotong1")) keg->transform().setLocalScale(0.0f);
  if (fh::GameObject* fx = gameObject().findChild("effct_zhayaotong"))
    if (auto* ps = fx->getComponent<fh::ParticleSystem>()) ps->play();
  if (fh::GameObject* debris = gameObject().findChild("zhayaotongsuilie")) {
    if (auto* anim = debris->getComponent<fh::LegacyAnimation>()) anim->play();
  }
  // The object has to outlive the blast, since the particles and debris are its children.
  invoke("suilieEnd", 0.8f);
  strike();
  AudioScript::play("Audios/bomb");
}

void Bomb::strike() {
  GameScript* game = GameScript::s_instance.get();
  if (!game) return;
  // Iterates over a copy, so a hit that changes heroList cannot invalidate the loop.
  const std::vector<fh::Ref<fh::GameObject>> heroes = game->heroList;
  for (const fh::Ref<fh::GameObject>& obj : heroes) {
    HeroScript* hero = obj ? obj->getComponent<HeroScript>() : nullptr;
    if (!hero || hero->isDie || hero->isWuDi) continue;
    // A maximum of 1004 gives 200.8, cut to 200.
    hero->hit(static_cast<int>(static_cast<float>(hero->getAllHP()) * 0.2f));
    PlatformUtil::getInstance()->vibrate();
  }
}

void Bomb::suilieEnd() { fh::GameObject::destroy(&gameObject()); }

void Bomb::onTriggerStay(fh::Collider& other) {
  if (other.gameObject().compareTag("Hero")) blowUp();
}
