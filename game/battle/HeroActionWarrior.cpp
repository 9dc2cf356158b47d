/*
 * Plays the warrior's clips and turns their events into blows. onAtk() strikes one target through
 * the base class; onSkill() strikes a whole group, scaled by the event's own factor and the skill
 * row. checkIsCanUseSkill() measures the same range beforehand, but onSkill() gathers its targets
 * afresh, so enemies are judged by where they stand at the strike.
 */
#include "game/battle/HeroActionWarrior.h"

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/log.h"
#include "game/battle/HeroScript.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/data/SkillEntity.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"
#include "game/platform/PlatformUtil.h"

FH_REGISTER_COMPONENT(HeroActionWarrior)

void HeroActionWarrior::reflect(fh::Reflect<HeroActionWarrior>& r) {
  r.handler("onAtk", &HeroActionWarrior::onAtk)
      .handler("onSkill", &HeroActionWarrior::onSkill)
      .handler("onEffect", &HeroActionWarrior::onEffect);
}

namespace {

// A missing row gives 0, which makes the skill's damage 0 as well.
float skillParam1(const HeroScript& hero) {
  const int level = UserData::getInstance()->getHeroCurSkillLevel(hero.heroId);
  const SkillData* row = SkillEntity::getInstance()->getDataById(hero.heroId, level);
  if (!row) {
    fh::log().error("HeroActionWarrior: no skill row for hero {} level {}", hero.heroId, level);
    return 0;
  }
  return row->param1;
}

}  // namespace

void HeroActionWarrior::idle() {
  if (heroScript) heroScript->heroAction = HeroAction::Idle;
  if (!animator) return;
  animator->setSpeed(1);
  // Bypasses playAction(), which has no blend time to pass; heroAction and the speed are therefore
  // set by hand.
  animator->crossFade("idle", 0.2f);
}

void HeroActionWarrior::run() {
  playAction(HeroAction::Run, "run", heroScript ? heroScript->getRunAniSpeed() : 1, false);
}

void HeroActionWarrior::attack() {
  playAction(HeroAction::Attack, "attack1", heroScript ? heroScript->getAtkSpeed() : 1, true);
}

void HeroActionWarrior::skill() {
  // Mana goes at the start of the clip, so an interrupted skill has still cost the full gauge.
  setMP(0);
  playAction(HeroAction::Skill, "skill", 1, true);
}

void HeroActionWarrior::die() { playAction(HeroAction::Die, "die", 1, false); }

void HeroActionWarrior::base_update() { addMPWhileRunning(); }

bool HeroActionWarrior::checkIsCanUseSkill() {
  if (!heroScript) return false;
  const float range = heroScript->getSkillRange();
  for (const auto& enemy : EnemyManager::list) {
    if (enemy && CommonUtil::twoObjDistance_3D(&gameObject(), enemy.get()) <= range) return true;
  }
  return false;
}

HeroAction HeroActionWarrior::getHeroAction() { return meleeClipAction(); }

void HeroActionWarrior::onAtk() { strikeTarget("Audios/hero2_atk"); }

void HeroActionWarrior::onSkill(int xishu) {
  if (!heroScript) return;
  AudioScript::play("Audios/hero2_atk");
  // Everyone in range now is struck once: gather first, since a strike that kills takes the
  // enemy off the list while we walk it.
  const float range = heroScript->getSkillRange();
  // Refs rather than pointers, so that an enemy destroyed by an earlier strike reads as empty
  // below and is skipped.
  std::vector<fh::Ref<EnemyScript>> targets;
  for (const auto& obj : EnemyManager::list) {
    if (!obj) continue;
    EnemyScript* enemy = obj->getComponent<EnemyScript>();
    if (!enemy || enemy->isDie) continue;
    if (CommonUtil::twoObjDistance_3D(&gameObject(), obj.get()) <= range) targets.push_back(enemy->ref<EnemyScript>());
  }
  // param1 loses its fraction before multiplying: attack 50, xishu 2 and param1 1.5 give 50 x 2 x
  // 1 = 100.
  const int damage = heroScript->getAtk() * xishu * static_cast<int>(skillParam1(*heroScript));
  for (const auto& enemy : targets) {
    if (!enemy || !heroScript) continue;
    const int dealt = enemy->hit(damage, heroScript.get());
    heroScript->damageEnemy(dealt);
  }
}

// Does nothing, but reflect() registers it, so an event of that name has a handler to reach.
void HeroActionWarrior::onEffect() {}
