#pragma once
// The action component of an enemy kind: turns the enemy model's calls into animator states and
// the clips' events back into damage and state changes. Base of the eight regular kinds and the
// four bosses.
//
// Two ways of starting a state: play (continues a state already playing; "idle", "run",
// "damage") and play from the start (restarts it; attacks, skills, "die").
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace fh {
class Animator;
class CharacterController;
}  // namespace fh
class EnemyScript;

class EnemyActionBase : public fh::Component {
  FH_COMPONENT(EnemyActionBase, fh::Component)

public:
  fh::Ref<fh::Animator> animator;
  fh::Ref<fh::CharacterController> character;
  fh::Ref<EnemyScript> enemyScript;  // the enemy model on the same object
  // The model taken at creation, else the object's own.
  EnemyScript* model() const;

  virtual void idle() {}
  virtual void run() {}
  virtual void attack() {}
  virtual void skill() {}
  virtual void die() {}
  // Hit reaction: isAttacking, animator speed 2, play "damage".
  virtual void damage();

  // Animation events.
  void onAtkEnd();
  void onSkillEnd();
  void onDamageEnd();
  void onDieEnd();

  // Takes animator, controller and model and registers itself as enemyScript->enemyActionBase.
  void onCreated() override;

  static void reflect(fh::Reflect<EnemyActionBase>& r);

protected:
  // Shared by the kinds' onAtk: the nearest of all the battle's heroes (dead and hidden ones
  // included) takes hit(getAtk()) when within atkRange.
  void meleeStrike();
  // Shared by the spitting kinds' onAtk: copies templatePath under the battle's projectile
  // parent at the child mouthPath, aimed at curAtkTargetPos, with the enemy's attack.
  void spit(const std::string& templatePath, const std::string& mouthPath);
  // The nearest of all the battle's heroes within atkRange (dead and hidden ones included).
  fh::GameObject* nearestHeroInRange() const;

  // The kinds' common plays. playIdle/playRun continue a state already playing; the others
  // restart theirs.
  void playIdle();
  void playRun(float speed);
  // Attack state at the row's atkSpeed.
  void playAttack(const std::string& state);
  void playSkill(const std::string& state);
  void playDie();
  // The animator taken at creation, else the object's own (an animator added after the action).
  fh::Animator* anim() const;
};
