/*
 * Plays the archer's clips and answers their events with arrows. Idle and attack each draw one of
 * two clips; the attack event fires one aimed shot through the base class, while a skill event
 * launches a fan that ignores targets and follows the hero's facing. Mana grows in base_update()
 * and is emptied by skill(), before the first volley flies.
 */
#include "game/battle/HeroActionArcher.h"

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/log.h"
#include "game/battle/HeroFlyObj.h"
#include "game/battle/HeroScript.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/common/RandomUtil.h"
#include "game/data/SkillEntity.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"

FH_REGISTER_COMPONENT(HeroActionArcher)

void HeroActionArcher::reflect(fh::Reflect<HeroActionArcher>& r) {
  r.handler("onAtk", &HeroActionArcher::onAtk)
      .handler("onSkill", &HeroActionArcher::onSkill);
}

void HeroActionArcher::idle() {
  playAction(HeroAction::Idle, "idle" + std::to_string(RandomUtil::getRandom(1, 2, 0)), 1, false);
}

void HeroActionArcher::run() {
  playAction(HeroAction::Run, "run", heroScript ? heroScript->getRunAniSpeed() : 1, false);
}

void HeroActionArcher::attack() {
  playAction(HeroAction::Attack, "attack" + std::to_string(RandomUtil::getRandom(1, 2, 0)),
             heroScript ? heroScript->getAtkSpeed() : 1, true);
}

void HeroActionArcher::skill() {
  setMP(0);
  playAction(HeroAction::Skill, "skill", 1, true);
}

void HeroActionArcher::die() { playAction(HeroAction::Die, "die", 1, false); }

void HeroActionArcher::base_update() { addMPWhileRunning(); }

// No range test: one enemy anywhere in the list is enough, since the fan is not aimed.
bool HeroActionArcher::checkIsCanUseSkill() {
  for (const auto& enemy : EnemyManager::list)
    if (enemy) return true;
  return false;
}

HeroAction HeroActionArcher::getHeroAction() { return rangedClipAction(); }

// The flight lasts (distance + 1) x 0.02 s, so 0.2 s for a target 9 units away.
void HeroActionArcher::onAtk() { shootAtTarget("Audios/hero1_atk", "Prefabs/Game/ArcherArrow", 1.5f, 0.02f); }

void HeroActionArcher::onSkill(int index) {
  if (!heroScript) return;
  const int level = UserData::getInstance()->getHeroCurSkillLevel(heroScript->heroId);
  const SkillData* row = SkillEntity::getInstance()->getDataById(heroScript->heroId, level);
  // Without a row p is 0, which matches neither test below, so no volley is skipped.
  const float p = row ? row->param1 : 0;
  if (!row) fh::log().error("HeroActionArcher: no skill row for hero {} level {}", heroScript->heroId, level);
  // The skill level decides how many of the clip's volleys fly.
  if (p == 2 && (index == 2 || index == 3)) return;
  if (p == 3 && index == 3) return;

  AudioScript::play("Audios/hero1_atk");
  const float range = heroScript->getAtkRange();
  const fh::Vec3 heroPos = transform().position();
  const float heroYaw = transform().localEulerAngles().y;
  const std::string path = "Prefabs/Game/ArcherArrow" + std::to_string(heroScript->weaponId);
  for (int i = 0; i < 9; ++i) {
    fh::GameObject* obj = HeroFlyObj::spawn(path, heroPos + fh::Vec3{0, 1, 0});
    if (!obj) return;
    HeroFlyObj* arrow = obj->getComponent<HeroFlyObj>();
    if (!arrow) {
      fh::log().error("HeroActionArcher: '{}' has no HeroFlyObj", obj->name());
      fh::GameObject::destroy(obj);
      return;
    }
    arrow->heroScript = heroScript;
    // Damage is fixed at launch: later changes to the hero's attack do not reach arrows in the
    // air.
    arrow->atk = heroScript->getAtk();
    // Steps of 6.67 degrees centred on the hero's facing: i = 0 gives -26.67, i = 4 gives 0, i = 8
    // gives +26.67.
    const float yaw = static_cast<float>(i) * 60.0f / 9.0f - 30.0f + heroYaw + 3.3333333f;
    obj->transform().setEulerAngles({0, yaw, 0});
    const float y = CommonUtil::angleToRadian(obj->transform().localEulerAngles().y);
    const float height = obj->transform().position().y;
    const fh::Vec3 to = heroPos + fh::Vec3{2 * range * std::sin(y), height + 1, 2 * range * std::cos(y)};
    // 0.05 s per unit over twice the attack range: a range of 5 gives 10 units in 0.5 s.
    arrow->fly(to, 2 * range * 0.05f);
  }
}
