#pragma once
// The enemy model, on every monster of a map (children of the map's "enemys"): numbers from the
// enemy table scaled by the map level, health bar, patrol walk, the per-frame choice between
// idling, chasing, attacking and the boss skill; damage intake, stun and death. The action
// component of its kind (picked by enemyId) plays it out.
//
// Object references: where a field stands for a transform it holds the object carrying it.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/tween/Tween.h"

namespace fh {
class CharacterController;
}
struct EnemyConfigData;
struct MapLevelData;
class EnemyActionBase;
class BloodBar;
class HeroScript;

// Patrol kind.
enum class XunLuoType : int32_t {
  Null = 0,  // no patrol
  LeftToRight = 1,
  RightToLeft = 2,
  DownToTop = 3,
};

class EnemyScript : public fh::Component {
  FH_COMPONENT(EnemyScript, fh::Component)

public:
  fh::Ref<EnemyActionBase> enemyActionBase;    // the kind's action; writes itself here
  fh::Ref<fh::CharacterController> character;
  const EnemyConfigData* enemyConfigData = nullptr;  // the enemy table row
  int enemyId = 0;                             // set in the template: row and action kind
  XunLuoType xunLuoType = XunLuoType::Null;    // set in the template
  float xunluoJuLi = 3;                        // patrol distance, world units
  float xunluoTime = 3;                        // one patrol leg, seconds
  bool isAttacking = false;                    // an attack or hit reaction is playing
  bool isSkilling = false;                     // a skill is playing
  bool isFollowHero = false;                   // chasing; never cleared again
  bool isDizzy = false;                        // stunned
  fh::Ref<fh::GameObject> blood_point;         // set in the template: where the bar is drawn
  fh::Ref<fh::GameObject> blood_trans;         // the bar object made for this enemy
  fh::Ref<BloodBar> bloodBar;
  int cur_hp = 0;
  float skillRestCD = 0;                       // seconds until the next skill
  bool isDie = false;
  const MapLevelData* mapLevelData = nullptr;  // map-level row in force when the enemy started
  fh::Vec3 base_pos;                           // patrol anchor: the position at start
  fh::Sequence seq_patrol;                     // the looping patrol walk
  fh::Ref<fh::GameObject> obj_dizzy;           // stun effect, present only while stunned
  fh::Vec3 curAtkTargetPos;                    // target's "hitPoint" at the start of the attack
  float restAtkTime = 0;                       // seconds before another attack may start
  bool isBloodPointMissingTold = false;        // the missing blood_point has been logged

  // A hero's blow lands: rolls the hero's crit (x2) and returns the amount applied, not capped
  // at the health that was left; 0 for a dead enemy. heroScript must be present.
  int hit(int damage, HeroScript* heroScript);
  // The hero, when given, is credited with the kill.
  void die(HeroScript* heroScript);
  // Stun for time seconds; a new stun replaces the time left.
  void setDizzy(float time);
  // Stops the patrol for good and starts chasing; faces target when given.
  void startFollowHero(fh::GameObject* target);
  // Removes the enemy's object at once (end of the death animation, map change).
  void destroy();
  // The battle has ended: the attack or skill under way stops and the enemy stands idle.
  void standStill();

  int getAllHP() const;
  int getAtk() const;
  // 0.50 to 1.00 s in steps of 0.01.
  float getAtkDurTime() const;
  float getAtkRange() const;
  float getAtkSpeed() const;
  float getChaseRange() const;
  float getWalkSpeed() const;
  float getSkillAllCD() const;

  // Delayed calls.
  void onInvokeDesBlood();
  void destroySelf();
  void onInvokeDizzeEnd();

  void start() override;
  void update() override;
  // An enemy removed without dying (map change) takes its health bar with it.
  void onDestroyed() override;

  static void reflect(fh::Reflect<EnemyScript>& r);
};
