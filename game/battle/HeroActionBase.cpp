/*
 * Links the hero model and its animator for the hero classes and holds the work they share.
 * onCreated() finds both on the same object; derived classes then start clips through
 * playAction(), and clip events come back as the end handlers here or as strikes and shots.
 * heroAction records what was asked for, while the two clip readers tell what is showing, so the
 * two can differ for a while.
 */
#include "game/battle/HeroActionBase.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "game/battle/BloodBar.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroFlyObj.h"
#include "game/battle/HeroScript.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/common/RandomUtil.h"
#include "game/data/HeroConfigEntity.h"
#include "game/enemies/EnemyScript.h"
#include "game/platform/PlatformUtil.h"

FH_REGISTER_COMPONENT(HeroActionBase)

void HeroActionBase::reflect(fh::Reflect<HeroActionBase>& r) {
  // Clip events find these handlers by the quoted name, so a name must change together with its
  // clips.
  r.field("isHideBody", &HeroActionBase::isHideBody)
      .field("isSkilling", &HeroActionBase::isSkilling)
      .handler("onAtkEnd", &HeroActionBase::onAtkEnd)
      .handler("onSkillEnd", &HeroActionBase::onSkillEnd)
      .handler("onDieEnd", &HeroActionBase::onDieEnd);
}

// The end of an attack: attack again, go idle or fire the skill, as a released stick does.
void HeroActionBase::onAtkEnd() {
  if (HeroScript* hero = heroScript.get()) hero->onRockerMoveEnd();
}

void HeroActionBase::onSkillEnd() {
  // Cleared first: the mage's idle(), run() and attack() return at once while it is set, so the
  // call below could not start any of them.
  isSkilling = false;
  if (HeroScript* hero = heroScript.get()) hero->onRockerMoveEnd();
}

void HeroActionBase::onDieEnd() {
  GameScript* game = GameScript::s_instance.get();
  if (!game) {
    fh::log().warn("HeroActionBase.onDieEnd on '{}': no battle running", gameObject().name());
    return;
  }
  // By name, as the clips reach their handlers: the controller publishes heroDie.
  game->gameObject().sendMessage("heroDie");
}

void HeroActionBase::playAction(HeroAction action, const std::string& state, float speed, bool fromStart) {
  if (HeroScript* hero = heroScript.get()) hero->heroAction = action;
  fh::Animator* anim = animator.get();
  if (!anim) return;
  // The speed stays on the animator until it is set again, so idle and die pass 1 to undo a run or
  // attack speed.
  anim->setSpeed(speed);
  if (fromStart) anim->playFromStart(state);
  else anim->play(state);
}

void HeroActionBase::setMP(float mp) {
  if (HeroScript* hero = heroScript.get()) hero->cur_mp = mp;
  refreshMPProgress();
}

void HeroActionBase::refreshMPProgress() {
  HeroScript* hero = heroScript.get();
  if (!hero || !hero->heroConfigData) return;
  BloodBar* bar = hero->bloodBar.get();
  if (!bar) return;
  const int mp = hero->heroConfigData->mp;
  // 30 of 120 shows as 0.25; a hero configured with no mana shows 0 instead of dividing by zero.
  bar->setMpProgress(mp > 0 ? hero->cur_mp / static_cast<float>(mp) : 0.0f);
}

void HeroActionBase::addMPWhileRunning() {
  HeroScript* hero = heroScript.get();
  if (!hero || !hero->heroConfigData) return;
  if (getHeroAction() != HeroAction::Run) return;
  const float mp = static_cast<float>(hero->heroConfigData->mp);
  // A gain of 0.5 gives 30 mana a second at either frame rate: 0.5 in a 1/60 s frame, 1 in a 1/30
  // s frame.
  hero->cur_mp = std::min(mp, hero->cur_mp + hero->getFrameAddMP() * fh::Time::deltaTime() * 60.0f);
  refreshMPProgress();
}

EnemyScript* HeroActionBase::strikeTarget(const std::string& sound, int variants) {
  HeroScript* hero = heroScript.get();
  if (!hero) return nullptr;
  // The target is chosen now, at the clip's event, not when the attack began; if nobody is in
  // reach the swing is silent and harmless.
  fh::GameObject* target = hero->getCanAtkEnemy();
  EnemyScript* enemy = target ? target->getComponent<EnemyScript>() : nullptr;
  if (!enemy) return nullptr;
  PlatformUtil::getInstance()->vibrate();
  AudioScript::play(variants > 0 ? sound + std::to_string(RandomUtil::getRandom(1, variants, 0)) : sound);
  const int dealt = enemy->hit(hero->getAtk(), hero);
  hero->damageEnemy(dealt);
  return enemy;
}

bool HeroActionBase::shootAtTarget(const std::string& sound, const std::string& templatePrefix, float height,
                                   float secondsPerUnit) {
  HeroScript* hero = heroScript.get();
  if (!hero) return false;
  fh::GameObject* target = hero->getCanAtkEnemy();
  if (!target) return false;
  AudioScript::play(sound);
  return HeroFlyObj::shoot(templatePrefix + std::to_string(hero->weaponId), transform().position() + fh::Vec3{0, height, 0},
                           *hero, *target, secondsPerUnit);
}

// A clip outside this list, such as one named "die", reads as Idle, so Die is found only in
// heroAction.
HeroAction HeroActionBase::rangedClipAction() {
  const std::string name = CommonUtil::getCurrentAnimatorName(animator.get());
  if (name == "idle1" || name == "idle2") return HeroAction::Idle;
  if (name == "attack1" || name == "attack2") return HeroAction::Attack;
  if (name == "run") return HeroAction::Run;
  if (name == "skill") return HeroAction::Skill;
  return HeroAction::Idle;
}

HeroAction HeroActionBase::meleeClipAction() {
  const std::string name = CommonUtil::getCurrentAnimatorName(animator.get());
  if (name == "idle") return HeroAction::Idle;
  if (name == "attack") return HeroAction::Attack;
  if (name == "run") return HeroAction::Run;
  if (name == "skill") {
    // This reader has a side effect: fetch cur_mp after calling it, not before, or a stale value
    // may be written back.
    setMP(0);
    return HeroAction::Skill;
  }
  return HeroAction::Idle;
}

void HeroActionBase::onCreated() {
  fh::GameObject& obj = gameObject();
  if (auto* anim = obj.getComponent<fh::Animator>()) animator = anim->ref<fh::Animator>();
  if (auto* controller = obj.getComponent<fh::CharacterController>()) character = controller->ref<fh::CharacterController>();
  if (auto* hero = obj.getComponent<HeroScript>()) {
    heroScript = hero->ref<HeroScript>();
    // Registered as the base type, so the model's calls reach the derived class through the
    // virtual methods.
    hero->heroActionBase = ref<HeroActionBase>();
  } else {
    fh::log().error("HeroActionBase on '{}': the object has no HeroScript", obj.name());
  }
}
