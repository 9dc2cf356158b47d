#include "game/battle/HeroActionMage.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/log.h"
#include "game/battle/HeroFlyObj.h"
#include "game/battle/HeroScript.h"
#include "game/battle/MageSkillScript.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/data/SkillEntity.h"
#include "game/data/UserData.h"

FH_REGISTER_COMPONENT(HeroActionMage)

void HeroActionMage::reflect(fh::Reflect<HeroActionMage>& r) {
  r.handler("onAtk", &HeroActionMage::onAtk).handler("onSkill", &HeroActionMage::onSkill);
}

// A released stick or an attack's end while the skill winds up would cut the skill clip before
// its strike and leave isSkilling set for good (the stick ignored, no mana from running): the
// skill runs on to its strike instead.
void HeroActionMage::idle() {
  if (isSkilling) return;
  playAction(HeroAction::Idle, "idle", 1, false);
}

void HeroActionMage::run() {
  // The stick is ignored until the skill strikes.
  if (isSkilling) return;
  playAction(HeroAction::Run, "run", heroScript ? heroScript->getRunAniSpeed() : 1, false);
}

void HeroActionMage::attack() {
  if (isSkilling) return;
  playAction(HeroAction::Attack, "attack1", heroScript ? heroScript->getAtkSpeed() : 1, true);
}

void HeroActionMage::skill() {
  if (!heroScript || !heroScript->getCanAtkEnemy()) return;
  isSkilling = true;
  setMP(0);
  playAction(HeroAction::Skill, "skill", 1, true);
}

void HeroActionMage::die() {
  isSkilling = false;
  playAction(HeroAction::Die, "die", 1, false);
}

void HeroActionMage::base_update() { addMPWhileRunning(); }

bool HeroActionMage::checkIsCanUseSkill() { return heroScript && heroScript->getCanAtkEnemy(); }

HeroAction HeroActionMage::getHeroAction() { return rangedClipAction(); }

void HeroActionMage::onAtk() { shootAtTarget("Audios/hero4_atk", "Prefabs/Game/MageAtk", 2, 0.05f); }

void HeroActionMage::onSkill() {
  isSkilling = false;
  if (!heroScript) return;
  fh::GameObject* target = heroScript->getCanAtkEnemy();
  if (!target) return;  // the mana is spent all the same
  AudioScript::play("Audios/hero4_skill");
  fh::GameObject* obj = HeroFlyObj::spawn("Prefabs/Game/MageSkill" + std::to_string(heroScript->weaponId),
                                          target->transform().position());
  if (!obj) return;
  MageSkillScript* area = obj->getComponent<MageSkillScript>();
  if (!area) {
    fh::log().error("HeroActionMage: '{}' has no MageSkillScript", obj->name());
    fh::GameObject::destroy(obj);
    return;
  }
  const int level = UserData::getInstance()->getHeroCurSkillLevel(heroScript->heroId);
  const SkillData* row = SkillEntity::getInstance()->getDataById(heroScript->heroId, level);
  if (!row) fh::log().error("HeroActionMage: no skill row for hero {} level {}", heroScript->heroId, level);
  area->heroScript = heroScript;
  area->atkCount = static_cast<int>(row ? row->param1 : 0);
  area->atk = heroScript->getAtk();
}
