/*
 * Deals area damage in ticks. start schedules the repeating call; each onInvoke_Atk gathers
 * references to the living enemies in range, strikes them and counts atkCount down until the
 * object destroys itself. init supplies the hero, and a tick without one strikes nothing yet still
 * counts down.
 */
#include "game/battle/MageSkillScript.h"

#include <vector>

#include "game/battle/HeroScript.h"
#include "game/common/CommonUtil.h"
#include "game/common/RandomUtil.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"
#include "game/platform/PlatformUtil.h"

FH_REGISTER_COMPONENT(MageSkillScript)

void MageSkillScript::reflect(fh::Reflect<MageSkillScript>& r) {
  r.field("atkRange", &MageSkillScript::atkRange)
      .field("heroScript", &MageSkillScript::heroScript)
      .field("atkCount", &MageSkillScript::atkCount)
      .field("atk", &MageSkillScript::atk)
      .handler("onInvoke_Atk", &MageSkillScript::onInvoke_Atk);
}

void MageSkillScript::init(HeroScript* mage, int damage, int count) {
  heroScript = mage ? mage->ref<HeroScript>() : fh::Ref<HeroScript>();
  atk = damage;
  atkCount = count;
}

void MageSkillScript::onInvoke_Atk() {
  // Everyone inside now is struck once, even when an earlier strike of this tick kills and
  // takes its enemy off the list.
  std::vector<fh::Ref<EnemyScript>> targets;
  for (const auto& obj : EnemyManager::list) {
    if (!obj) continue;
    EnemyScript* enemy = obj->getComponent<EnemyScript>();
    if (!enemy || enemy->isDie) continue;
    if (CommonUtil::twoObjDistance_3D(obj.get(), &gameObject()) <= atkRange) targets.push_back(enemy->ref<EnemyScript>());
  }
  for (const auto& enemy : targets) {
    if (!enemy || !heroScript) continue;  // the intake needs its hero
    int damage = atk;
    const float baoJiLv = heroScript->baoJiLv;
    // A critical hit doubles the damage: a rate of 0.25 becomes 25, so a roll of 25 or less turns
    // 10 into 20.
    if (baoJiLv > 0 && static_cast<int>(baoJiLv * 100) >= RandomUtil::getRandom(1, 100, 0)) damage *= 2;
    const int dealt = enemy->hit(damage, heroScript.get());
    heroScript->damageEnemy(dealt);
    PlatformUtil::getInstance()->vibrate();
  }
  // Counted after the strikes, which is what gives count + 1 ticks: from 2 the values go 1, 0, -1,
  // and the third tick ends it.
  atkCount -= 1;
  if (atkCount < 0) {
    cancelInvoke("onInvoke_Atk");
    fh::GameObject::destroy(&gameObject());
  }
}

void MageSkillScript::start() { invokeRepeating("onInvoke_Atk", 0.2f, 0.2f); }
