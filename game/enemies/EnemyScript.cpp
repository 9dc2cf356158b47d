/*
 * Runs one enemy from its start to its removal: numbers, health bar, patrol, chase, attacks, stun
 * and death. start reads the enemy and map rows, joins EnemyManager and attaches the action
 * component of the kind; update then decides once per frame whether to fall, rest, attack, chase
 * or idle, and tells the action which state to play. The flags isAttacking, isSkilling, isDizzy
 * and isDie hold back further decisions while something is under way. Damage enters through hit,
 * which ends the patrol and leads to die at 0 HP; die delays the object's removal by timers.
 */
#include "game/enemies/EnemyScript.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/Camera.h"
#include "game/battle/BloodBar.h"
#include "game/battle/GameScript.h"
#include "game/battle/GameUIScript.h"
#include "game/battle/HeroScript.h"
#include "game/common/CommonUtil.h"
#include "game/common/EffectUtil.h"
#include "game/common/RandomUtil.h"
#include "game/data/EnemyConfigEntity.h"
#include "game/data/MapLevelEntity.h"
#include "game/enemies/EnemyActionBase.h"
#include "game/enemies/EnemyActionBat.h"
#include "game/enemies/EnemyActionBatLordBoss.h"
#include "game/enemies/EnemyActionFire2.h"
#include "game/enemies/EnemyActionFireBoss.h"
#include "game/enemies/EnemyActionGhost1.h"
#include "game/enemies/EnemyActionGhost2.h"
#include "game/enemies/EnemyActionGhostBoss.h"
#include "game/enemies/EnemyActionSpider1.h"
#include "game/enemies/EnemyActionSpider2.h"
#include "game/enemies/EnemyActionSpiderBoss.h"
#include "game/enemies/EnemyActionToadstool.h"
#include "game/enemies/EnemyActionVampireBat.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/MiniMapScript.h"
#include "game/shell/Global.h"

FH_REGISTER_COMPONENT(EnemyScript)

void EnemyScript::reflect(fh::Reflect<EnemyScript>& r) {
  // The handler names are the strings that die and setDizzy pass to invoke and cancelInvoke, so
  // both sides must change together.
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

namespace {

// Prefers the animator the action holds and falls back to the object's own, so a stun also works
// on an enemy without an action.
fh::Animator* animatorOf(const EnemyScript& e) {
  if (EnemyActionBase* action = e.enemyActionBase.get())
    if (fh::Animator* a = action->animator.get()) return a;
  return e.gameObject().getComponent<fh::Animator>();
}

// Attaches the action component of the kind; false when the id has none.
bool attachAction(fh::GameObject& obj, int enemyId) {
  // There is no case for 7. An id without a case is an error in start unless an action is already
  // set on the enemy.
  switch (enemyId) {
    case 1: obj.addComponent<EnemyActionBat>(); return true;
    case 2: obj.addComponent<EnemyActionVampireBat>(); return true;
    case 3: obj.addComponent<EnemyActionBatLordBoss>(); return true;
    case 4: obj.addComponent<EnemyActionSpider1>(); return true;
    case 5: obj.addComponent<EnemyActionSpider2>(); return true;
    case 6: obj.addComponent<EnemyActionSpiderBoss>(); return true;
    case 8: obj.addComponent<EnemyActionFire2>(); return true;
    case 9: obj.addComponent<EnemyActionFireBoss>(); return true;
    case 10: obj.addComponent<EnemyActionGhost1>(); return true;
    case 11: obj.addComponent<EnemyActionGhost2>(); return true;
    case 12: obj.addComponent<EnemyActionGhostBoss>(); return true;
    case 13: obj.addComponent<EnemyActionToadstool>(); return true;
    default: return false;
  }
}

}  // namespace

// Returns the damage dealt, or 0 when the blow does not count. A critical hit doubles it: damage
// 30 becomes 60, and the HUD shows -60. The result is not cut to the HP left, so 30 damage on 20
// HP still returns 30 while cur_hp stops at 0. heroScript may be null; then there is no critical
// hit and no kill credit.
int EnemyScript::hit(int damage, HeroScript* heroScript) {
  // After the result no blow lands: no damage, no kill, nothing recorded.
  const GameScript* game = GameScript::s_instance.get();
  if (isDie || (game && game->isGameOver)) return 0;
  const bool crit = heroScript && heroScript->checkIsBaoJi();
  const int amount = crit ? 2 * damage : damage;
  if (GameUIScript* hud = GameUIScript::s_instance.get())
    hud->showMoveText(&gameObject(), std::to_string(-amount), crit ? MoveTextType::BaoJi : MoveTextType::Damage);
  // The flash where the blow lands; its sparks fade within 0.8 s.
  EffectUtil::spawnAt(crit ? "Prefabs/Game/Fx/CritBurst" : "Prefabs/Game/Fx/HitSpark", CommonUtil::hitPointOf(gameObject()), 0.8f);
  // The bar's loss animation needs the HP from before the blow, so this call must stay ahead of
  // the subtraction.
  if (BloodBar* bar = bloodBar.get()) bar->reduceBloodAni(cur_hp, getAllHP(), amount);
  cur_hp = std::max(cur_hp - amount, 0);
  if (BloodBar* bar = bloodBar.get()) bar->setHpProgress(cur_hp, getAllHP());
  // Being hit makes the enemy give chase from any distance. No target is passed, so it does not
  // turn here; update turns it.
  startFollowHero(nullptr);
  if (cur_hp <= 0) {
    die(heroScript);
  } else if (enemyConfigData && enemyConfigData->isCanRepel == 1) {
    // The hit reaction sets isAttacking, which keeps update from starting an attack or a run over
    // the "damage" clip.
    if (EnemyActionBase* action = enemyActionBase.get()) action->damage();
  }
  return amount;
}

void EnemyScript::die(HeroScript* heroScript) {
  // Twice would pay the kill twice (the debug tools can kill a dying enemy).
  if (isDie) return;
  // Set before the rest, because hit, update, setDizzy, standStill and onInvokeDizzeEnd all turn
  // back on it.
  isDie = true;
  fh::GameObject& obj = gameObject();
  // The body stops blocking and being hit; the controller is a collider too.
  if (auto* body = obj.getComponent<fh::Rigidbody>()) fh::Component::destroy(body);
  for (fh::Collider* c : obj.getComponents<fh::Collider>()) fh::Component::destroy(c);
  // onInvokeDizzeEnd does nothing for a dead enemy, so the stun effect has to be removed here.
  if (obj_dizzy) {
    fh::GameObject::destroy(obj_dizzy);
    obj_dizzy = {};
  }
  EnemyManager::removeEnemy(&obj);
  if (EnemyActionBase* action = enemyActionBase.get()) action->die();
  // A fall out of the map passes no hero, so no one is credited with it.
  if (heroScript) heroScript->killEnemy();
  // The bar goes after 0.6 s and the body after 3 s, which leaves the "die" clip time to be seen.
  invoke("onInvokeDesBlood", 0.6f);
  invoke("destroySelf", 3.0f);
}

void EnemyScript::setDizzy(float time) {
  if (isDie) return;
  isDizzy = true;
  // Speed 0 holds the current clip where it is, and onInvokeDizzeEnd lets it run on.
  if (fh::Animator* a = animatorOf(*this)) a->setSpeed(0);
  cancelInvoke("onInvokeDizzeEnd");
  invoke("onInvokeDizzeEnd", time);
  // A repeated stun keeps the effect that is already showing, so effects do not pile up.
  if (!obj_dizzy) {
    fh::GameObject& obj = gameObject();
    obj_dizzy = fh::Prefab::instantiate("Prefabs/Game/xuanyun", &obj);
    if (fh::GameObject* fx = obj_dizzy.get()) {
      const fh::GameObject* blood = obj.findChild("blood");
      // Without a "blood" child the effect hangs 0.5 above the enemy's own origin.
      const fh::Vec3 anchor = (blood ? blood : &obj)->transform().position();
      fx->transform().setPosition(anchor + fh::Vec3{0, 0.5f, 0});
    }
  }
}

// Switches from patrol to chase. The patrol must be killed, or its tweens would go on moving and
// turning the enemy against update. Once isFollowHero is set, update no longer looks at the chase
// range.
void EnemyScript::startFollowHero(fh::GameObject* target) {
  seq_patrol.kill();
  isFollowHero = true;
  if (target) transform().lookAt(target->transform().position());
}

void EnemyScript::standStill() {
  // Idle would replace the "die" clip of a dying enemy.
  if (isDie) return;
  if (EnemyActionBase* action = enemyActionBase.get()) action->idle();
}

// Removes the enemy at once, without the die clip, the timers or a kill credit. It leaves the list
// first, so heroes stop aiming at it straight away.
void EnemyScript::destroy() {
  EnemyManager::removeEnemy(&gameObject());
  fh::GameObject::destroy(&gameObject());
}

// The row's HP times the map's multiplier, with the fraction cut off: 55 HP at 1.5 is 82.5 and
// gives 82. Without a map row the multiplier is 1; without an enemy row the result is 0.
int EnemyScript::getAllHP() const {
  const float add = mapLevelData ? mapLevelData->add_hp : 1.0f;
  const int hp = enemyConfigData ? enemyConfigData->hp : 0;
  return static_cast<int>(add * static_cast<float>(hp));
}

// Worked out like getAllHP, so 15 at 1.5 gives 22. It is computed on every call and not stored.
int EnemyScript::getAtk() const {
  const float add = mapLevelData ? mapLevelData->add_atk : 1.0f;
  const int atk = enemyConfigData ? enemyConfigData->atk : 0;
  return static_cast<int>(add * static_cast<float>(atk));
}

// A draw of 73 gives 0.73 s, so the waits come in steps of a hundredth of a second.
float EnemyScript::getAtkDurTime() const { return static_cast<float>(RandomUtil::getRandom(50, 100, 0)) / 100.0f; }

float EnemyScript::getAtkRange() const { return enemyConfigData ? enemyConfigData->atkRange : 0; }

float EnemyScript::getAtkSpeed() const { return enemyConfigData ? enemyConfigData->atkSpeed : 0; }

float EnemyScript::getChaseRange() const { return enemyConfigData ? enemyConfigData->chaseRange : 0; }

float EnemyScript::getWalkSpeed() const { return enemyConfigData ? enemyConfigData->speed : 0; }

float EnemyScript::getSkillAllCD() const { return enemyConfigData ? enemyConfigData->cd : 0; }

void EnemyScript::onInvokeDesBlood() {
  if (blood_trans) fh::GameObject::destroy(blood_trans);
}

void EnemyScript::destroySelf() { fh::GameObject::destroy(&gameObject()); }

void EnemyScript::onInvokeDizzeEnd() {
  // A stun timer can still run out after death; the speed then belongs to the "die" clip.
  if (isDie) return;
  isDizzy = false;
  if (fh::Animator* a = animatorOf(*this)) a->setSpeed(1);
  if (obj_dizzy) {
    fh::GameObject::destroy(obj_dizzy);
    obj_dizzy = {};
  }
}

// The bar hangs under the HUD and not under the enemy, so it would outlive an enemy that is
// removed without dying.
void EnemyScript::onDestroyed() {
  if (blood_trans) fh::GameObject::destroy(blood_trans);
}

// The order of the steps matters: both rows must be read before the HP is worked out, and the HP
// must be known before the bar shows it. A missing row or action is logged and the enemy stays in
// the battle.
void EnemyScript::start() {
  fh::GameObject& obj = gameObject();
  GameScript* game = GameScript::s_instance.get();
  // Without a battle the numbers are those of theme 1, level 1.
  const int theme = game ? game->cur_Theme : 1;
  const int level = game ? game->curMap : 1;

  // 1-2. Numbers.
  enemyConfigData = EnemyConfigEntity::getInstance()->getDataByName(enemyId);
  if (!enemyConfigData)
    fh::log().error("EnemyScript.start on '{}': enemyId {} has no row in the enemy table", obj.name(), enemyId);
  mapLevelData = MapLevelEntity::getInstance()->getDataById(theme, level);
  if (!mapLevelData)
    fh::log().error("EnemyScript.start on '{}': no mapLevel row for theme {} level {}; multipliers of 1", obj.name(),
                    theme, level);
  cur_hp = getAllHP();
  // The cooldown starts full, so a boss does not open the fight with its skill.
  skillRestCD = enemyConfigData ? enemyConfigData->cd : 0;

  // 3.
  EnemyManager::addEnemy(&obj);
  if (auto* controller = obj.getComponent<fh::CharacterController>())
    character = controller->ref<fh::CharacterController>();

  // 4. Health bar on the HUD.
  GameUIScript* hud = GameUIScript::s_instance.get();
  if (hud && hud->bloods_trans) {
    blood_trans = fh::Prefab::instantiate("Prefabs/Game/blood", hud->bloods_trans.get());
    if (fh::GameObject* bar = blood_trans.get()) {
      if (auto* barScript = bar->getComponent<BloodBar>()) {
        barScript->init(true);
        bloodBar = barScript->ref<BloodBar>();
        barScript->setBloodNumUI(cur_hp);
      }
      // Kind 4 gets a bar at 70 percent size.
      if (enemyId == 4) bar->transform().setLocalScale(fh::Vec3{0.7f, 0.7f, 0.7f});
    }
  }

  // 5. The action of the kind.
  if (!attachAction(obj, enemyId) && !enemyActionBase)
    fh::log().error("EnemyScript.start on '{}': enemyId {} has no action kind; the enemy stands still", obj.name(),
                    enemyId);
  // Kind 2 begins with a random wait, so several of them starting together do not attack in step.
  if (enemyId == 2) restAtkTime = getAtkDurTime();

  // 6. Patrol walk.
  base_pos = transform().position();
  // Builds one lap: out, wait, turn, back, wait, turn. With LeftToRight from (10, 0, 5), a
  // distance of 3 and a time of 2, the enemy walks to (13, 0, 5) facing 90 and returns facing -90;
  // a lap takes 2 + 1 + 0.2 + 2 + 1 + 0.2 = 6.4 s.
  if (xunLuoType != XunLuoType::Null) {
    const float d = xunluoJuLi;
    const float t = xunluoTime;
    fh::Vec3 away = base_pos;
    float yawOut = 0, yawBack = 0;
    float wait = 1.0f;
    switch (xunLuoType) {
      case XunLuoType::LeftToRight: away = base_pos + fh::Vec3{d, 0, 0}; yawOut = 90; yawBack = -90; break;
      case XunLuoType::RightToLeft: away = base_pos - fh::Vec3{d, 0, 0}; yawOut = -90; yawBack = 90; break;
      default: away = base_pos + fh::Vec3{0, 0, d}; yawOut = 0; yawBack = 180; wait = 1.2f; break;
    }
    // A wait is a scale tween to the scale the enemy already has.
    const float sx = transform().localScale().x;
    // The x scale is used for all three axes, so the waits leave the enemy's size alone only if
    // its scale is even.
    const fh::Vec3 keep{sx, sx, sx};
    seq_patrol = fh::Sequence::create();
    seq_patrol.append(fh::Tween::move(obj, away, t).setEase(fh::Ease::Linear))
        .join(fh::Tween::rotate(obj, fh::Vec3{0, yawOut, 0}, 0.01f).setEase(fh::Ease::Linear))
        .append(fh::Tween::scale(obj, keep, wait).setEase(fh::Ease::Linear))
        .append(fh::Tween::rotate(obj, fh::Vec3{0, yawBack, 0}, 0.2f).setEase(fh::Ease::Linear))
        .append(fh::Tween::move(obj, base_pos, t).setEase(fh::Ease::Linear))
        .append(fh::Tween::scale(obj, keep, wait).setEase(fh::Ease::Linear))
        .append(fh::Tween::rotate(obj, fh::Vec3{0, yawOut, 0}, 0.2f).setEase(fh::Ease::Linear));
    // The lap repeats until startFollowHero kills it; its last turn already faces the way out.
    seq_patrol.setLoops(-1);
  }

  // 7.
  if (MiniMapScript* miniMap = MiniMapScript::s_instance.get()) miniMap->addTarget(&obj);
}

// Does nothing outside a running fight. The order is bar, death, falling, stun or skill, then the
// attack and chase choice, and last the skill timer; an early return skips what follows it.
void EnemyScript::update() {
  GameScript* game = GameScript::s_instance.get();
  if (!game || !game->isFighting()) return;
  fh::GameObject& obj = gameObject();

  // Health bar placement, dead or alive.
  if (fh::GameObject* anchor = blood_point.get()) {
    Global* root = Global::s_instance.get();
    fh::Camera* camera = root ? root->camera_world.get() : nullptr;
    fh::GameObject* bar = blood_trans.get();
    if (bar && camera) {
      fh::Vec2 p = CommonUtil::WorldPosToUI(camera, anchor->transform().position());
      // Never under the HUD's top bar: a boss at the far end keeps its bar in sight.
      if (const GameUIScript* hud = GameUIScript::s_instance.get()) p.y = std::min(p.y, hud->barCeiling());
      bar->transform().setLocalPosition({p.x, p.y, 0});
    }
  } else if (!isBloodPointMissingTold) {
    // Said once; the enemy fights on without a placed bar.
    isBloodPointMissingTold = true;
    fh::log().error("blood_point为空 ('{}')", obj.name());
  }

  // Comes after the bar's placement, so the bar stays with a dying enemy until it is removed.
  if (isDie) return;

  // Falling: a fixed step per frame.
  if (fh::CharacterController* controller = character.get()) {
    if (!controller->isGrounded()) {
      controller->move({0, -10, 0});
      const float y = transform().position().y;
      // From height 0 in free fall, ten frames reach -100, which still passes; the eleventh
      // reaches -110 and the enemy dies.
      if (y < -100 || y > 100) {
        die(nullptr);
        return;
      }
    }
  }

  // Falling still works in these states, but the rest time and the skill cooldown stand still.
  if (isSkilling || isDizzy) return;
  // Without a row or an action the enemy only stands there, still killable.
  EnemyActionBase* action = enemyActionBase.get();
  if (!enemyConfigData || !action) return;

  const float dt = fh::Time::deltaTime();
  if (!isAttacking) {
    restAtkTime = std::max(restAtkTime - dt, 0.0f);
    // Leaves update altogether, so a resting enemy neither moves nor counts down its skill.
    if (restAtkTime > 0) return;
    fh::GameObject* target = CommonUtil::minDistance(&obj, game->getCanBeHitHeroList());
    const float dist = target ? CommonUtil::twoObjDistance_3D(&obj, target) : 0.0f;
    if (target && dist <= getAtkRange()) {
      // The enemy turns to the hero, and isAttacking and the aim point are set before the clip
      // starts. The spitting kinds' onAtk later uses this stored point.
      startFollowHero(target);
      isAttacking = true;
      curAtkTargetPos = CommonUtil::hitPointOf(*target);
      action->attack();
    } else if (!target) {
      action->idle();
    } else if (isFollowHero) {
      const fh::Vec3 own = transform().position();
      const fh::Vec3 to = target->transform().position();
      // The yaw comes from x and z alone, so a height difference does not tilt the enemy. The turn
      // must precede the move, which goes along the new forward axis: at speed 3 and a frame of
      // 0.02 s that is 0.06 units.
      transform().setEulerAngles({0, CommonUtil::TwoPointAngle({own.x, own.z}, {to.x, to.z}), 0});
      action->run();
      if (fh::CharacterController* controller = character.get())
        controller->move(transform().forward() * (getWalkSpeed() * dt));
    } else if (dist <= getChaseRange()) {
      // This frame only changes the state; running begins with the next update.
      startFollowHero(target);
    } else {
      action->idle();
    }
  }

  // Skill timer of the bosses.
  if (enemyConfigData->isBoss == 1 && !isDie) {
    // The cooldown is refilled at the cast but does not count while isSkilling is set, so the time
    // between casts is at least cd plus the length of the skill.
    skillRestCD -= dt;
    if (skillRestCD <= 0) {
      // Set before the call, so the next update already holds still for the skill.
      isSkilling = true;
      skillRestCD = enemyConfigData->cd;
      action->skill();
    }
  }
}
