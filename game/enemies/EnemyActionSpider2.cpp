/*
 * Plays the shared base states and strikes on onAtk; the 2 in run speeds up the clip, not the
 * walk, and the skill's event handler is empty.
 */
#include "game/enemies/EnemyActionSpider2.h"

FH_REGISTER_COMPONENT(EnemyActionSpider2)

void EnemyActionSpider2::reflect(fh::Reflect<EnemyActionSpider2>& r) {
  r.handler("onAtk", &EnemyActionSpider2::onAtk)
      .handler("onSkill", &EnemyActionSpider2::onSkill);
}

void EnemyActionSpider2::idle() { playIdle(); }

void EnemyActionSpider2::run() { playRun(2); }

void EnemyActionSpider2::attack() { playAttack("attack1"); }

void EnemyActionSpider2::die() { playDie(); }

void EnemyActionSpider2::skill() { playSkill("skill"); }

void EnemyActionSpider2::onAtk() { meleeStrike(); }
