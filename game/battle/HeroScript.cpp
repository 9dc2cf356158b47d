#include "game/battle/HeroScript.h"

#include "engine/anim/Animator.h"
#include "engine/physics/character_controller.h"
#include "game/battle/BloodBar.h"
#include "game/data/GameBuffEntity.h"
#include "game/data/HeroConfigEntity.h"
#include "game/data/HeroLevelEntity.h"

FH_REGISTER_COMPONENT(HeroScript)

void HeroScript::reflect(fh::Reflect<HeroScript>& r) {
  r.field("heroActionBase", &HeroScript::heroActionBase)
      .field("blood_point", &HeroScript::blood_point)
      .field("blood_trans", &HeroScript::blood_trans)
      .field("bloodBar", &HeroScript::bloodBar)
      .field("cur_hp", &HeroScript::cur_hp)
      .field("cur_mp", &HeroScript::cur_mp)
      .field("heroAction", &HeroScript::heroAction)
      .field("userId", &HeroScript::userId)
      .field("heroId", &HeroScript::heroId)
      .field("isSelf", &HeroScript::isSelf)
      .field("isTouchTP", &HeroScript::isTouchTP)
      .field("isDie", &HeroScript::isDie)
      .field("isJianSu", &HeroScript::isJianSu)
      .field("hpShield", &HeroScript::hpShield)
      .field("killEnemyAddHP", &HeroScript::killEnemyAddHP)
      .field("resistDamage", &HeroScript::resistDamage)
      .field("baoJiLv", &HeroScript::baoJiLv)
      .field("addGameResultGold", &HeroScript::addGameResultGold)
      .field("addGameResultExp", &HeroScript::addGameResultExp)
      .field("weaponId", &HeroScript::weaponId)
      .field("isWuDi", &HeroScript::isWuDi)
      .readable("buffCount", [](const HeroScript& h) { return static_cast<int>(h.buffList.size()); })
      .readable("allHP", [](const HeroScript& h) { return h.getAllHP(); })
      .readable("atk", [](const HeroScript& h) { return h.getAtk(); })
      .handler("onFootStep", &HeroScript::onFootStep);
}

void HeroScript::init(int, int) {}

float HeroScript::getHeroAddPoint(HeroBaseDataType) const { return 0; }

int HeroScript::getAllHP() const { return 0; }

int HeroScript::getAtk() const { return 0; }

float HeroScript::getAtkSpeed() const { return heroLevelData ? heroLevelData->atkSpeed + heroAddData.atkSpeed : 0; }

float HeroScript::getWalkSpeed() const {
  if (!heroConfigData) return 0;
  const float speed = heroConfigData->speed + heroAddData.speed;
  return isJianSu ? speed * 0.5f : speed;
}

float HeroScript::getRunAniSpeed() const { return 0; }

float HeroScript::getSuckBlood() const { return heroLevelData ? heroLevelData->suckBlood + heroAddData.suckBlood : 0; }

int HeroScript::getAllMP() const { return heroConfigData ? heroConfigData->mp : 0; }

float HeroScript::getFrameAddMP() const { return heroConfigData ? heroConfigData->frameAddMP * resumeMPRate : 0; }

float HeroScript::getFrameReduceMP() const { return heroConfigData ? heroConfigData->frameReduceMP : 0; }

float HeroScript::getAtkRange() const { return heroConfigData ? heroConfigData->atkRange : 0; }

float HeroScript::getSkillRange() const { return heroConfigData ? static_cast<float>(heroConfigData->skillRange) : 0; }

fh::GameObject* HeroScript::getCanAtkEnemy() const { return nullptr; }

bool HeroScript::checkIsBaoJi() const { return false; }

void HeroScript::hit(int) {}

void HeroScript::changeBlood(int) {}

void HeroScript::changeHPShield(int) {}

void HeroScript::damageEnemy(int) {}

void HeroScript::killEnemy() {}

void HeroScript::addBuff(const GameBuffData*) {}

void HeroScript::relive() {}

void HeroScript::setBloodIsShow(bool) {}

void HeroScript::onRockerMove(float) {}

void HeroScript::onRockerMoveEnd() {}

void HeroScript::run(float, bool) {}

void HeroScript::checkAtk(bool) {}

void HeroScript::useSkill() {}

void HeroScript::broadcastState(const BroadcastStateData&) {}

void HeroScript::onFootStep() {}

void HeroScript::start() {}

void HeroScript::update() {}

void HeroScript::onControllerColliderHit(const fh::ControllerHit&) {}
