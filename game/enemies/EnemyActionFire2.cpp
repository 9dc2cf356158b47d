/*
 * Plays the shared base states with a random choice of two attack clips; onAtk lands the melee
 * strike, while the skill clip's onSkill event is bound to an empty handler.
 */
#include "game/enemies/EnemyActionFire2.h"

#include <string>

#include "game/common/RandomUtil.h"

FH_REGISTER_COMPONENT(EnemyActionFire2)

void EnemyActionFire2::reflect(fh::Reflect<EnemyActionFire2>& r) {
  r.handler("onAtk", &EnemyActionFire2::onAtk)
      .handler("onSkill", &EnemyActionFire2::onSkill);
}

void EnemyActionFire2::idle() { playIdle(); }

void EnemyActionFire2::run() { playRun(1); }

void EnemyActionFire2::attack() { playAttack("attack" + std::to_string(RandomUtil::getRandom(1, 2, 0))); }

void EnemyActionFire2::die() { playDie(); }

void EnemyActionFire2::skill() { playSkill("skill"); }

void EnemyActionFire2::onAtk() { meleeStrike(); }
