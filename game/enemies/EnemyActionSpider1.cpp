/*
 * Plays the shared base states and strikes on onAtk; the 2 in run speeds up the clip, while ground
 * speed comes from EnemyScript.
 */
#include "game/enemies/EnemyActionSpider1.h"

FH_REGISTER_COMPONENT(EnemyActionSpider1)

void EnemyActionSpider1::reflect(fh::Reflect<EnemyActionSpider1>& r) {
  r.handler("onAtk", &EnemyActionSpider1::onAtk);
}

void EnemyActionSpider1::idle() { playIdle(); }

void EnemyActionSpider1::run() { playRun(2); }

void EnemyActionSpider1::attack() { playAttack("attack1"); }

void EnemyActionSpider1::die() { playDie(); }

void EnemyActionSpider1::onAtk() { meleeStrike(); }
