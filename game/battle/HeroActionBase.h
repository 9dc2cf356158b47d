#pragma once
// The action component of a hero: turns the hero model's decisions (idle, run, attack, skill,
// die, revive) into animator states and the clips' events back into effects. The model decides
// when, this class how, the clips the timing. One derived class per hero type.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace fh {
class Animator;
class CharacterController;
}  // namespace fh
class HeroScript;
class EnemyScript;

// What a hero is doing (HeroScript.heroAction).
enum class HeroAction : int32_t {
  Idle = 0,
  Run = 1,
  Skill = 2,
  Attack = 3,
  Die = 4,
};

class HeroActionBase : public fh::Component {
  FH_COMPONENT(HeroActionBase, fh::Component)

public:
  fh::Ref<fh::Animator> animator;
  fh::Ref<fh::CharacterController> character;
  fh::Ref<HeroScript> heroScript;  // the hero model on the same object
  bool isHideBody = false;  // stealth: enemies cannot pick the hero as a target (assassin)
  bool isSkilling = false;  // a skill that blocks the stick is running (mage)

  virtual void idle() {}
  virtual void run() {}
  virtual void attack() {}
  virtual void skill() {}
  virtual void die() {}
  virtual void relive() {}
  // Per-frame work called by the hero model (mana).
  virtual void base_update() {}
  virtual bool checkIsCanUseSkill() { return true; }
  // What the animator shows now, from the name of the clip playing.
  virtual HeroAction getHeroAction() { return HeroAction::Idle; }

  // Animation events.
  void onAtkEnd();
  void onSkillEnd();
  void onDieEnd();

  // Helpers shared by the hero classes.
  // heroAction = action, animator speed, then the state: continued when it already plays, or
  // restarted from its start when fromStart.
  void playAction(HeroAction action, const std::string& state, float speed, bool fromStart);
  // cur_mp = mp, and the mana strip shows cur_mp / the configured mana.
  void setMP(float mp);
  // The mana strip shows cur_mp / the configured mana.
  void refreshMPProgress();
  // Mana gain of the classes that earn it by running: while the run clip plays,
  // cur_mp += frameAddMP x delta time x 60, capped at the configured mana.
  void addMPWhileRunning();
  // A melee blow on the target in attack range: vibrate, the sound (with `variants` > 0, one of
  // sound + 1 .. sound + variants, drawn only when there is a target), the enemy's damage intake
  // and the hero's life steal. The enemy struck, or none when there was no target in range.
  EnemyScript* strikeTarget(const std::string& sound, int variants = 0);
  // A basic shot at the target in attack range: the sound, then the projectile template
  // (followed by the hero's weapon id) from `height` above the hero's feet. False without a target.
  bool shootAtTarget(const std::string& sound, const std::string& templatePrefix, float height, float secondsPerUnit);
  // The ranged heroes' clips: "idle1"/"idle2" Idle, "attack1"/"attack2" Attack, "run" Run,
  // "skill" Skill, anything else Idle.
  HeroAction rangedClipAction();
  // The melee heroes' clips: "idle" Idle, "attack" Attack, "run" Run, "skill" Skill (the mana
  // gauge reads empty for as long as the skill clip shows), anything else Idle.
  HeroAction meleeClipAction();

  // Takes animator, controller and hero model and registers itself as heroScript->heroActionBase.
  void onCreated() override;

  static void reflect(fh::Reflect<HeroActionBase>& r);
};
