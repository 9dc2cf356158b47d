/*
 * Plays the boss's states and runs the burning zone between two events of the skill clip. onSkill
 * slows the animator and adds a zone to list_skillObj; onFireEnd restores the speed and empties
 * the list, so the two events must come in that order.
 */
#include "game/enemies/EnemyActionFireBoss.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/prefab.h"
#include "game/common/RandomUtil.h"
#include "game/enemies/EnemyScript.h"
#include "game/enemies/FireBossSkillScript.h"

FH_REGISTER_COMPONENT(EnemyActionFireBoss)

void EnemyActionFireBoss::reflect(fh::Reflect<EnemyActionFireBoss>& r) {
  r.readable("skillObjCount", [](const EnemyActionFireBoss& f) { return static_cast<int>(f.list_skillObj.size()); })
      .handler("onAtk", &EnemyActionFireBoss::onAtk)
      .handler("onSkill", &EnemyActionFireBoss::onSkill)
      .handler("onFireEnd", &EnemyActionFireBoss::onFireEnd);
}

void EnemyActionFireBoss::idle() { playIdle(); }

void EnemyActionFireBoss::run() { playRun(1); }

void EnemyActionFireBoss::attack() { playAttack("attack" + std::to_string(RandomUtil::getRandom(1, 2, 0))); }

void EnemyActionFireBoss::skill() { playSkill("skill"); }

void EnemyActionFireBoss::die() { playDie(); }

void EnemyActionFireBoss::onAtk() { meleeStrike(); }

void EnemyActionFireBoss::onSkill() {
  // The rest of the clip plays ten times slower: that stretch is how long the zone burns.
  if (fh::Animator* a = anim()) a->setSpeed(0.1f);
  // As a child of the boss the zone moves with it and goes when the boss object is destroyed.
  fh::Ref<fh::GameObject> zone = fh::Prefab::instantiate("Prefabs/Game/FireBossSkill", &gameObject());
  if (!zone) return;  // missing template: logged by the loader
  if (auto* fire = zone->getComponent<FireBossSkillScript>()) fire->init(model());
  list_skillObj.push_back(zone);
}

// The speed is restored first and without a condition, so the clip recovers even when onSkill
// found no template and the list is empty.
void EnemyActionFireBoss::onFireEnd() {
  if (fh::Animator* a = anim()) a->setSpeed(1);
  for (const fh::Ref<fh::GameObject>& zone : list_skillObj)
    if (zone) fh::GameObject::destroy(zone);
  // Without this the spent handles would stay and skillObjCount would keep counting them.
  list_skillObj.clear();
}
