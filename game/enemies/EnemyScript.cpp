#include "game/enemies/EnemyScript.h"

#include "engine/physics/character_controller.h"
#include "game/battle/BloodBar.h"
#include "game/data/EnemyConfigEntity.h"
#include "game/data/MapLevelEntity.h"
#include "game/enemies/EnemyActionBase.h"

FH_REGISTER_COMPONENT(EnemyScript)

void EnemyScript::reflect(fh::Reflect<EnemyScript>& r) {
  r.field("enemyActionBase", &EnemyScript::enemyActionBase)
      .field("enemyId", &EnemyScript::enemyId)
      .field("xunLuoType", &EnemyScript::xunLuoType)
      .field("xunluoJuLi", &EnemyScript::xunluoJuLi)
      .field("xunluoTime", &EnemyScript::xunluoTime)
      .field("isAttacking", &EnemyScript::isAttacking)
      .field("isSkilling", &EnemyScript::isSkilling)
      .field("isFollowHero", &EnemyScript::isFollowHero)
      .field("isDizzy", &EnemyScript::isDizzy)
      .field("blood_point", &EnemyScript::blood_point)
      .field("blood_trans", &EnemyScript::blood_trans)
      .field("bloodBar", &EnemyScript::bloodBar)
      .field("cur_hp", &EnemyScript::cur_hp)
      .field("skillRestCD", &EnemyScript::skillRestCD)
      .field("isDie", &EnemyScript::isDie)
      .field("base_pos", &EnemyScript::base_pos)
      .field("obj_dizzy", &EnemyScript::obj_dizzy)
      .field("curAtkTargetPos", &EnemyScript::curAtkTargetPos)
      .field("restAtkTime", &EnemyScript::restAtkTime)
      .readable("allHP", [](const EnemyScript& e) { return e.getAllHP(); })
      .readable("atk", [](const EnemyScript& e) { return e.getAtk(); })
      .handler("onInvokeDesBlood", &EnemyScript::onInvokeDesBlood)
      .handler("destroySelf", &EnemyScript::destroySelf)
      .handler("onInvokeDizzeEnd", &EnemyScript::onInvokeDizzeEnd);
}

int EnemyScript::hit(int, HeroScript*) { return 0; }

void EnemyScript::die(HeroScript*) {}

void EnemyScript::setDizzy(float) {}

void EnemyScript::startFollowHero(fh::GameObject*) {}

void EnemyScript::destroy() {}

int EnemyScript::getAllHP() const { return 0; }

int EnemyScript::getAtk() const { return 0; }

float EnemyScript::getAtkDurTime() const { return 0; }

float EnemyScript::getAtkRange() const { return enemyConfigData ? enemyConfigData->atkRange : 0; }

float EnemyScript::getAtkSpeed() const { return enemyConfigData ? enemyConfigData->atkSpeed : 0; }

float EnemyScript::getChaseRange() const { return enemyConfigData ? enemyConfigData->chaseRange : 0; }

float EnemyScript::getWalkSpeed() const { return enemyConfigData ? enemyConfigData->speed : 0; }

float EnemyScript::getSkillAllCD() const { return enemyConfigData ? enemyConfigData->cd : 0; }

void EnemyScript::onInvokeDesBlood() {}

void EnemyScript::destroySelf() {}

void EnemyScript::onInvokeDizzeEnd() {}

void EnemyScript::start() {}

void EnemyScript::update() {}
