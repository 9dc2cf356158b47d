#include "game/enemies/EnemyActionGhostBoss.h"

#include <string>

#include "engine/anim/Animator.h"
#include "game/common/RandomUtil.h"
#include "game/enemies/EnemyScript.h"

FH_REGISTER_COMPONENT(EnemyActionGhostBoss)

void EnemyActionGhostBoss::reflect(fh::Reflect<EnemyActionGhostBoss>& r) {
  r.handler("onAtk", &EnemyActionGhostBoss::onAtk)
      .handler("onSkill", &EnemyActionGhostBoss::onSkill);
}

void EnemyActionGhostBoss::idle() { playIdle(); }

void EnemyActionGhostBoss::run() { playRun(1); }

void EnemyActionGhostBoss::attack() { playAttack("attack" + std::to_string(RandomUtil::getRandom(1, 3, 0))); }

// The ghost boss's skill is the clip alone (it vanishes and looms back); no effect in code.
void EnemyActionGhostBoss::skill() { playSkill("skill"); }

void EnemyActionGhostBoss::die() { playDie(); }

void EnemyActionGhostBoss::onAtk() { meleeStrike(); }
