/*
 * Plays the shared base states with a random choice of two attack clips; onAtk lands the melee
 * strike, while the skill clip's onSkill event is bound to an empty handler.
 */
#include "game/enemies/EnemyActionGhost2.h"

#include <string>

#include "game/common/RandomUtil.h"

FH_REGISTER_COMPONENT(EnemyActionGhost2)

void EnemyActionGhost2::reflect(fh::Reflect<EnemyActionGhost2>& r) {
  r.handler("onAtk", &EnemyActionGhost2::onAtk)
      .handler("onSkill", &EnemyActionGhost2::onSkill);
}

void EnemyActionGhost2::idle() { playIdle(); }

void EnemyActionGhost2::run() { playRun(1); }

void EnemyActionGhost2::attack() { playAttack("attack" + std::to_string(RandomUtil::getRandom(1, 2, 0))); }

void EnemyActionGhost2::die() { playDie(); }

void EnemyActionGhost2::skill() { playSkill("skill"); }

void EnemyActionGhost2::onAtk() { meleeStrike(); }
