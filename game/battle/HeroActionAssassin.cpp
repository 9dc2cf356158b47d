/*
 * Runs the hero's stealth on top of the shared clip helpers. run() may enter it, base_update()
 * drains the gauge, and idle(), attack() or an overdrawn gauge end it through setIsHide(), which
 * swaps the skin material and arms isDizzyAtk for onAtk() to spend. isHideBody and cur_mp carry
 * the state between these calls.
 */
#include "game/battle/HeroActionAssassin.h"

#include "engine/anim/Animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/MeshRenderer.h"
#include "game/battle/HeroScript.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/common/RandomUtil.h"
#include "game/data/SkillEntity.h"
#include "game/data/SkinEntity.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyScript.h"
#include "game/platform/PlatformUtil.h"

FH_REGISTER_COMPONENT(HeroActionAssassin)

void HeroActionAssassin::reflect(fh::Reflect<HeroActionAssassin>& r) {
  r.field("isDizzyAtk", &HeroActionAssassin::isDizzyAtk)
      .field("skinId", &HeroActionAssassin::skinId)
      .handler("onAtk", &HeroActionAssassin::onAtk)
      .handler("onSkill", &HeroActionAssassin::onSkill);
}

void HeroActionAssassin::setIsHide(bool isHide) {
  // Leaving the stealth, however it ends, arms the stun.
  if (isHideBody && !isHide) isDizzyAtk = true;
  if (isHide != isHideBody) {
    // Looked up once, at the first change. If the row is missing, skinId still leaves -99, so the
    // error is logged once and stealth goes on without a material swap.
    if (skinId == -99) {
      skinId = heroScript ? UserData::getInstance()->getHeroCurUseSkin(heroScript->heroId) : 0;
      skinData = SkinEntity::getInstance()->getDataById(skinId);
      if (!skinData) fh::log().error("HeroActionAssassin: no skin row {}", skinId);
    }
    fh::GameObject* skin = gameObject().findChild("skin");
    fh::MeshRenderer* renderer = skin ? skin->getComponent<fh::MeshRenderer>() : nullptr;
    if (!renderer) {
      fh::log().error("HeroActionAssassin: '{}' has no renderer on child \"skin\"", gameObject().name());
    } else if (skinData) {
      renderer->setMaterial("Materials/" + skinData->material + (isHide ? "_Alpha" : ""));
    }
  }
  isHideBody = isHide;
}

void HeroActionAssassin::idle() {
  if (heroScript) heroScript->heroAction = HeroAction::Idle;
  setIsHide(false);
  if (!animator) return;
  animator->setSpeed(1);
  animator->crossFade("idle", 0.2f);
}

// A call while already hidden must not test the gauge again: once it has drained below full,
// setIsHide(false) would end the stealth.
void HeroActionAssassin::run() {
  if (!heroScript) return;
  heroScript->heroAction = HeroAction::Run;
  // A full gauge hides the hero as it sets off.
  if (!isHideBody) setIsHide(heroScript->cur_mp >= static_cast<float>(heroScript->getAllMP()));
  playAction(HeroAction::Run, "run", heroScript->getRunAniSpeed(), false);
}

void HeroActionAssassin::attack() {
  if (heroScript) heroScript->heroAction = HeroAction::Attack;
  // Done before the clip starts, so that the stun is armed when its onAtk event arrives.
  setIsHide(false);
  playAction(HeroAction::Attack, "attack1", heroScript ? heroScript->getAtkSpeed() : 1, true);
}

void HeroActionAssassin::die() { playAction(HeroAction::Die, "die", 1, false); }

void HeroActionAssassin::base_update() {
  if (!heroScript) return;
  // Mana rates are per frame at 60 fps: a frame of 1/30 s counts as 2.
  const float frames = fh::Time::deltaTime() * 60.0f;
  const HeroAction shown = getHeroAction();
  float mp = heroScript->cur_mp;
  if (isHideBody && shown == HeroAction::Run) {
    mp -= heroScript->getFrameReduceMP() * frames;
    // A gauge at exactly 0 still hides the hero; it takes a drain below 0 to end the stealth.
    if (mp < 0) {
      setMP(0);
      setIsHide(false);
      return;
    }
  } else if (shown == HeroAction::Idle) {
    const float all = static_cast<float>(heroScript->getAllMP());
    mp += heroScript->getFrameAddMP() * frames;
    if (mp > all) mp = all;
  }
  setMP(mp);
}

HeroAction HeroActionAssassin::getHeroAction() { return meleeClipAction(); }

void HeroActionAssassin::onAtk() {
  EnemyScript* enemy = strikeTarget("Audios/hero3_atk", 2);
  if (!enemy) return;
  if (isDizzyAtk) {
    // Spent before the look-up, so a missing row costs the stun too. A swing without a target has
    // returned above and keeps it armed.
    isDizzyAtk = false;
    const int level = UserData::getInstance()->getHeroCurSkillLevel(heroScript->heroId);
    const SkillData* row = SkillEntity::getInstance()->getDataById(heroScript->heroId, level);
    if (!row) {
      fh::log().error("HeroActionAssassin: no skill row for hero {} level {}", heroScript->heroId, level);
      return;
    }
    enemy->setDizzy(row->param1);
  }
}
